/*
 * Builds two arena pop-ups from hall.swf art: the rules with their two prize tables, and the
 * season reward with three counts and a card. Each is put together once, in _initView, and closes
 * by removing itself from its parent. The rules view fills its three pages at the start, and
 * _switch2Tab only changes which one is visible. The season view sorts its rows by rank and keeps
 * the sorted list, from which a click on the card reads the first row again.
 */
#include "pvp/HallArenaRuleView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "rt/Error.h"
#include "rt/Json.h"

namespace {
void writeRuleText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

// The result is null when the symbol cannot be made; that is logged here, so callers only test for
// it.
std::shared_ptr<fl::MovieClip> makeArenaSymbol(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, "hall.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string("arena pop-up: no symbol ") + symbol + " in hall.swf");
  return clip;
}

// "frame-count" split at the first "-".
std::pair<std::string, std::string> splitPrize(const std::string& text) {
  // Only the first dash splits: "a-3-1" gives "a" and "3-1", and a text without a dash gives an
  // empty count.
  auto dash = text.find('-');
  if (dash == std::string::npos) return {text, ""};
  return {text.substr(0, dash), text.substr(dash + 1)};
}

// Shows one prize of a table row, or hides its icon when there is none. A prize "gold-20" stops
// the icon at the frame "gold" and writes "× 20".
void showPrize(const std::shared_ptr<fl::MovieClip>& icon, const rt::Value& prize) {
  if (!icon) return;
  if (!prize.truthy() || (prize.isString() && prize.asString() == "0")) {
    icon->setVisible(false);
    return;
  }
  auto [frame, count] = splitPrize(prize.toString());
  icon->setVisible(true);
  // The frame name comes from the table and the art may lack it. The error is caught here so that
  // the count and the rest of the table are still drawn.
  try {
    icon->gotoAndStop(rt::Value(frame));
  } catch (const rt::Error& e) {
    CToolLog::o()->warn("HallArenaRuleView: no prize frame \"" + frame + "\" (" + e.what() + ")");
  }
  writeRuleText(icon->getChild<fl::TextField>("valueTF"), "× " + count);
}
}  // namespace

// An index above 2 is held to the last tab, so 7 opens tab 2.
HallArenaRuleView::HallArenaRuleView(unsigned switchIndex)
    : VFlashLayer("HallArenaRuleView"), _switchIndex(std::min(switchIndex, 2u)) {}

void HallArenaRuleView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Makes one line of a prize table: wins, the coloured pack, two prize icons, the secret mark and
// the score. A row that is no object still gives the bare item, which takes its place in the page.
std::shared_ptr<fl::MovieClip> HallArenaRuleView::makeRow(const rt::Value& row) {
  auto item = makeArenaSymbol(ITEM_SYMBOL);
  if (!item || !row.isObject()) return item;
  writeRuleText(item->getChild<fl::TextField>("winTF"), row.get("win").toString());
  auto [kind, count] = splitPrize(row.get("prize1").toString());
  auto pack = item->getChild<fl::TextField>("packTF");
  // Stays empty for an unknown pack, so the text is not recoloured and keeps the art's colour.
  std::optional<uint32_t> color;
  if (kind == "p1" || kind == "p2") {
    color = kind == "p1" ? PACK1_COLOR : PACK2_COLOR;
    writeRuleText(pack, CToolLanguage::o()->getLanguageString(kind == "p1" ? "COMMON_PACK1" : "COMMON_PACK2") +
                            " × " + count);
  } else {
    CToolLog::o()->warn("HallArenaRuleView: unknown pack \"" + row.get("prize1").toString() + "\"; the art's text stays");
    if (pack) CFontUtils::setEmbeddedFonts(pack);
  }
  if (pack && color) {
    // Starts from the field's own format and changes only the colour, so font and size stay. It
    // comes after the text is written, because the format applies to characters already there,
    // here the first five.
    fl::TextFormat format = pack->getTextFormat();
    format.color = *color;
    pack->setTextFormat(format, 0, 5);
  }
  showPrize(item->getChild<fl::MovieClip>("item1MC"), row.get("prize2"));
  showPrize(item->getChild<fl::MovieClip>("item2MC"), row.get("prize3"));
  if (auto secret = item->getChild<fl::DisplayObject>("secret")) {
    rt::Value sp = row.get("sp");
    // Only the text "0" hides the mark; an absent sp or any other value leaves it visible.
    secret->setVisible(!(sp.isString() && sp.asString() == "0"));
  }
  writeRuleText(item->getChild<fl::TextField>("scoreTF"), row.get("score").toString());
  return item;
}

