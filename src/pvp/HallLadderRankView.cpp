/*
 * Shows a ranking in a recycling grid and keeps the mode in _currentState in step with the rows.
 * Building the view requests nothing, so the first rows must come through refreshWithData. After
 * that each mode button compares its own mode with _currentState and either scrolls or goes
 * through load, which on an array answer sets mode, rows and scroll position in that order. The
 * grid makes its rows with itemRendererFactory, and refreshData rewrites a row from its current
 * data. Without art _list stays null, and the methods that use the list return at once.
 */
#include "pvp/HallLadderRankView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/HeadImageLoader.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "session/CDataAuth.h"
#include "ui/CReuseScrollGrid.h"

namespace {
constexpr const char* kRankTop = "main.ladderHandler.getTopPlayers";
constexpr const char* kRankMine = "main.ladderHandler.getMyNeighbours";

// Goes through toString, so a score that comes as a number and one that comes as text are both
// written. A field missing from the art is skipped.
void writeRankText(const std::shared_ptr<fl::TextField>& field, const rt::Value& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text.toString()));
}
}  // namespace

void HallLadderRankItem::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

// Builds the row's art once; refreshData only changes what it shows. Without the symbol _contentMC
// stays null, no click listener is added and refreshData returns early.
void HallLadderRankItem::_init() {
  auto cls = CClass::getClassDirect(SYMBOL, "hall.swf");
  _contentMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_contentMC) {
    CToolLog::o()->error("HallLadderRankItem: no symbol hall.laddertop.item in hall.swf; an empty row");
    return;
  }
  _contentMC->setY(0);
  addChild(_contentMC);
  for (const char* name : {"rankText", "scoreText"})
    if (auto field = _contentMC->getChild<fl::TextField>(name)) CFontUtils::setEmbeddedFonts(field);
  _headImage = std::make_shared<HeadImageLoader>(64, 64, -1);
  if (auto pos = _contentMC->getChild<fl::DisplayObjectContainer>("headPos")) pos->addChild(_headImage);
  std::weak_ptr<HallLadderRankItem> me = std::static_pointer_cast<HallLadderRankItem>(shared_from_this());
  addEventListener("click", rt::EventListener::bindWeak(me, &HallLadderRankItem::_onClickItem), false, 0, true);
}

void HallLadderRankItem::refreshData() {
  if (!_contentMC || !data().isObject()) return;
  // Missing keys get their defaults before anything reads them: a row without a nickname shows an
  // empty name, one without a score shows 0.
  rt::Value row = data();
  for (const char* key : {"rank", "nickname", "headpic"})
    if (!row.has(key)) row.set(key, "");
  if (!row.has("score")) row.set("score", "0");
  rt::Value rank = row.get("rank");
  // The rank is compared as a number, so the text "2" counts as 2. Rank 2 gives medal 2: frame 2
  // of rankMC and bgMC, no rank text. Rank 17 gives medal 0: the rank text and bgMC frame 4.
  int medal = rank.toNumber() == 1 ? 1 : rank.toNumber() == 2 ? 2 : rank.toNumber() == 3 ? 3 : 0;
  auto rankMC = _contentMC->getChild<fl::MovieClip>("rankMC");
  auto rankText = _contentMC->getChild<fl::TextField>("rankText");
  auto bg = _contentMC->getChild<fl::MovieClip>("bgMC");
  // A row object is reused for other players, so both branches set the visibility of rankMC and
  // rankText. Setting it in one branch only would leave a medal on a later row.
  if (medal) {
    if (rankMC) {
      rankMC->setVisible(true);
      rankMC->gotoAndStop(medal);
    }
    if (rankText) rankText->setVisible(false);
    if (bg) bg->gotoAndStop(medal);
  } else {
    if (rankMC) rankMC->setVisible(false);
    if (rankText) {
      rankText->setVisible(true);
      writeRankText(rankText, rt::Value(CToolLanguage::o()->getLanguageString(
                                  "LADDER_REWARD_RANK", rt::Value::object({{"rank", rank}}))));
    }
    if (bg) bg->gotoAndStop(4);
  }
  writeRankText(_contentMC->getChild<fl::TextField>("scoreText"), row.get("score"));
  writeRankText(_contentMC->getChild<fl::TextField>("nameText"), row.get("nickname"));
  if (_headImage) {
    _headImage->setVip(row.get("viplevel"));
    _headImage->setImageSource(row.get("headpic").toString());
  }
}

void HallLadderRankItem::_onClickItem(rt::Event&) {
  // The uid is read at the click, not when the row was built, so a reused row opens the player it
  // shows now.
  rt::Value uid = data().isObject() ? data().get("uid") : rt::Value();
  if (uid.truthy()) CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", uid}}));
}

