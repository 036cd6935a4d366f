/*
 * Runs the screen on which a target card takes in other cards as experience: it records the chosen
 * cards, previews the level they would give, prices them in coins and sends the request.
 * Candidates sit in _otherCardsData by order id, and _dataProvider is the filtered, sorted list
 * built from them. A selection lives in _selectedItems, _selectCount and _expAdd together, and the
 * exp, coin and count texts are refreshed after these change. _orginCardInfo holds the confirmed
 * card and _previewCardInfo the expected one. An accepted request goes through _onUpgradeReply and
 * the animation to _onUpgradeAnimationEnd, where the target is replaced.
 */
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/OpenScrollSelector.h"
#include "common/QuestionBox.h"
#include "common/RewardBoxMsg.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rewards/RewardBox.h"
#include "rewards/RewardBoxCard.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "guide/GuideManager.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXListItem.h"
#include "upgrade/CardFilterBar.h"
#include "upgrade/CardItemRendererStarling.h"
#include "upgrade/CardUpgradeAnimationView.h"
#include "upgrade/CardUpgradeScreens.h"
#include "upgrade/CardUpgradeViewStarling.h"
#include "upgrade/WorkshopScreenParts.h"

namespace {

using workshop::setField;
using workshop::sortEntries;

rt::Value field(const rt::Value& record, std::string_view key) { return workshop::openField(record, key); }

// A table cell read by its leading integer ("150" and 150 alike; anything else 0).
int64_t cellInt(const rt::Value& v) {
  // A non-finite double has no defined conversion to int64_t, hence the check. Fractions are cut
  // toward zero, so 3.9 gives 3.
  if (v.isNumber()) return std::isfinite(v.asNumber()) ? static_cast<int64_t>(std::trunc(v.asNumber())) : 0;
  // Text without a leading number parses to NaN, which the next line turns into 0.
  const double n = rt::parseInt(v.toString(), 10);
  return std::isfinite(n) ? static_cast<int64_t>(n) : 0;
}

// The column name is built from the level, so level 3 reads "level3". A null row counts as 0,
// which lets callers add up columns without testing the row.
int64_t levelColumn(const rt::Value& levelRow, int64_t level) {
  return levelRow.isNullish() ? 0 : cellInt(levelRow.get("level" + std::to_string(level)));
}

// The level-up row of the card's rarity; null (logged by the tables) for an unknown card or rarity.
rt::Value levelRowOf(uint32_t cardId) {
  // The base record is looked up first, so the level table is asked only about a card that the
  // card table knows.
  if (CardDataManager::getCardBaseInfoByCardID(cardId).isNullish()) return nullptr;
  return CardDataManager::getSingleCardLevelInfo(cardId);
}

// Passing through a number gives an order id one spelling, so 42 and "42" reach the same entry in
// _selectedItems and _otherCardsData. _doUpgrade relies on this too when it turns the keys back
// into numbers.
std::string orderKey(const rt::Value& orderId) {
  return rt::Value(orderId.toNumber()).toString();
}

// Hands back an object even for an unknown id, so callers need no null test; the card then simply
// lacks its table data.
std::shared_ptr<Card> cardOf(uint32_t cardId) {
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(static_cast<int32_t>(cardId)))
    CToolLog::o()->warn("CardUpgradeViewAlt: no card " + std::to_string(cardId) + " in the tables");
  return card;
}

// The card id one level above, or nothing (logged) where the table stops short.
bool nextLevelId(uint32_t& cardId) {
  rt::Value next = CardDataManager::getCardInfoWithNextLevel(cardId);
  if (next.isNullish()) {
    CToolLog::o()->warn("CardUpgradeViewAlt: no level above card " + std::to_string(cardId) +
                        "; the level reached counts as the top");
    return false;
  }
  // cardId is overwritten only on success. When the lookup fails, the caller still holds the last
  // id that exists, and _refreshExpText builds its preview from that.
  cardId = field(next, "cardid").toUint();
  return true;
}

}  // namespace

// cardData is an array with the target at index 0 and, optionally, the array of candidates at
// index 1. Nothing is drawn here; the constructor only prepares the data that _initView later
// shows.
CardUpgradeViewAlt::CardUpgradeViewAlt(rt::Value cardData, std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardUpgradeViewAlt"), _cardData(std::move(cardData)), _listView(std::move(listView)) {
  // Leaving here keeps _target null and _orginCardInfo unset, the state that _refreshExpText and
  // _isExpFull test for before they do any work.
  if (!_cardData.isArray() || _cardData.size() < 1 || _cardData[0].isNullish()) {
    CToolLog::o()->error("CardUpgradeViewAlt: built without a target card");
    return;
  }
  // A detached clip stands in until _initView finds the real one in the art.
  _nocardMC = std::make_shared<fl::MovieClip>();
  _target = _cardData[0];
  const rt::Value candidates = _cardData.size() > 1 ? _cardData[1] : rt::Value(nullptr);
  if (candidates.isArray())
    for (const auto& c : candidates.items()) _otherCardsData.set(orderKey(c.get("cardOrderId")), c);
  _orginCardInfo = cardOf(static_cast<uint32_t>(cellInt(field(_target, "cardId"))));
  // The tables describe the kind of card, not the owned copy, so the experience gathered so far
  // has to be added from the target record.
  _orginCardInfo->set("exp", field(_target, "exp"));
  const rt::Value levelRow = levelRowOf(field(_target, "cardId").toUint());
  _coinCoeff = levelRow.isNullish() ? 0 : levelRow.get("coincoeff").toNumber();
  // _refreshCoinCost converts a product with this factor to an unsigned integer, which is
  // undefined for NaN, so a bad cell counts as 0.
  if (std::isnan(_coinCoeff)) _coinCoeff = 0;
}

// Works out the experience a card yields when consumed. Cards of group 0 take the sum of expAdd
// over the "xdata" rows with their id. Others give their own exp, the cost of the levels already
// passed and the row's gain. A level 3 card with 20 exp, level1 = 100, level2 = 150 and gain = 50
// yields 20 + 100 + 150 + 50 = 320.
uint32_t CardUpgradeViewAlt::_expValueOf(const rt::Value& entry) {
  const rt::Value cardId = field(entry, "cardid");
  if (field(entry, "groupid").toNumber() == 0) {
    int64_t sum = 0;
    rt::Value rows = JsonManager::o()->getJson("xdata", false);
    if (rows.isArray())
      for (const auto& row : rows.items())
        if (row.isObject() && field(row, "id").toNumber() == cardId.toNumber()) sum += cellInt(field(row, "expAdd"));
    // Negative sums are raised to 0 first, since the unsigned conversion would turn them into huge
    // values.
    return static_cast<uint32_t>(std::max<int64_t>(0, sum));
  }
  const rt::Value levelRow = levelRowOf(cardId.toUint());
  const rt::Value base = CardDataManager::getCardBaseInfoByCardID(cardId.toUint());
  const int64_t level = base.isNullish() ? 1 : cellInt(base.get("level"));
  int64_t value = cellInt(field(entry, "exp"));
  // Stops below the card's own level: the column of the current level is what it still has to
  // gather, and the part gathered is already in exp.
  for (int64_t i = 1; i < level; ++i) value += levelColumn(levelRow, i);
  if (!levelRow.isNullish()) value += cellInt(levelRow.get("gain"));
  return static_cast<uint32_t>(std::max<int64_t>(0, value));
}