void HallArenaRuleView::_initView() {
  auto* config = CApplicationConfig::o();
  auto backdrop = std::make_shared<fl::Bitmap>(
      std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, false, 0xFF000000));
  backdrop->setAlpha(0.5);
  // Added before the content, so the half-transparent black lies beneath it and dims the lobby.
  addChild(backdrop);
  _content = makeArenaSymbol(SYMBOL);
  if (!_content) return;
  addChild(_content);
  std::weak_ptr<HallArenaRuleView> me = std::static_pointer_cast<HallArenaRuleView>(shared_from_this());
  if (auto close = _content->getChild<fl::DisplayObject>("closeBtn"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &HallArenaRuleView::_onCloseClicked), false, 0, true);
  for (unsigned i = 0; i < 3; ++i) {
    _tabArray[i] = _content->getChild<fl::DisplayObject>("tab" + std::to_string(i + 1));
    if (_tabArray[i])
      _tabArray[i]->addEventListener("click", rt::EventListener([me, i](rt::Event&) {
                                       if (auto self = me.lock()) self->_switch2Tab(i);
                                     }),
                                     false, 0, true);
    _tabCoverArray[i] = _content->getChild<fl::DisplayObjectContainer>("tabCover" + std::to_string(i + 1));
    // The page itself takes no mouse input, so it does not catch clicks where it overlaps other
    // art.
    if (_tabCoverArray[i]) _tabCoverArray[i]->setMouseEnabled(false);
  }
  if (_tabCoverArray[0])
    writeRuleText(_tabCoverArray[0]->getChild<fl::TextField>("ruleTF"),
                  CToolLanguage::o()->getLanguageString("ARENA_RULE_TXT"));
  // Page 0 holds the rule text, so the tables go one place further: arenaM fills page 1 and arenaE
  // page 2. A table that is no list, or a page the art lacks, is skipped.
  const char* tables[] = {"arenaM", "arenaE"};
  for (unsigned t = 0; t < 2; ++t) {
    rt::Value rows = JsonManager::o()->getJson(tables[t], true);
    auto page = _tabCoverArray[t + 1];
    if (!rows.isArray() || !page) continue;
    for (size_t k = 0; k < rows.size(); ++k)
      if (auto item = makeRow(rows[k])) {
        item->setX(100);
        // Rows are 42 apart starting at 166, so the first three lie at 166, 208 and 250. The place
        // follows k, so a row that could not be made leaves its gap.
        item->setY(166 + 42 * double(k));
        page->addChild(item);
      }
  }
  _switch2Tab(_switchIndex);
}

// Hides all pages and shows all tab buttons before picking one, so the result does not depend on
// the tab open before. The chosen tab's button is hidden while its page shows: index 1 shows
// tabCover2 and hides tab2.
void HallArenaRuleView::_switch2Tab(unsigned index) {
  for (auto& page : _tabCoverArray)
    if (page) page->setVisible(false);
  if (index < 3 && _tabCoverArray[index]) _tabCoverArray[index]->setVisible(true);
  for (auto& tab : _tabArray)
    if (tab) tab->setVisible(true);
  if (index < 3 && _tabArray[index]) _tabArray[index]->setVisible(false);
}

void HallArenaRuleView::_onCloseClicked(rt::Event&) { removeFromParent(true); }

HallArenaSeasonReward::HallArenaSeasonReward(rt::Value rewardData)
    : VFlashLayer("HallArenaSeasonReward"), _rewardData(std::move(rewardData)) {}

