/*
 * Draws the bracket table from local JSON and, on request, the season rewards from the server.
 * HallLadderRewardView fills its grid while it is built, and each row turns its bracket into a
 * label that picks the art frames. The season button sends a request, sorts the answer and hands
 * it to a new HallLadderSeasonRewardView on the running scene's normal layer. That pop-up must be
 * attached before it is filled, since its refreshWithData needs the art. All four classes get
 * their art from outside or through makeSymbol, and carry on without it when it is null.
 */
#include "pvp/HallLadderRewardView.h"

#include <algorithm>
#include <vector>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
void writeRewardText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

// Returns null, after logging the caller's name, both when the class is not found and when no clip
// can be made from it. Callers must test the result before using it.
std::shared_ptr<fl::MovieClip> makeSymbol(const char* symbol, const char* who) {
  auto cls = CClass::getClassDirect(symbol, "hall.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string(who) + ": no symbol " + symbol + " in hall.swf; nothing shown");
  return clip;
}

// The frames of the brackets the row art knows: label, rankMC frame, bgMC frame.
struct Bracket {
  // Matched by exact text against HallLadderRewardItem::label, so a bracket whose limits change in
  // the table "ladderreward" needs the same change here. A row from 2 to 9 would not find "2-10".
  const char* label;
  int rank, bg;
};
constexpr Bracket kBrackets[] = {{"1", 1, 1},       {"2-10", 2, 2},     {"11-50", 3, 2},   {"51-100", 4, 2},
                                 {"101-200", 5, 2}, {"201-500", 6, 2}, {"501-1000", 7, 2}};
}  // namespace

std::string HallLadderRewardItem::label(const rt::Value& row) {
  // Both ends are compared as text, so it does not matter whether the table holds numbers or
  // strings: 11 and 50 give "11-50", while 1 and "1" give "1".
  std::string start = row.get("rankstart").toString(), end = row.get("rankend").toString();
  return start == end ? start : start + "-" + end;
}

void HallLadderRewardItem::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

void HallLadderRewardItem::_init() {
  _contentMC = makeSymbol(SYMBOL, "HallLadderRewardItem");
  if (!_contentMC) return;
  _contentMC->setY(10);
  addChild(_contentMC);
  if (auto text = _contentMC->getChild<fl::TextField>("rewardText")) CFontUtils::setEmbeddedFonts(text);
}

void HallLadderRewardItem::refreshData() {
  if (!_contentMC || !data().isObject()) return;
  const rt::Value& row = data();
  auto rankMC = _contentMC->getChild<fl::MovieClip>("rankMC");
  auto bg = _contentMC->getChild<fl::MovieClip>("bgMC");
  // Frame 2 is the ground for a label that kBrackets does not know. The loop below can still
  // change it, and only the label "1" moves it to frame 1.
  if (bg) bg->gotoAndStop(2);
  std::string text = label(row);
  for (const auto& b : kBrackets)
    if (text == b.label) {
      if (rankMC) rankMC->gotoAndStop(b.rank);
      if (bg) bg->gotoAndStop(b.bg);
    }
  auto coinIcon = _contentMC->getChild<fl::DisplayObject>("coinIcon");
  auto diamondIcon = _contentMC->getChild<fl::DisplayObject>("diamondIcon");
  auto icon = _contentMC->getChild<fl::MovieClip>("iconMC");
  // Both icons are hidden first because rows are reused: a row that showed coins before may now
  // show diamonds, and each branch below only switches its own icon on.
  if (coinIcon) coinIcon->setVisible(false);
  if (diamondIcon) diamondIcon->setVisible(false);
  auto rewardText = _contentMC->getChild<fl::TextField>("rewardText");
  // Only one reward is shown. With coin 500 and diamond 20 the row reads "x500" with the coin icon
  // and iconMC frame 2; with coin 0 the test fails and the diamonds are shown with frame 1.
  if (row.get("coin").truthy()) {
    writeRewardText(rewardText, "x" + row.get("coin").toString());
    if (coinIcon) coinIcon->setVisible(true);
    if (icon) icon->gotoAndStop(2);
  } else if (row.get("diamond").truthy()) {
    writeRewardText(rewardText, "x" + row.get("diamond").toString());
    if (diamondIcon) diamondIcon->setVisible(true);
    if (icon) icon->gotoAndStop(1);
  }
}

HallLadderRewardView::HallLadderRewardView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer(""), _contentMovieClip(std::move(content)) {}

void HallLadderRewardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void HallLadderRewardView::dispose() {
  // Lets the season answer see that the view was disposed even while another owner still keeps the
  // object alive.
  _disposed = true;
  VFlashLayer::dispose();
}