// Builds the list entry for one candidate: a Card filled from the tables, then overlaid with what
// belongs to the owned copy. A rebuilt entry is a new object, so marks set on an earlier one are
// not carried over by themselves.
rt::Value CardUpgradeViewAlt::_makeEntry(const rt::Value& candidate) {
  auto card = cardOf(field(candidate, "cardId").toUint());
  card->set("exp", field(candidate, "exp"));
  // Candidates spell this cardOrderId and entries cardorderid. The selection methods and the sort
  // keys read the lower-case form, so the two kinds of record can't be swapped.
  card->set("cardorderid", field(candidate, "cardOrderId"));
  // The mark is taken from _selectedItems, so an entry rebuilt while its card is selected shows up
  // as selected.
  card->set("isSelected", _selectedItems.has(orderKey(field(candidate, "cardOrderId"))));
  // The entry is kept in _dataProvider, which this view owns. A strong pointer in its callback
  // would form a cycle and keep the view alive.
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  card->set("onSelect", rt::Value::function([weak](const rt::ValueList& args) {
              if (auto self = weak.lock())
                self->_onSelect(!args.empty() && args[0].truthy(), args.size() > 1 ? args[1] : rt::Value(nullptr));
              return rt::Value();
            }));
  return rt::Value(card);
}

// Adds one entry to the three selection records without refreshing any text. It doesn't test for
// duplicates: the caller must skip cards already selected, or the count and the experience are
// added twice.
void CardUpgradeViewAlt::_select(const rt::Value& entry) {
  _selectedItems.set(orderKey(field(entry, "cardorderid")), field(entry, "cardid"));
  ++_selectCount;
  _expAdd += _expValueOf(entry);
}

// Called when a row is switched on or off. The records are changed first and the texts afterwards,
// because the refresh methods read _selectCount and _expAdd and take no amounts of their own.
void CardUpgradeViewAlt::_onSelect(bool selected, const rt::Value& cardData) {
  if (cardData.isNullish()) return;
  if (selected) {
    _selectedItems.set(orderKey(field(cardData, "cardorderid")), field(cardData, "cardid"));
    ++_selectCount;
    if (_listView) _listView->ScrollToNextItem();
  } else {
    _selectedItems.remove(orderKey(field(cardData, "cardorderid")));
    // Keeps the count from passing below zero if a row is switched off that was not counted.
    if (_selectCount > 0) --_selectCount;
  }
  _refreshSelectCardText();
  const uint32_t value = _expValueOf(cardData);
  if (selected)
    _expAdd += value;
  else
    _expAdd = value > _expAdd ? 0 : _expAdd - value;
  // The false marks a mere preview; true is passed when the confirmed state is shown.
  _refreshExpText(false);
  _refreshCoinCost();
  _refreshCoinText();
}

void CardUpgradeViewAlt::_onAllButtonClicked() {
  // Works as a toggle: once the whole list is selected, the next press clears it. This comparison
  // holds because a filter change clears the selection, so the count covers listed cards only. An
  // empty list also takes this branch, as 0 equals 0.
  if (_dataProvider.size() == _selectCount) {
    _clearAllSelectedCards();
    return;
  }
  for (const auto& entry : _dataProvider.items()) {
    // Rows picked by hand are already in the sums, so they are passed over here.
    if (_selectedItems.has(orderKey(field(entry, "cardorderid")))) continue;
    _select(entry);
    setField(entry, "isSelected", true);
  }
  _refreshExpText(false);
  _refreshCoinCost();
  _refreshCoinText();
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, true);
  _refreshSelectCardText();
}

// Selects spare copies. The list is sorted so that copies of one cardtype lie together with the
// most developed first; the first of each run is kept and the plain ones after it are taken. With
// levels 3, 1 and 1 and no exp on the last two, the level 3 card stays and both others are chosen.
void CardUpgradeViewAlt::_onLazyButtonClick() {
  _clearAllSelectedCards();
  rt::Value copy = rt::Value::array();
  for (const auto& e : _dataProvider.items()) {
    auto open = e.as<rt::DynamicObject>();
    // Sorting and picking work on clones, so the order of _dataProvider isn't disturbed. Marks
    // must therefore be set on the real entry, found again by its order id.
    copy.push(CToolClone::clone(open ? open->dynamicValues() : e));
  }
  const int num = CToolArray::NUMERIC, desc = CToolArray::NUMERIC | CToolArray::DESCENDING;
  // Level and exp descend so that the best copy heads its run, while the order id breaks ties and
  // keeps the outcome the same from press to press.
  copy = CToolArray::sortOn(copy, rt::Value::array({"rarity", "cardtype", "level", "exp", "cardorderid"}),
                            rt::Value::array({num, num, desc, desc, num}));
  std::string lastType;
  bool first = true;
  int picked = 0;
  for (const auto& e : copy.items()) {
    if (e.isNullish()) continue;
    // Tested before each pick with the _expAdd reached so far, so picking ends once the target can
    // take no more. The last card taken may overshoot the limit.
    if (_isExpFull()) break;
    const std::string type = e.get("cardtype").toString();
    // The flag is needed because lastType starts empty: without it, a first card whose type reads
    // as empty text would not be kept.
    if (first || type != lastType) {
      first = false;
      lastType = type;
      continue;
    }
    const std::string key = orderKey(e.get("cardorderid"));
    // Only untouched cards are taken: no exp, level 1, not awakened, rarity up to
    // RARITY_CARD_LEVEL and a group other than 0. Whatever fails one of these stays for the player
    // to select by hand.
    if (e.get("exp").toNumber() > 0 || e.get("rarity").toNumber() > RARITY_CARD_LEVEL ||
        e.get("level").toNumber() > 1 || e.get("awaken").toNumber() > 0 || e.get("groupid").toNumber() == 0 ||
        _selectedItems.has(key))
      continue;
    _selectedItems.set(key, e.get("cardid"));
    ++_selectCount;
    for (const auto& entry : _dataProvider.items())
      if (orderKey(field(entry, "cardorderid")) == key) setField(entry, "isSelected", true);
    _expAdd += _expValueOf(e);
    ++picked;
  }
  _refreshExpText(false);
  _refreshCoinCost();
  _refreshCoinText();
  // Puts the selected rows on top and lets the player's last sort order the rest. _prevSortKey
  // itself is not changed, so the next filter change sorts without the isSelected key.
  rt::Value names = rt::Value::array({"isSelected"});
  rt::Value options = rt::Value::array({CToolArray::DESCENDING});
  for (const auto& n : _prevSortKey.get("key").items()) names.push(n);
  for (const auto& o : _prevSortKey.get("type").items()) options.push(o);
  _dataProvider = sortEntries(_dataProvider, names, options);
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, true);
  _refreshSelectCardText();
  MessageBox::popWithData(
      CToolLanguage::o()->getLanguageString(picked > 0 ? "CARD_UPGRADE_LAZY_MSG2" : "CARD_UPGRADE_LAZY_MSG1"));
}

// Empties the selection records and the marks on the listed entries before refreshing, as the
// preview and the cost are computed from the records.
void CardUpgradeViewAlt::_clearAllSelectedCards() {
  _expAdd = 0;
  _selectCount = 0;
  _selectedItems = rt::Value::object();
  for (const auto& entry : _dataProvider.items()) setField(entry, "isSelected", false);
  _refreshExpText(false);
  _refreshCoinCost();
  _refreshCoinText();
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, true);
  _refreshSelectCardText();
}