void HallArenaSeasonReward::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Sorts first, then fills the slots by position, so value1 to value3 belong to the three lowest
// ranks and the card to the first row.
void HallArenaSeasonReward::_initView() {
  _content = makeArenaSymbol(SYMBOL);
  if (!_content) return;
  addChild(_content);
  std::weak_ptr<HallArenaSeasonReward> me = std::static_pointer_cast<HallArenaSeasonReward>(shared_from_this());
  if (auto close = _content->getChild<fl::DisplayObject>("closeButton"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &HallArenaSeasonReward::_onCloseClicked), false, 0,
                            true);
  std::vector<rt::Value> rows;
  if (_rewardData.isArray())
    for (size_t i = 0; i < _rewardData.size(); ++i) rows.push_back(_rewardData[i]);
  // Ranks 3, 1, 2 come out as 1, 2, 3, and rows of equal rank keep the order of the reply.
  std::stable_sort(rows.begin(), rows.end(), [](const rt::Value& a, const rt::Value& b) {
    double x = a.isObject() ? a.get("rank").toNumber() : NAN, y = b.isObject() ? b.get("rank").toNumber() : NAN;
    return x < y;
  });
  rt::Value sorted = rt::Value::array();
  for (auto& r : rows) sorted.push(r);
  // Stored back so that _onClickCardView opens the card of the very row whose card is shown.
  _rewardData = sorted;
  if (rows.size() < 3) CToolLog::o()->warn("HallArenaSeasonReward: fewer than three season rows; empty slots");
  for (size_t i = 0; i < 3; ++i) {
    auto field = _content->getChild<fl::TextField>("value" + std::to_string(i + 1));
    if (!field) continue;
    // Only a count is shown after the mark: a row without one (or with a text there) leaves its slot
    // empty rather than showing "× undefined".
    const rt::Value diamond = i < rows.size() && rows[i].isObject() ? rows[i].get("diamond") : rt::Value();
    if (diamond.isNumber() && std::isfinite(diamond.asNumber())) {
      writeRuleText(field, "× " + diamond.toString());
    } else {
      // A slot without a row was already covered by the warning above; this one is for a row that
      // came without a usable count.
      if (i < rows.size())
        CToolLog::o()->warn("HallArenaSeasonReward: season row " + std::to_string(i + 1) + " has no diamond count: " +
                            rt::JSON::stringify(rows[i]));
      writeRuleText(field, "");
    }
  }
  rt::Value cardid = !rows.empty() && rows[0].isObject() ? rows[0].get("cardid") : rt::Value();
  if (cardid.truthy()) {
    auto card = std::make_shared<Card>();
    card->initWithCardid(cardid.toInt());
    _cardView = CardFaces::newCardView();
    if (_cardView) {
      if (auto pos = _content->getChild<fl::DisplayObjectContainer>("reward1CardPos")) pos->addChild(_cardView);
      _cardView->setScaleX(CARD_SCALE);
      _cardView->setScaleY(CARD_SCALE);
      // The card's parts take no mouse input of their own, so a click on one of them reaches the
      // listener on the card.
      _cardView->setMouseChildren(false);
      _cardView->addEventListener("click", rt::EventListener::bindWeak(me, &HallArenaSeasonReward::_onClickCardView),
                                  false, 0, true);
      _cardView->refreshWithData(card);
    }
  } else {
    CToolLog::o()->warn("HallArenaSeasonReward: no card in the first season row; no card shown");
  }
  writeRuleText(_content->getChild<fl::TextField>("tipText"), CToolLanguage::o()->getLanguageString("HALL_ARENA_SEASON_TIP"));
}

void HallArenaSeasonReward::_onCloseClicked(rt::Event&) { removeFromParent(true); }

// Builds a fresh card from the first sorted row on each click and passes it to the card display.
// Without a usable cardid nothing opens.
void HallArenaSeasonReward::_onClickCardView(rt::Event&) {
  rt::Value first = _rewardData.isArray() && _rewardData.size() > 0 ? _rewardData[0] : rt::Value();
  if (!first.isObject() || !first.get("cardid").truthy()) return;
  auto card = std::make_shared<Card>();
  card->initWithCardid(first.get("cardid").toInt());
  CEngine::enterModule("CModuleCardShow", rt::Value(card));
}