void HallLadderRewardView::_initView() {
  // Without art _list stays null, which refreshWithData tests.
  if (!_contentMovieClip) return;
  addChild(_contentMovieClip);
  std::weak_ptr<HallLadderRewardView> me = std::static_pointer_cast<HallLadderRewardView>(shared_from_this());
  if (auto close = _contentMovieClip->getChild<fl::DisplayObject>("closeButton"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderRewardView::_onClickClose), false, 0, true);
  if (auto season = _contentMovieClip->getChild<fl::DisplayObject>("seasonButton"))
    season->addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderRewardView::_onClickSeason), false, 0,
                             true);
  _list = std::make_shared<CReuseScrollGrid>(761, 530, 2, 1, 497, 83, 0, 0, true);
  if (auto pos = _contentMovieClip->getChild<fl::DisplayObjectContainer>("listPos")) pos->addChild(_list);
  _list->itemRendererFactory = [] { return std::make_shared<HallLadderRewardItem>(); };
  _list->initReuseItem(10);
  // The rows come from the JSON table, so they appear without a server request. A table that is no
  // array gives an empty list.
  rt::Value table = JsonManager::o()->getJson("ladderreward", true);
  _list->dataProvider = table.isArray() ? table : rt::Value::array();
  _list->reload();
  // The rank is read once, while the view is built, and no listener follows later changes. With no
  // record, or a rank of 0, myRankText keeps what the art holds.
  rt::Value record = CEngine::getData("CDataLadderMyScore");
  rt::Value rank = record.isObject() ? record.get("rank") : rt::Value();
  if (rank.truthy())
    writeRewardText(_contentMovieClip->getChild<fl::TextField>("myRankText"),
                    CToolLanguage::o()->getLanguageString("LADDER_REWARD_RANK", rt::Value::object({{"rank", rank}})));
}

// Replaces the rows loaded from "ladderreward" with the caller's; anything but an array empties
// the list.
void HallLadderRewardView::refreshWithData(const rt::Value& data) {
  if (!_list) return;
  _list->dataProvider = data.isArray() ? data : rt::Value::array();
  _list->reload();
}

void HallLadderRewardView::_onClickClose(rt::Event&) { CEngine::exitModule("CModuleHallLadderReward"); }

void HallLadderRewardView::_onClickSeason(rt::Event&) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<HallLadderRewardView> me = std::static_pointer_cast<HallLadderRewardView>(shared_from_this());
  CRemoteCall::o()->request(SEASON_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              // Comes before every early return below, so the loading module is
                              // left whether the view is gone, the request failed or no scene is
                              // found.
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              // Anything but the list (a refusal, the channel's own 201 to 203, an
                              // empty success) opens no pop-up and is told: the server's text, else the
                              // general failure text (the connection-failure text when nothing came
                              // back). Only the box: the ranking is not in front of the table.
                              if (!reply.isArray()) {
                                CToolLog::o()->warn(std::string("HallLadderRewardView: ") + SEASON_ROUTE +
                                                    " refused or no list: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                return;
                              }
                              // Copied into a vector because the sort needs iterators, then pushed
                              // into a new array in sorted order.
                              std::vector<rt::Value> entries;
                              for (size_t i = 0; i < reply.size(); ++i) entries.push_back(reply[i]);
                              // Texts are compared character by character, so ranks 1 to 9 come in
                              // number order but "10" comes before "2". Entries of equal rank keep
                              // the server's order because the sort is stable.
                              std::stable_sort(entries.begin(), entries.end(), [](const rt::Value& a, const rt::Value& b) {
                                return a.get("rank").toString() < b.get("rank").toString();
                              });
                              rt::Value sorted = rt::Value::array();
                              for (auto& e : entries) sorted.push(e);
                              // The pop-up needs the normal layer of a VFlashLayerScene. When
                              // another kind of scene is running, or none, the answer is dropped
                              // without a message.
                              auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
                              if (!scene) return;
                              auto popup = std::make_shared<HallLadderSeasonRewardView>([] {});
                              // Attached before it is filled: refreshWithData returns at once
                              // while the pop-up has no art, and the art is made in its _initView.
                              scene->normalLayer()->addChild(popup);
                              popup->refreshWithData(sorted);
                            }));
}

HallLadderSeasonRewardView::HallLadderSeasonRewardView(std::function<void()> callback)
    : VFlashLayer("HallLadderSeasonRewardView"), _callback(std::move(callback)) {}

void HallLadderSeasonRewardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void HallLadderSeasonRewardView::_initView() {
  auto* config = CApplicationConfig::o();
  // A fully transparent bitmap of the stage's size goes to index 0, below the art added later. It
  // is there even when the symbol is missing.
  addChildAt(std::make_shared<fl::Bitmap>(
                 std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000)),
             0);
  _contentMovieClip = makeSymbol(SYMBOL, "HallLadderSeasonRewardView");
  if (!_contentMovieClip) return;
  addChild(_contentMovieClip);
  std::weak_ptr<HallLadderSeasonRewardView> me =
      std::static_pointer_cast<HallLadderSeasonRewardView>(shared_from_this());
  if (auto close = _contentMovieClip->getChild<fl::DisplayObject>("closeButton"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderSeasonRewardView::_onClickClose), false,
                            0, true);
  _reward1CardView = CardFaces::newCardView();
  if (_reward1CardView) {
    // The shift is relative to the position the new card view came with, so it adds to that offset
    // instead of replacing it.
    _reward1CardView->setX(_reward1CardView->x() - 3);
    _reward1CardView->setY(_reward1CardView->y() - 2);
    _reward1CardView->setScaleX(CARD_SCALE);
    _reward1CardView->setScaleY(CARD_SCALE);
    if (auto pos = _contentMovieClip->getChild<fl::DisplayObjectContainer>("reward1CardPos"))
      pos->addChild(_reward1CardView);
    // Makes the card view itself the target of a click rather than one of its children.
    // _onClickCard casts the target to CardView and would find nothing otherwise.
    _reward1CardView->setMouseChildren(false);
    _reward1CardView->addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderSeasonRewardView::_onClickCard),
                                       false, 0, true);
  }
  for (const char* name : {"reward2", "reward3"})
    if (auto slot = _contentMovieClip->getChild<fl::DisplayObjectContainer>(name)) {
      slot->setMouseChildren(false);
      slot->addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderSeasonRewardView::_onClickCard), false,
                             0, true);
    }
}

// Expects a list already in display order, as _onClickSeason passes it: entry 0 supplies the card,
// and entry x - 1 goes to the slot named "reward" + x. The tip is written before the list is
// checked, so it appears even when the argument is no array.
void HallLadderSeasonRewardView::refreshWithData(const rt::Value& rewardList) {
  if (!_contentMovieClip) return;
  writeRewardText(_contentMovieClip->getChild<fl::TextField>("tipText"),
                  CToolLanguage::o()->getLanguageString("HALL_SEASON_TIP"));
  if (!rewardList.isArray()) return;
  rt::Value first = rewardList.size() > 0 ? rewardList[0] : rt::Value();
  if (first.isObject() && first.get("cardid").truthy() && _reward1CardView) {
    auto card = std::make_shared<Card>();
    card->initWithCardid(first.get("cardid").toInt());
    _reward1CardView->refreshWithData(card);
  }
  // Eight entries fill six slots, and three entries fill reward1 to reward3.
  size_t n = std::min<size_t>(rewardList.size(), SLOTS);
  for (size_t x = 1; x <= n; ++x) {
    auto slot = _contentMovieClip->getChild<fl::DisplayObjectContainer>("reward" + std::to_string(x));
    // The slots are numbered without gaps, so the first one missing from the art ends the loop.
    if (!slot) break;
    // Hidden before the entry is examined, so an entry that is skipped below leaves no icon from
    // the art's default state.
    for (const char* icon : {"diamondIcon", "cardIcon", "coinIcon"})
      if (auto o = slot->getChild<fl::DisplayObject>(icon)) o->setVisible(false);
    rt::Value entry = rewardList[x - 1];
    if (!entry.isObject()) continue;
    auto text = slot->getChild<fl::TextField>("rewardText");
    // Diamonds win over coins here, the reverse of the bracket rows. Diamond 50 with coin 1000
    // gives "x 50" and diamondIcon; the chosen key is also the first part of the icon's name.
    const char* shown = entry.get("diamond").truthy() ? "diamond" : entry.get("coin").truthy() ? "coin" : nullptr;
    if (!shown) continue;
    writeRewardText(text, "x " + entry.get(shown).toString());
    if (auto o = slot->getChild<fl::DisplayObject>(std::string(shown) + "Icon")) o->setVisible(true);
  }
}

void HallLadderSeasonRewardView::_onClickCard(rt::Event& e) {
  // The cast gives null for a target that is no CardView, and a view without a card opens nothing
  // either.
  auto* target = dynamic_cast<CardView*>(e.target());
  if (target && target->cardinfo()) CEngine::enterModule("CModuleCardShow", rt::Value(target->cardinfo()));
}

void HallLadderSeasonRewardView::_onClickClose(rt::Event&) {
  // The callback is taken out before it is called, so a callback that leads back here cannot run
  // it a second time. It runs while the pop-up is still attached.
  if (auto callback = std::exchange(_callback, nullptr)) callback();
  removeFromParent(true);
}

void HallLadderRuleView::show() {
  // The layer gets the new view directly and no pointer is kept here, so the confirm button is
  // what takes it away. Each call adds another view.
  VFlashRootNode::o()->aboveLayer()->addChild(std::make_shared<HallLadderRuleView>());
}

void HallLadderRuleView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void HallLadderRuleView::_initView() {
  _content = makeSymbol(SYMBOL, "HallLadderRuleView");
  if (!_content) return;
  addChild(_content);
  writeRewardText(_content->getChild<fl::TextField>("ruleText"), CToolLanguage::o()->getLanguageString("HALL_LADDER_RULE"));
  std::weak_ptr<HallLadderRuleView> me = std::static_pointer_cast<HallLadderRuleView>(shared_from_this());
  if (auto confirm = _content->getChild<fl::DisplayObject>("confirmButton"))
    confirm->addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderRuleView::_onClickConfirmButton), false,
                              0, true);
}

void HallLadderRuleView::_onClickConfirmButton(rt::Event&) { removeFromParent(true); }