// Walks up the levels with the target's exp plus _expAdd. Take a level 1 card with 30 exp, 250
// added, needs of 100, 150 and 200, and a cap of 10: 280 - 100 = 180 reaches level 2, 180 - 150 =
// 30 reaches level 3, and 30 is below 200. The result is level 3 with 30 of 200 and two steps in
// _overUpgrade.
void CardUpgradeViewAlt::_refreshExpText(bool trueUpdate) {
  if (!_orginCardInfo || _target.isNullish()) return;
  const int64_t level0 = cellInt(field(_target, "level"));
  int64_t exp = static_cast<uint32_t>(cellInt(field(_target, "exp")) + _expAdd);
  uint32_t cardId = field(_target, "cardId").toUint();
  int64_t need = cardOf(cardId)->get("needexp").toUint();
  const double cap = _orginCardInfo->get("cardmaxlevel").toNumber();
  _overUpgrade = rt::Value::array();
  int64_t level = level0;
  if (exp >= need) {
    // level already names the level being entered, one ahead of cardId until nextLevelId moves
    // that on as well.
    level = level0 + 1;
    while (true) {
      if (!nextLevelId(cardId)) {
        // No card exists for the level just counted, so the count goes back by one and the bar is
        // shown full.
        --level;
        exp = need;
        break;
      }
      // True once the level just entered is the cap: with a cap of 5, entering 5 gives 5 < 6.
      // Experience beyond the cap is dropped and the bar reads full. This last step is not added
      // to _overUpgrade.
      if (cap < static_cast<double>(level + 1)) {
        exp = need;
        break;
      }
      // Each record pairs the experience spent on the level left behind with the id of the card
      // reached; _playUpgradeAnimation passes the list on.
      _overUpgrade.push(rt::Value::object({{"needexp", static_cast<double>(need)}, {"cardid", cardId}}));
      exp -= need;
      // cardId has moved on by now, and level is the level it stands for, so this is the need of
      // the level just entered.
      need = levelColumn(levelRowOf(cardId), level);
      if (exp < need) break;
      ++level;
    }
  }
  _previewCardInfo = cardOf(cardId);
  _previewCardInfo->set("exp", static_cast<double>(exp));
  if (_listView) _listView->RefreshCardViewWithCardInfo(_previewCardInfo);
  // A card at its top level reads as a full bar, in the preview as well as in the confirmed state.
  const rt::Value previewLevel = _previewCardInfo->get("level");
  if (_previewCardInfo->get("needexp").toNumber() == -1 &&
      previewLevel.toNumber() == _previewCardInfo->get("cardmaxlevel").toNumber()) {
    // The top level has no need of its own, so the column of the level before it fills both
    // numbers. A card at top level 10 reads "level9", and 900 there shows as 900 of 900.
    exp = need = levelColumn(levelRowOf(cardId), cellInt(previewLevel) - 1);
  }
  _previewExp = static_cast<double>(exp);
  _previewNeed = static_cast<double>(need);
  _previewLevel = static_cast<int32_t>(level);
  if (_listView) {
    _listView->RefreshExpBarText(_previewExp, _previewNeed);
    _listView->RefreshExpBar(_previewExp / _previewNeed, trueUpdate, static_cast<unsigned>(_overUpgrade.size()));
    // Without a level gained, the new leadership and power repeat the target's own figures.
    const bool gained = field(_target, "level").toNumber() < static_cast<double>(level);
    if (gained) {
      _listView->RefreshNewLeadership(std::to_string(_previewCardInfo->leadership()));
      _listView->RefreshNewPower(std::to_string(_previewCardInfo->power()));
    } else {
      _listView->RefreshNewLeadership(field(_target, "leadership").toString());
      _listView->RefreshNewPower(field(_target, "power").toString());
    }
  }
}

// Tells whether the target, with the selection so far, has reached its last level. It makes the
// same walk as _refreshExpText but changes nothing, so a change to the level rules has to be made
// in both.
bool CardUpgradeViewAlt::_isExpFull() const {
  if (!_orginCardInfo || _target.isNullish()) return true;
  // A needexp of -1 marks a card at its top level, where nothing can be added and the walk isn't
  // begun.
  if (_orginCardInfo->get("needexp").toNumber() == -1) return true;
  uint32_t cardId = field(_target, "cardId").toUint();
  const double cap = _orginCardInfo->get("cardmaxlevel").toNumber();
  int64_t total = cellInt(field(_target, "exp")) + _expAdd;
  int64_t need = cellInt(_orginCardInfo->get("needexp"));
  // i is the level being entered. At level 4 with a cap of 5, a need of 300 and a total of 300, i
  // is 5, the next card is found and 5 < 6 reports full.
  for (int64_t i = cellInt(field(_target, "level")) + 1; total >= need; ++i) {
    if (!nextLevelId(cardId)) return true;
    if (cap < static_cast<double>(i + 1)) return true;
    total -= need;
    need = levelColumn(levelRowOf(cardId), i);
  }
  return false;
}

// The price follows the experience added, with fractions dropped: 333 at a factor of 0.5 costs
// 166. It must run after _expAdd changes and before _refreshCoinText, which only prints the stored
// result.
void CardUpgradeViewAlt::_refreshCoinCost() {
  _coinCost = static_cast<uint32_t>(std::trunc(static_cast<double>(_expAdd) * _coinCoeff));
}

void CardUpgradeViewAlt::_refreshCoinText() {
  if (_coinField) _coinField->setText(std::to_string(_coinCost));
}

void CardUpgradeViewAlt::_refreshSelectCardText() {
  if (!_selectTxt) return;
  auto* language = CToolLanguage::o();
  // The unit is looked up first, so a language without CARD_UNIT shows the bare number.
  _selectTxt->setText(std::to_string(_selectCount) +
                      (language->hasLanguageString("CARD_UNIT") ? language->getLanguageString("CARD_UNIT") : ""));
  _selectTxt->setAutoSize("left");
}