HallLadderRankView::HallLadderRankView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer(""), _contentMovieClip(std::move(content)) {}

void HallLadderRankView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  // Set after the build, so a mode given through currentState before initialization is overwritten
  // with STATE_TOP.
  _currentState = STATE_TOP;
}

void HallLadderRankView::dispose() {
  // The weak pointer in load still locks while someone holds the disposed view; this flag is what
  // stops a late answer then.
  _disposed = true;
  VFlashLayer::dispose();
}

void HallLadderRankView::_initView() {
  if (!_contentMovieClip) {
    CToolLog::o()->error("HallLadderRankView: built without its art; nothing shown");
    return;
  }
  addChild(_contentMovieClip);
  std::weak_ptr<HallLadderRankView> me = std::static_pointer_cast<HallLadderRankView>(shared_from_this());
  auto listen = [&](const char* name, void (HallLadderRankView::*method)(rt::Event&)) {
    if (auto button = _contentMovieClip->getChild<fl::DisplayObject>(name))
      button->addEventListener("click", rt::EventListener::bindWeak(me, method), false, 0, true);
  };
  listen("closeButton", &HallLadderRankView::_onClickClose);
  listen("myRankButton", &HallLadderRankView::_onClickMyRank);
  listen("topRankButton", &HallLadderRankView::_onClickTopRank);
  _list = std::make_shared<CReuseScrollGrid>(600, 520, 2, 1, 433, 78, 0, 10, true);
  if (auto pos = _contentMovieClip->getChild<fl::DisplayObjectContainer>("listPos")) pos->addChild(_list);
  _list->itemRendererFactory = [] { return std::make_shared<HallLadderRankItem>(); };
  _list->initReuseItem(10);
  // An empty array stands in until refreshWithData is called, so the first reload has a valid
  // list.
  _list->dataProvider = rt::Value::array();
  _list->reload();
}

void HallLadderRankView::refreshWithData(const rt::Value& data) {
  if (!_list) return;
  // Anything but an array empties the list. The mode is not touched here; load sets it itself.
  _list->dataProvider = data.isArray() ? data : rt::Value::array();
  _list->reload();
}

void HallLadderRankView::_onClickClose(rt::Event&) { CEngine::exitModule("CModuleHallLadderRank"); }

void HallLadderRankView::_onClickMyRank(rt::Event&) {
  if (_currentState == STATE_MINE) scrollToMine();
  else load(kRankMine, rt::Value::object(), STATE_MINE);
}

void HallLadderRankView::_onClickTopRank(rt::Event&) {
  if (_currentState == STATE_TOP) _scrollToTop();
  else load(kRankTop, rt::Value::object({{"num", 100}}), STATE_TOP);
}

// The target mode travels with the request and is written only once an array has come back, so a
// button pressed again after a failure asks again instead of scrolling.
void HallLadderRankView::load(const char* route, const rt::Value& params, int state) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<HallLadderRankView> me = std::static_pointer_cast<HallLadderRankView>(shared_from_this());
  CRemoteCall::o()->request(route, params, CRemoteCall::Action([me, state](const rt::Value& reply) {
                              // Left before the view is checked, so the loading module goes away
                              // even when the view is already gone.
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              // A failure, or a success that is no list, leaves the mode and the rows
                              // shown as they were, and the player is told, as on entry.
                              if (!reply.isArray()) {
                                CToolLog::o()->warn("HallLadderRankView: the list failed or is no list: " +
                                                    rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                return;
                              }
                              self->_currentState = state;
                              self->refreshWithData(reply);
                              // Scrolling comes after the refresh because scrollToMine searches
                              // the grid's current dataProvider.
                              if (state == STATE_TOP) self->_scrollToTop();
                              else self->scrollToMine();
                            }));
}

void HallLadderRankView::_scrollToTop() {
  if (_list) _list->scrollToIndex(0, 0, 0);
}

// Walks the rows from the top and stops at the first whose uid equals the player's own. If none
// matches, the list stays where it is.
void HallLadderRankView::scrollToMine() {
  if (!_list || !_list->dataProvider.isArray()) return;
  std::string mine = AuthManager::getUid();
  const rt::Value& rows = _list->dataProvider;
  for (size_t i = 0; i < rows.size(); ++i) {
    rt::Value uid = rows[i].isObject() ? rows[i].get("uid") : rt::Value();
    // Both sides are compared as text, so a uid sent as the number 1024 matches "1024". Null and
    // undefined are ruled out first, so their text forms are never compared.
    if (!uid.isUndefined() && !uid.isNull() && uid.toString() == mine) {
      _list->scrollToIndex(unsigned(i), 0, 0);
      return;
    }
  }
}