namespace {

std::string text(const char* key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

}  // namespace

// Runs the checks in order: top level, coins, selection, then a warning about valuable cards.
// Every refusal goes through _upgradeStopped, so a tutorial that waits for this upgrade ends and
// doesn't hold the screen.
void CardUpgradeViewAlt::_onUpgradeButtonClicked() {
  if (_orginCardInfo && _orginCardInfo->get("needexp").toNumber() == -1) {
    MessageBox::popWithData(text("CARD_UPGRADE_MSG_LEVEL_MAX"));
    _upgradeStopped("the target is at its top level");
    return;
  }
  const rt::Value user = CEngine::getData("CDataUserInfo");
  // The balance is read from the engine at the press and not from the text field, which holds a
  // formatted string.
  if (field(user, "coin").toNumber() < static_cast<double>(_coinCost)) {
    NoMoneyDialog::popNoCoinDialog();
    _upgradeStopped("the coins are short");
    return;
  }
  if (_selectCount == 0) {
    MessageBox::popWithData(text("CARD_UPGRADE_ERR_CARD"));
    _upgradeStopped("nothing is selected");
    return;
  }
  const char* warning = nullptr;
  // The first selected card that deserves a warning decides which one is shown, and the search
  // stops there. Raised cards give WARN2 and rare ones WARN1; for a card that is both, the level
  // and exp test comes first.
  for (const auto& key : _selectedItems.keys()) {
    const rt::Value card = _otherCardsData.get(key);
    if (card.isNullish()) continue;
    if (field(card, "level").toNumber() > 1 || field(card, "exp").toNumber() > 0) {
      warning = "CARD_UPGRADE_WARN2";
      break;
    }
    if (field(card, "rarity").toNumber() > RARITY_CARD_LEVEL) {
      warning = "CARD_UPGRAD_WARN1";
      break;
    }
  }
  if (!warning) {
    _doUpgrade();
    return;
  }
  // The box can still be open after this view is gone, so its answers hold the view weakly.
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  QuestionBox::popWithData(
      text(warning) + text("CARD_UPGRADE_CONFIRM"),
      [weak] {
        if (auto self = weak.lock()) self->_doUpgrade();
      },
      [weak] {
        if (auto self = weak.lock()) self->_upgradeStopped("the question was declined");
      });
}

// Puts the confirmed card back on display in place of the preview, then sends the order ids. The
// selection records stay as they are until the reply, because the later steps still need them.
void CardUpgradeViewAlt::_doUpgrade() {
  if (_listView && _orginCardInfo) {
    const double exp = _orginCardInfo->get("exp").toNumber(), need = _orginCardInfo->get("needexp").toNumber();
    _listView->RefreshCardViewWithCardInfo(_orginCardInfo);
    _listView->RefreshExpBarText(exp, need);
    _listView->RefreshExpBar(exp / need, true, 0);
  }
  rt::Value ids = rt::Value::array();
  for (const auto& key : _selectedItems.keys()) ids.push(rt::Value(key).toNumber());
  // Stays on across the request and the animation. Each way out has to switch it off: both
  // refusals in _onUpgradeReply, the end of the animation, and the callback below when the view
  // has gone.
  RewardBox::SetDoNotDisturbMode(true);
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  CRemoteCall::o()->request(
      UPGRADE_ROUTE, rt::Value::object({{"cardOid", field(_target, "cardOrderId")}, {"costCardsOid", ids}}),
      CRemoteCall::Action([weak](const rt::Value& reply) {
        if (auto self = weak.lock()) {
          self->_onUpgradeReply(reply);
          return;
        }
        // With no view left to handle the reply, the loading module and the quiet mode still have
        // to be undone, as they aren't part of the view.
        CEngine::exitModule("CModuleNetworkLoading");
        RewardBox::SetDoNotDisturbMode(false);
      }));
}

// Settles the answer: a refusal leaves the selection and the candidates untouched, while an
// accepted upgrade removes the consumed cards and starts the animation. The loading module is left
// first, so it closes on each path.
void CardUpgradeViewAlt::_onUpgradeReply(const rt::Value& reply) {
  CEngine::exitModule("CModuleNetworkLoading");
  if (!reply.isObject() || reply.has("errcode")) {
    // Any errcode refuses the upgrade, 0 too, which the channel passes without a line of its own.
    CToolLog::o()->warn(std::string("CardUpgradeViewAlt: ") + UPGRADE_ROUTE + " refused the upgrade: " +
                        rt::JSON::stringify(reply));
    MessageBox::popWithData(text("CARD_UPGRADE_ERR"));
    RewardBox::SetDoNotDisturbMode(false);
    _upgradeStopped("the upgrade was refused");
    return;
  }
  uint32_t newId = 0;
  // The order matters: newId is filled by the first test, and only a whole, non-zero number is
  // then looked up in the card tables.
  if (!workshop::wholeCount(reply.get("cardIdNew"), newId) || newId == 0 || !Card().initWithCardid(static_cast<int32_t>(newId))) {
    // Nothing is shown as upgraded: the screen stays as it was before the request.
    CToolLog::o()->warn(std::string("CardUpgradeViewAlt: ") + UPGRADE_ROUTE + " answered no known card (cardIdNew " +
                        rt::JSON::stringify(reply.get("cardIdNew")) + ")");
    MessageBox::popWithData(text("CARD_UPGRADE_ERR"));
    RewardBox::SetDoNotDisturbMode(false);
    _upgradeStopped("the upgrade reply named no card");
    return;
  }
  rt::Value kept = rt::Value::array();
  int scroll = 0;
  for (const auto& entry : _dataProvider.items()) {
    if (!field(entry, "isSelected").truthy()) {
      kept.push(entry);
      continue;
    }
    // Removes the consumed card from the candidates as well; otherwise the next filter change
    // would rebuild a row for it.
    _otherCardsData.remove(orderKey(field(entry, "cardorderid")));
    // j is the place in the shortened list where the removed row stood, and the list is to open
    // two rows above it. If only the fourth of five rows goes, j is 3 and scroll is 1. With
    // several removed, the last one decides.
    const int j = static_cast<int>(kept.size());
    scroll = j < 2 ? 0 : j - 2;
  }
  if (scroll == static_cast<int>(kept.size()) && scroll > 0) scroll -= 1;
  _dataProvider = kept;
  _scrollIndex = scroll;
  if (_nocardMC) _nocardMC->setVisible(kept.empty());
  // Only the map is emptied now. _expAdd is still handed to the animation, and
  // _onUpgradeAnimationEnd resets it together with the count.
  _selectedItems = rt::Value::object();
  if (_listView) {
    _listView->ScrollToDisplayIndex(scroll);
    _listView->RefreshListViewWithData(_dataProvider, true, true);
  }
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  _playUpgradeAnimation(reply, [weak, reply] {
    if (auto self = weak.lock()) self->_onUpgradeAnimationEnd(reply);
  });
}

// onEnd finishes the upgrade, so it must run with or without an animation. Lacking a combined
// scene it is called at once, otherwise it is handed on to PlayAnimation.
void CardUpgradeViewAlt::_playUpgradeAnimation(const rt::Value& reply, std::function<void()> onEnd) {
  auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  if (!scene || !scene->starlingScene) {
    CToolLog::o()->warn("CardUpgradeViewAlt: no combined scene running; the result is shown without its animation");
    if (onEnd) onEnd();
    return;
  }
  auto animation = std::make_shared<CardUpgradeAnimationView>();
  scene->starlingScene->aboveLayer()->addChild(animation);
  const double expNew = reply.get("expNew").toNumber();
  const double expMax = _previewCardInfo ? _previewCardInfo->get("needexp").toNumber() : -1;
  // The animation needs the state before and the expected state after, which is why _target and
  // _orginCardInfo are replaced only when it has ended.
  animation->PlayAnimation(_orginCardInfo, _previewCardInfo, field(_target, "exp").toNumber(),
                           std::isfinite(expNew) ? expNew : 0, expMax, reply.get("cardIdNew").toUint(),
                           _overUpgrade, _expAdd, std::move(onEnd));
}

// Makes the upgraded card the new target. The selection is zeroed before _refreshExpText, so the
// preview it computes is the confirmed state with nothing added.
void CardUpgradeViewAlt::_onUpgradeAnimationEnd(const rt::Value& reply) {
  _coinCost = 0;
  _refreshCoinText();
  _selectCount = 0;
  _refreshSelectCardText();
  _expAdd = 0;
  const uint32_t newId = reply.get("cardIdNew").toUint();
  const double newLevel = reply.get("cardLevelNew").toNumber();
  auto card = cardOf(newId);
  // The new card gets the spelling of a target record, cardOrderId and cardId, which
  // _refreshExpText and _doUpgrade read. The order id must be copied before _target is
  // overwritten.
  card->set("cardOrderId", field(_target, "cardOrderId"));
  card->set("cardId", static_cast<double>(newId));
  card->set("exp", reply.get("expNew").toNumber());
  card->set("level", newLevel);
  _target = rt::Value(card);
  if (_listView) {
    _listView->RefreshOldLeadership(std::to_string(card->leadership()));
    _listView->RefreshOldPower(std::to_string(card->power()));
  }
  _refreshExpText(true);
  // Both levels come from the card as it was before the upgrade, so _orginCardInfo is replaced
  // only after the messages below are chosen.
  const double maxLevel = _orginCardInfo ? _orginCardInfo->get("cardmaxlevel").toNumber() : 0;
  const double oldLevel = _orginCardInfo ? _orginCardInfo->get("level").toNumber() : 0;
  if (_guideMC) {
    // The tutorial goes on in place of any message.
    auto next = std::move(_guideCB);
    // A moved-from std::function has no certain content, so it is cleared explicitly.
    // _upgradeStopped reads a filled _guideCB as a tutorial still waiting.
    _guideCB = nullptr;
    if (next) next();
  } else if (newLevel >= maxLevel) {
    std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
    // At the top level there is nothing left to do here, so closing the message also closes the
    // screen.
    MessageBox::popWithData(text("CARD_UPGRADE_MSG_LEVEL_MAX"), [weak] {
      if (auto self = weak.lock()) self->_onCloseButtonClicked();
    });
  } else if (oldLevel < newLevel) {
    const std::string name = _orginCardInfo ? _orginCardInfo->get("cardname").toString() : "";
    MessageBox::popWithData(
        text("CARD_UPGRADE_MSG_SUCCESS2", rt::Value::object({{"value1", name}, {"value2", newLevel}})));
  }
  _orginCardInfo = card;
  RewardBox::SetDoNotDisturbMode(false);
}

void CardUpgradeViewAlt::_onCloseButtonClicked() { workshop::reloadCardsAndLeave("CardUpgradeViewAlt"); }

void CardUpgradeViewAlt::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Connects the art to the methods and shows the starting state. _initSortAndFilter has to run
// before _startTutorial, because it fills the _dataProvider in which the tutorial looks for a
// card.
void CardUpgradeViewAlt::_initView() {
  auto cls = CClass::getClassDirect(PART1, FLASH_LIBRARY);
  _movieClip1 = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_movieClip1) {
    CToolLog::o()->error(std::string("CardUpgradeViewAlt: ") + PART1 + " of " + FLASH_LIBRARY +
                         " is missing; an empty clip stands in");
    // The empty clip keeps _movieClip1 non-null, so the lookups below simply find no children.
    _movieClip1 = std::make_shared<fl::MovieClip>();
  }
  addChild(_movieClip1);
  auto listen = [this](const char* name, rt::EventListener l) {
    auto o = _movieClip1->getChild<fl::InteractiveObject>(name);
    if (!o) {
      CToolLog::o()->error(std::string("CardUpgradeViewAlt: the art has no ") + name);
      return;
    }
    o->addEventListener(fl::MouseEvent::CLICK, l);
    // The listeners capture a bare this, so each is stored with its object and removed in
    // onDispose.
    _clickListeners.emplace_back(o, std::move(l));
  };
  listen("closeButton", rt::EventListener([this](rt::Event&) { _onCloseButtonClicked(); }));
  listen("upgradeButton", rt::EventListener([this](rt::Event&) { _onUpgradeButtonClicked(); }));
  listen("allButton", rt::EventListener([this](rt::Event&) { _onAllButtonClicked(); }));
  listen("lazyBtn", rt::EventListener([this](rt::Event&) { _onLazyButtonClick(); }));

  // Always gives a usable field: when the art has none by that name, the text goes to a detached
  // one and callers need no test.
  auto textField = [this](const char* name) {
    auto t = _movieClip1->getChild<fl::TextField>(name);
    if (!t) t = std::make_shared<fl::TextField>();
    CFontUtils::setEmbeddedFonts(t);
    return t;
  };
  _selectTxt = textField("selectTxt");
  _selectCount = 0;
  _refreshSelectCardText();
  if (auto mc = _movieClip1->getChild<fl::MovieClip>("nocardMC")) _nocardMC = mc;

  if (_orginCardInfo && _listView) _listView->RefreshCardViewWithCardInfo(_orginCardInfo);
  _refreshExpText(true);
  if (_orginCardInfo && _listView) {
    _listView->RefreshOldLeadership(std::to_string(_orginCardInfo->leadership()));
    _listView->RefreshOldPower(std::to_string(_orginCardInfo->power()));
  }

  _userCoinTF = textField("userCoin");
  _userCoinTF->setText(CToolNumberChange::numberToString(field(CEngine::getData("CDataUserInfo"), "coin"), 10000000));
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  // The bus doesn't belong to this view, so the listener is bound weakly and also kept in
  // _onAccount for removal in onDispose.
  _onAccount = gpu::EventListener::bindWeak(weak, &CardUpgradeViewAlt::_onRemoteDataChanged);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);

  _coinField = textField("coin");
  _coinCost = 0;
  _refreshCoinText();

  _initSortAndFilter();
  _startTutorial();
}

// Updates the displayed balance only; the check before an upgrade reads the user data by itself.
void CardUpgradeViewAlt::_onRemoteDataChanged(gpu::Event& e) {
  if (_userCoinTF)
    _userCoinTF->setText(CToolNumberChange::numberToString(field(e.data(), "coin"), 10000000));
}

// Takes back what was registered outside or with a bare this, before the base class disposes. The
// null tests let it run on a view whose _initView never happened.
void CardUpgradeViewAlt::onDispose() {
  if (_onAccount) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  if (_bitMapSprite) {
    _bitMapSprite->removeEventListener(fl::MouseEvent::CLICK, _onCatcherClick);
    _bitMapSprite->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _onBarMouseDown);
  }
  if (_filterBar) _filterBar->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _onBarMouseDown);
  if (_tutorialActive) {
    // Gone half-way: the lock and the shared guide art go with the screen.
    _guideCB = nullptr;
    _restoreAfterTutorial();
  }
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  VFlashLayer::onDispose();
}

// ---- sorting and filtering ------------------------------------------------------------------------------

namespace {

using Codes = CSelectListItemTypeConsts;

// One line of the sort menu: type identifies the choice when it comes back, key is the language
// key of its label, field is the entry field to compare and option holds the sort flags.
struct SortOption {
  int32_t type;
  const char* key;
  const char* field;
  int option;
};

// The sort menu in its order: the order id compares as numbers, every other key as text.
constexpr SortOption kSortOptions[] = {
    {Codes::SSLIST_SORT_ORDERID_HL, "SSLIST_SORT_ORDERID_HL", "cardorderid", CToolArray::NUMERIC | CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEVEL_HL, "SSLIST_SORT_LEVEL_HL", "level", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEVEL_LH, "SSLIST_SORT_LEVEL_LH", "level", 0},
    {Codes::SSLIST_SORT_RARITY_HL, "SSLIST_SORT_RARITY_HL", "rarity", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_RARITY_LH, "SSLIST_SORT_RARITY_LH", "rarity", 0},
    {Codes::SSLIST_SORT_LEADERSHIP_HL, "SSLIST_SORT_LEADERSHIP_HL", "leadership", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEADERSHIP_LH, "SSLIST_SORT_LEADERSHIP_LH", "leadership", 0},
    {Codes::SSLIST_SORT_POWER_HL, "SSLIST_SORT_POWER_HL", "power", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_POWER_LH, "SSLIST_SORT_POWER_LH", "power", 0},
};

rt::Value item(int32_t type, const char* key, bool selected) {
  return rt::Value::object(
      {{"type", type}, {"text", CToolLanguage::o()->getLanguageString(key)}, {"isSelected", selected}});
}

// A filter list: the item for all cards (value 0, chosen) first, then the given items.
rt::Value filterList(int32_t type, const char* allKey, const rt::Value& more) {
  return card_filter_bar::withAll(type, CToolLanguage::o()->getLanguageString(allKey), more);
}

// Whether the entry passes one filter (0 passes everything); the race filter takes either race.
bool passes(const rt::Value& entry, int type, double value) {
  if (value == 0) return true;
  switch (type) {
    // Either of the two group fields may match, so a card with groupid 1 and groupid2 3 is listed
    // under both races.
    case Codes::SSLIST_FILTER_RACE:
      return field(entry, "groupid").toNumber() == value || field(entry, "groupid2").toNumber() == value;
    case Codes::SSLIST_FILTER_LEVEL:
      return field(entry, "level").toNumber() == value;
    case Codes::SSLIST_FILTER_ELEMENT:
      return field(entry, "elementalid").toNumber() == value;
    case Codes::SSLIST_FILTER_RARITY:
      return field(entry, "rarity").toNumber() == value;
    default:
      return true;
  }
}

// The filter codes also serve as indexes into _prevFilterStatus, so they must stay consecutive and
// within its four slots.
bool isFilterType(int type) { return type >= Codes::SSLIST_FILTER_RACE && type <= Codes::SSLIST_FILTER_RARITY; }

}  // namespace

// Builds the menus, the filter bar and the first list. The final call reads the selection, the
// filter values and the sort keys, so these have to be set before it.
void CardUpgradeViewAlt::_initSortAndFilter() {
  auto clickTo = [this](const std::shared_ptr<fl::InteractiveObject>& o, const char* name, void (CardUpgradeViewAlt::*h)()) {
    if (!o) {
      CToolLog::o()->error(std::string("CardUpgradeViewAlt: the art has no ") + name);
      return;
    }
    rt::EventListener l([this, h](rt::Event&) { (this->*h)(); });
    o->addEventListener(fl::MouseEvent::CLICK, l);
    _clickListeners.emplace_back(o, std::move(l));
  };
  clickTo(_movieClip1->getChild<fl::InteractiveObject>("sortButton"), "sortButton", &CardUpgradeViewAlt::_onSortBtnClick);
  _sortContentArray = rt::Value::array();
  // The entry marked as chosen is rarity ascending, in agreement with the first key placed in
  // _prevSortKey below.
  for (const auto& o : kSortOptions)
    _sortContentArray.push(item(o.type, o.key, o.type == Codes::SSLIST_SORT_RARITY_LH));

  _filterRaceContentArray = filterList(Codes::SSLIST_FILTER_RACE, "SSLIST_RACE", CardDataManager::InitGroupListContent());
  _filterLevelContentArray =
      filterList(Codes::SSLIST_FILTER_LEVEL, "SSLIST_LEVEL", card_filter_bar::numbered(Codes::SSLIST_FILTER_LEVEL, "SSLIST_LEVEL_"));
  _filterAttrContentArray =
      filterList(Codes::SSLIST_FILTER_ELEMENT, "SSLIST_ATTR", CardDataManager::InitElementListContent());
  _filterRarityContentArray = filterList(Codes::SSLIST_FILTER_RARITY, "SSLIST_RARITY",
                                         card_filter_bar::numbered(Codes::SSLIST_FILTER_RARITY, "SSLIST_RARITY_"));

  // One slot for each filter code; 0 lets everything through.
  _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  _bitMapSprite = card_filter_bar::catcher();
  _onCatcherClick = rt::EventListener([this](rt::Event&) { _onFilterBarBackgroundClicked(); });
  _onBarMouseDown = rt::EventListener([this](rt::Event& e) { _onFilterBarBackgroundMouseDown(e); });
  _bitMapSprite->addEventListener(fl::MouseEvent::CLICK, _onCatcherClick);
  _bitMapSprite->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onBarMouseDown);
  // The catcher is added before the bar and so lies beneath it: a click beside the bar closes it,
  // while the bar's own buttons stay reachable.
  addChild(_bitMapSprite);

  auto cls = CClass::getClassDirect(FILTER_BAR, FLASH_LIBRARY);
  _filterBar = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_filterBar) {
    CToolLog::o()->error(std::string("CardUpgradeViewAlt: ") + FILTER_BAR + " of " + FLASH_LIBRARY +
                         " is missing; an empty clip stands in");
    _filterBar = std::make_shared<fl::MovieClip>();
  }
  _filterBar->setVisible(false);
  addChild(_filterBar);
  _filterBar->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onBarMouseDown);
  clickTo(_movieClip1->getChild<fl::InteractiveObject>("filterButton"), "filterButton",
          &CardUpgradeViewAlt::_onFilterButtonClick);
  auto barPart = [this, &clickTo](const char* name, std::shared_ptr<fl::InteractiveObject>& button,
                                  std::shared_ptr<fl::TextField>& label, void (CardUpgradeViewAlt::*h)()) {
    button = _filterBar->getChild<fl::InteractiveObject>(name);
    clickTo(button, name, h);
    label = _filterBar->getChild<fl::TextField>(std::string(name) + "Text");
    if (!label) label = std::make_shared<fl::TextField>();
    // The label lies apart from its button, so it must not take the mouse or clicks on the words
    // would miss the button.
    label->setMouseEnabled(false);
    CFontUtils::setEmbeddedFonts(label);
  };
  barPart("filterLevelBtn", _filterLevelBtn, _filterLevelBtnText, &CardUpgradeViewAlt::_onFilterLevelBtnClick);
  barPart("filterRaceBtn", _filterRaceBtn, _filterRaceBtnText, &CardUpgradeViewAlt::_onFilterRaceBtnClick);
  barPart("filterAttrBtn", _filterAttrBtn, _filterAttrBtnText, &CardUpgradeViewAlt::_onFilterAttrBtnClick);
  barPart("filterRarityBtn", _filterRarityBtn, _filterRarityBtnText, &CardUpgradeViewAlt::_onFilterRarityBtnClick);

  _selectedItems = rt::Value::object();
  _prevSortKey = rt::Value::object(
      {{"key", rt::Value::array({"rarity", "cardtype"})}, {"type", rt::Value::array({0, 0})}});
  _filterDataProviderAndRefreshView(Codes::SSLIST_FILTER_RACE, 0);
}

// Rebuilds the list from the remaining candidates, not from the current rows, so widening a filter
// brings cards back. The changed filter is tested with value and the others with their stored
// values. A type outside the filter range applies just the stored ones.
void CardUpgradeViewAlt::_filterDataProviderAndRefreshView(int type, uint32_t value) {
  // Clears the old value of the filter being changed, which would otherwise still apply: going
  // from level 2 to level 3 would leave nothing. The caller stores the new value afterwards.
  if (isFilterType(type)) _prevFilterStatus.setAt(static_cast<size_t>(type), 0);
  rt::Value provider = rt::Value::array();
  for (const auto& key : _otherCardsData.keys()) {
    const rt::Value candidate = _otherCardsData.get(key);
    const rt::Value entry = _makeEntry(candidate);
    bool kept = true;
    for (int t = Codes::SSLIST_FILTER_RACE; kept && t <= Codes::SSLIST_FILTER_RARITY; ++t)
      kept = passes(entry, t, _prevFilterStatus[static_cast<size_t>(t)].toNumber());
    if (kept && isFilterType(type)) kept = passes(entry, type, value);
    if (kept) provider.push(entry);
  }
  _dataProvider = sortEntries(provider, _prevSortKey.get("key"), _prevSortKey.get("type"));
  if (_listView) {
    _listView->RefreshListViewWithData(_dataProvider, true, true);
    _listView->ScrollToDisplayIndex(0);
  }
  if (_nocardMC) _nocardMC->setVisible(_dataProvider.empty());
}

void CardUpgradeViewAlt::_openSelector(const rt::Value& list, void (CardUpgradeViewAlt::*handler)(const rt::Value&)) {
  openScrollSelector(list, std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this()), handler);
}

void CardUpgradeViewAlt::_onSortBtnClick() { _openSelector(_sortContentArray, &CardUpgradeViewAlt::_onSortListChanged); }

void CardUpgradeViewAlt::_onSortListChanged(const rt::Value& data) {
  if (!data.isObject()) return;
  const double type = data.get("type").toNumber();
  const SortOption* chosen = nullptr;
  for (const auto& o : kSortOptions)
    if (o.type == type) chosen = &o;
  // A choice not found in the table leaves the list in its present order.
  if (!chosen) {
    CToolLog::o()->warn("CardUpgradeViewAlt: no sort of type " + data.get("type").toString());
    return;
  }
  // cardtype as second key keeps cards of one kind together among equals.
  const rt::Value names = rt::Value::array({chosen->field, "cardtype"});
  const rt::Value options = rt::Value::array({chosen->option, 0});
  _dataProvider = sortEntries(_dataProvider, names, options);
  // Remembered so that a filter change and the lazy selection sort the same way.
  _prevSortKey = rt::Value::object({{"key", names}, {"type", options}});
  if (_listView) {
    _listView->RefreshListViewWithData(_dataProvider, true, true);
    _listView->ScrollToDisplayIndex(0);
  }
}

void CardUpgradeViewAlt::_onFilterButtonClick() { card_filter_bar::toggle(_filterBar, _bitMapSprite); }

void CardUpgradeViewAlt::_hideFilterBar() { card_filter_bar::close(_filterBar, _bitMapSprite); }

void CardUpgradeViewAlt::_onFilterBarBackgroundClicked() { _hideFilterBar(); }

// Keeps a press on the bar or the catcher from being handled any further by the flash layer.
void CardUpgradeViewAlt::_onFilterBarBackgroundMouseDown(rt::Event& e) { e.stopImmediatePropagation(); }

// The bar closes before the selector opens. All four filter buttons share one handler, since the
// chosen item carries its own type.
void CardUpgradeViewAlt::_onFilterRaceBtnClick() {
  _hideFilterBar();
  _openSelector(_filterRaceContentArray, &CardUpgradeViewAlt::_onFilterListChanged);
}

void CardUpgradeViewAlt::_onFilterLevelBtnClick() {
  _hideFilterBar();
  _openSelector(_filterLevelContentArray, &CardUpgradeViewAlt::_onFilterListChanged);
}

void CardUpgradeViewAlt::_onFilterAttrBtnClick() {
  _hideFilterBar();
  _openSelector(_filterAttrContentArray, &CardUpgradeViewAlt::_onFilterListChanged);
}

void CardUpgradeViewAlt::_onFilterRarityBtnClick() {
  _hideFilterBar();
  _openSelector(_filterRarityContentArray, &CardUpgradeViewAlt::_onFilterListChanged);
}

// Applies one filter choice. The selection is cleared first: a selected card could drop out of the
// list yet still be sent with the upgrade, and the all button compares the count with the list
// size.
void CardUpgradeViewAlt::_onFilterListChanged(const rt::Value& data) {
  if (!data.isObject()) return;
  const double typeNumber = data.get("type").toNumber();
  // The number is checked before the cast, and -1 stands for no filter.
  const int type = std::isfinite(typeNumber) ? static_cast<int>(typeNumber) : -1;
  const double valueNumber = data.get("value").toNumber();
  // Missing, negative or non-finite values become 0, the choice for all cards.
  const uint32_t value = std::isfinite(valueNumber) && valueNumber > 0 ? static_cast<uint32_t>(valueNumber) : 0;
  _clearAllSelectedCards();
  _filterDataProviderAndRefreshView(isFilterType(type) ? type : -1, value);
  if (_filterBar) _filterBar->setVisible(false);
  if (!isFilterType(type)) return;
  // Stored only after the rebuild, which resets this slot to 0.
  _prevFilterStatus.setAt(static_cast<size_t>(type), value);
  std::shared_ptr<fl::TextField> label = type == Codes::SSLIST_FILTER_RACE    ? _filterRaceBtnText
                                         : type == Codes::SSLIST_FILTER_LEVEL ? _filterLevelBtnText
                                         : type == Codes::SSLIST_FILTER_ELEMENT ? _filterAttrBtnText
                                                                                : _filterRarityBtnText;
  if (label) CFontUtils::setEmbeddedFonts(label, rt::Value(data.get("text").toString()));
}

// ---- the first-time tutorial -----------------------------------------------------------------------------

void CardUpgradeViewAlt::_onGuideMCMouseDown(rt::Event& e) { e.stopImmediatePropagation(); }

// Adds or removes the listener that stops presses on the guide art. _guideSwallowing remembers the
// state, so repeated calls don't add it twice. Without _guideMC nothing happens, so the clip must
// still be set when swallowing is switched off.
void CardUpgradeViewAlt::_swallowGuidePresses(bool on) {
  if (!_guideMC || on == _guideSwallowing) return;
  _guideSwallowing = on;
  if (on)
    _guideMC->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onGuideDown);
  else
    _guideMC->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _onGuideDown);
}

// Leads the player through one upgrade in five steps: the guide picture, the first row, the
// upgrade button, the wait for the upgrade itself and a closing picture. A step that doesn't call
// done ends the chain, which is how leaving the screen or _abandonTutorial stops it.
void CardUpgradeViewAlt::_startTutorial() {
  if (GuideService::inst()->isGuide(GUIDE, 2)) return;
  if (_dataProvider.empty()) {
    CToolLog::o()->warn("CardUpgradeViewAlt: no candidate card to point at; the upgrade tutorial waits for one");
    return;
  }
  UmengameManager::Event("EVENT_C1_CARDTUTORIAL2");
  // The second step points at row 0, so the guide card is swapped to the front. If it isn't among
  // the candidates, the row already there is used.
  for (size_t i = 0; i < _dataProvider.size(); ++i)
    if (field(_dataProvider[i], "cardid").toNumber() == GUIDE_CARD_ID) {
      const rt::Value first = _dataProvider[0];
      _dataProvider.setAt(0, _dataProvider[i]);
      _dataProvider.setAt(i, first);
      break;
    }
  if (_listView) {
    _listView->RefreshListViewWithData(_dataProvider, true, true);
    // The locked area is tied to the first row, so the list must not move under it.
    _listView->SetListScrollable(false);
  }
  _guideMC = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(GUIDE_ART));
  if (!_guideMC) {
    CToolLog::o()->error("CardUpgradeViewAlt: no guide art cardupgrade; the upgrade tutorial cannot run");
    // _tutorialActive isn't set yet and _restoreAfterTutorial won't run, so scrolling is given
    // back here.
    if (_listView) _listView->SetListScrollable(true);
    return;
  }
  // From here on a disposal or an abandoned step has something to undo, and the steps themselves
  // run only while this flag is set.
  _tutorialActive = true;
  // The art is shared and may still hang under another parent, so it is taken from there first.
  if (auto parent = _guideMC->parent()) parent->removeChild(_guideMC);
  addChild(_guideMC);
  _guideMC->setVisible(true);
  // The picture is shared with the deck overview's guide, which lets presses through it; here a press
  // on it is the step's answer, so it takes presses again.
  _guideMC->setMouseEnabled(true);
  _guideMC->setMouseChildren(true);
  _guideMC->gotoAndStop(3);
  _onGuideDown = rt::EventListener([this](rt::Event& e) { _onGuideMCMouseDown(e); });
  for (const char* name : {"filterButton", "sortButton", "allButton", "lazyBtn"})
    if (auto b = _movieClip1->getChild<fl::DisplayObject>(name)) b->setFilters(CImageUtils::GetBrigtnessFilter(GUIDE_BRIGHTNESS));
  if (auto close = _movieClip1->getChild<fl::DisplayObject>("closeButton")) close->setVisible(false);

  std::weak_ptr<CardUpgradeViewAlt> me = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  // Adapts the lock's plain callback to the series, which expects a list of results; an empty list
  // is passed.
  auto lock = [](const std::shared_ptr<fl::DisplayObject>& target, CToolAsync::Done done) {
    GuideManager::inst()->autoLock(target, 0, "", 0, 0, 0, 0, [done] { done({}); });
  };
  // Each step runs only while the tutorial it belongs to is still on.
  auto live = [me]() -> std::shared_ptr<CardUpgradeViewAlt> {
    auto self = me.lock();
    return self && self->_tutorialActive ? self : nullptr;
  };
  std::vector<CToolAsync::Task> steps = {
      [live, lock](CToolAsync::Done done) {
        auto self = live();
        if (!self) return;
        // The lock is set before swallowing begins: stopImmediatePropagation holds back listeners
        // added later, so the other order would hide the press from the lock.
        lock(self->_guideMC, done);
        self->_swallowGuidePresses(true);
      },
      [live, lock](CToolAsync::Done done) {
        auto self = live();
        if (!self) return;
        self->_swallowGuidePresses(false);
        self->_guideMC->gotoAndStop(4);
        auto cell = self->_listView ? std::dynamic_pointer_cast<CardItemRendererStarling>(
                                          self->_listView->GetItemRendererAtIndex(0))
                                    : nullptr;
        if (!cell) {
          self->_abandonTutorial("the list shows no first row to point at");
          return;
        }
        // A target for the lock only: the press goes on to the row beneath, which selects the card.
        self->_guideClickLayer = cell->GetClickLayer();
        self->addChild(self->_guideClickLayer);
        lock(self->_guideClickLayer, done);
      },
      [live, lock](CToolAsync::Done done) {
        auto self = live();
        if (!self) return;
        UmengameManager::Event("EVENT_C1_CARDTUTORIAL3");
        self->_swallowGuidePresses(true);
        self->_guideMC->gotoAndStop(5);
        auto upgrade = self->_movieClip1->getChild<fl::DisplayObject>("upgradeButton");
        if (!upgrade) {
          self->_abandonTutorial("the screen has no upgrade button");
          return;
        }
        lock(upgrade, done);
      },
      [live](CToolAsync::Done done) {
        auto self = live();
        if (!self) return;
        // done is parked here and called by _onUpgradeAnimationEnd once the upgrade has gone
        // through. While it waits, a refused or declined upgrade ends the tutorial through
        // _upgradeStopped.
        self->_guideCB = [done] { done({}); };
        // The player may first have to answer the warning box, so the lock is lifted during the
        // wait.
        GuideManager::inst()->unlock();
      },
      [live, lock](CToolAsync::Done done) {
        auto self = live();
        if (!self) return;
        UmengameManager::Event("EVENT_C1_CARDTUTORIAL4");
        // The guide moves on as soon as the upgrade is done, and once more when the series ends,
        // so leaving during the closing steps keeps the first advance.
        GuideService::inst()->nextGuide(GUIDE);
        self->_guideMC->setVisible(false);
        std::weak_ptr<CardUpgradeViewAlt> weak = self;
        RewardBoxMsg::popWithData(text("CARD_UPGRADE_MSG_LEVEL_MAX"), [weak, lock, done] {
          auto view = weak.lock();
          if (!view || !view->_tutorialActive) return;
          view->_guideMC->setVisible(true);
          view->_guideMC->gotoAndStop(7);
          // The lock hears the press on the art before the art swallows it.
          view->_swallowGuidePresses(false);
          lock(view->_guideMC, done);
          view->_swallowGuidePresses(true);
        });
      },
  };
  CToolAsync::series(steps, [live](const CToolAsync::Args&) {
    auto self = live();
    if (!self) return;
    GuideService::inst()->nextGuide(GUIDE);
    // This clears _tutorialActive, after which live() gives nothing; the reward callback below
    // therefore holds its own weak pointer.
    self->_restoreAfterTutorial();
    std::weak_ptr<CardUpgradeViewAlt> weak = self;
    RewardBoxCard::popWithData("完成卡牌升级引导，奖励：", GUIDE_CARD_ID, [weak] {
      // Sent even if the view has gone in the meantime, while closing needs the view.
      CEventBus::sharedBus()->dispatchEventWith(CLOSE_PANEL_EVENT);
      if (auto view = weak.lock()) view->_onCloseButtonClicked();
    });
  });
}

// Undoes what _startTutorial changed: the swallowed presses, the dimmed buttons, the hidden close
// button, the lock, the guide art and the fixed list. It serves the normal end, an abandoned
// tutorial and onDispose, so each part is tested before it is touched.
void CardUpgradeViewAlt::_restoreAfterTutorial() {
  _tutorialActive = false;
  _swallowGuidePresses(false);
  if (_movieClip1) {
    for (const char* name : {"filterButton", "sortButton", "allButton", "lazyBtn"})
      if (auto b = _movieClip1->getChild<fl::DisplayObject>(name)) b->setFilters({});
    if (auto close = _movieClip1->getChild<fl::DisplayObject>("closeButton")) close->setVisible(true);
  }
  GuideManager::inst()->unlock();
  if (_guideMC && _guideMC->parent()) _guideMC->parent()->removeChild(_guideMC);
  if (_guideClickLayer && _guideClickLayer->parent()) _guideClickLayer->parent()->removeChild(_guideClickLayer);
  _guideClickLayer.reset();
  if (_listView) _listView->SetListScrollable(true);
}

// Ends a tutorial that can't go on. The parked callback is dropped first, so no later upgrade
// resumes the chain.
void CardUpgradeViewAlt::_abandonTutorial(const std::string& why) {
  CToolLog::o()->warn("CardUpgradeViewAlt: the upgrade tutorial ends here (" + why + "); it runs again next time");
  _guideCB = nullptr;
  _restoreAfterTutorial();
  // _onUpgradeAnimationEnd chooses between guide and messages by this pointer, so clearing it
  // brings the normal messages back. It comes last because _restoreAfterTutorial still needs the
  // clip to remove it.
  _guideMC.reset();
}

// Does nothing unless the tutorial is waiting for the upgrade, so ordinary refusals can call it
// freely.
void CardUpgradeViewAlt::_upgradeStopped(const char* why) {
  if (_tutorialActive && _guideCB) _abandonTutorial(why);
}
