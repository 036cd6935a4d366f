#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolString.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "rewards/RewardBox.h"
#include "rt/Error.h"
#include "fl/TextField.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "upgrade/CardUpgradeScreens.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

// A key of a plain object or of an open record (a list entry is a Card).
rt::Value field(const rt::Value& record, std::string_view key) {
  if (auto open = record.as<rt::DynamicObject>()) return open->get(key);
  return record.get(key);
}

void setField(const rt::Value& record, std::string_view key, const rt::Value& value) {
  if (auto open = record.as<rt::DynamicObject>())
    open->set(key, value);
  else
    record.set(key, value);
}

// A table cell read by its leading integer ("150" and 150 alike; anything else 0).
int64_t cellInt(const rt::Value& v) {
  if (v.isNumber()) return std::isfinite(v.asNumber()) ? static_cast<int64_t>(std::trunc(v.asNumber())) : 0;
  const double n = rt::parseInt(v.toString(), 10);
  return std::isfinite(n) ? static_cast<int64_t>(n) : 0;
}

int64_t levelColumn(const rt::Value& levelRow, int64_t level) {
  return levelRow.isNullish() ? 0 : cellInt(levelRow.get("level" + std::to_string(level)));
}

// The level-up row of the card's rarity; null (logged by the tables) for an unknown card or rarity.
rt::Value levelRowOf(uint32_t cardId) {
  if (CardDataManager::getCardBaseInfoByCardID(cardId).isNullish()) return nullptr;
  return CardDataManager::getSingleCardLevelInfo(cardId);
}

std::string orderKey(const rt::Value& orderId) {
  return rt::Value(orderId.toNumber()).toString();
}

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
  cardId = field(next, "cardid").toUint();
  return true;
}

// The entries sorted on their fields (a list entry keeps its fields in the open part of its Card).
rt::Value sortEntries(const rt::Value& entries, const rt::Value& names, const rt::Value& options) {
  rt::Value fields = rt::Value::array();
  std::map<const void*, rt::Value> byFields;
  for (const auto& e : entries.items()) {
    rt::Value f = e;
    if (auto open = e.as<rt::DynamicObject>()) f = open->dynamicValues();
    byFields[f.identity()] = e;
    fields.push(f);
  }
  rt::Value out = rt::Value::array();
  const rt::Value sorted = CToolArray::sortOn(fields, names, options);
  for (const auto& f : sorted.items()) out.push(byFields[f.identity()]);
  return out;
}

}  // namespace

CardUpgradeViewAlt::CardUpgradeViewAlt(rt::Value cardData, std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardUpgradeViewAlt"), _cardData(std::move(cardData)), _listView(std::move(listView)) {
  if (!_cardData.isArray() || _cardData.size() < 1 || _cardData[0].isNullish()) {
    CToolLog::o()->error("CardUpgradeViewAlt: built without a target card");
    return;
  }
  _nocardMC = std::make_shared<fl::MovieClip>();
  _target = _cardData[0];
  const rt::Value candidates = _cardData.size() > 1 ? _cardData[1] : rt::Value(nullptr);
  if (candidates.isArray())
    for (const auto& c : candidates.items()) _otherCardsData.set(orderKey(c.get("cardOrderId")), c);
  _orginCardInfo = cardOf(static_cast<uint32_t>(cellInt(field(_target, "cardId"))));
  _orginCardInfo->set("exp", field(_target, "exp"));
  const rt::Value levelRow = levelRowOf(field(_target, "cardId").toUint());
  _coinCoeff = levelRow.isNullish() ? 0 : levelRow.get("coincoeff").toNumber();
  if (std::isnan(_coinCoeff)) _coinCoeff = 0;
}

uint32_t CardUpgradeViewAlt::_expValueOf(const rt::Value& entry) {
  const rt::Value cardId = field(entry, "cardid");
  if (field(entry, "groupid").toNumber() == 0) {
    int64_t sum = 0;
    rt::Value rows = JsonManager::o()->getJson("xdata", false);
    if (rows.isArray())
      for (const auto& row : rows.items())
        if (row.isObject() && field(row, "id").toNumber() == cardId.toNumber()) sum += cellInt(field(row, "expAdd"));
    return static_cast<uint32_t>(std::max<int64_t>(0, sum));
  }
  const rt::Value levelRow = levelRowOf(cardId.toUint());
  const rt::Value base = CardDataManager::getCardBaseInfoByCardID(cardId.toUint());
  const int64_t level = base.isNullish() ? 1 : cellInt(base.get("level"));
  int64_t value = cellInt(field(entry, "exp"));
  for (int64_t i = 1; i < level; ++i) value += levelColumn(levelRow, i);
  if (!levelRow.isNullish()) value += cellInt(levelRow.get("gain"));
  return static_cast<uint32_t>(std::max<int64_t>(0, value));
}

rt::Value CardUpgradeViewAlt::_makeEntry(const rt::Value& candidate) {
  auto card = cardOf(field(candidate, "cardId").toUint());
  card->set("exp", field(candidate, "exp"));
  card->set("cardorderid", field(candidate, "cardOrderId"));
  card->set("isSelected", _selectedItems.has(orderKey(field(candidate, "cardOrderId"))));
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  card->set("onSelect", rt::Value::function([weak](const rt::ValueList& args) {
              if (auto self = weak.lock())
                self->_onSelect(!args.empty() && args[0].truthy(), args.size() > 1 ? args[1] : rt::Value(nullptr));
              return rt::Value();
            }));
  return rt::Value(card);
}

void CardUpgradeViewAlt::_select(const rt::Value& entry) {
  _selectedItems.set(orderKey(field(entry, "cardorderid")), field(entry, "cardid"));
  ++_selectCount;
  _expAdd += _expValueOf(entry);
}

void CardUpgradeViewAlt::_onSelect(bool selected, const rt::Value& cardData) {
  if (cardData.isNullish()) return;
  if (selected) {
    _selectedItems.set(orderKey(field(cardData, "cardorderid")), field(cardData, "cardid"));
    ++_selectCount;
    if (_listView) _listView->ScrollToNextItem();
  } else {
    _selectedItems.remove(orderKey(field(cardData, "cardorderid")));
    if (_selectCount > 0) --_selectCount;
  }
  _refreshSelectCardText();
  const uint32_t value = _expValueOf(cardData);
  if (selected)
    _expAdd += value;
  else
    _expAdd = value > _expAdd ? 0 : _expAdd - value;
  _refreshExpText(false);
  _refreshCoinCost();
  _refreshCoinText();
}

void CardUpgradeViewAlt::_onAllButtonClicked() {
  if (_dataProvider.size() == _selectCount) {
    _clearAllSelectedCards();
    return;
  }
  for (const auto& entry : _dataProvider.items()) {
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

void CardUpgradeViewAlt::_onLazyButtonClick() {
  _clearAllSelectedCards();
  rt::Value copy = rt::Value::array();
  for (const auto& e : _dataProvider.items()) {
    auto open = e.as<rt::DynamicObject>();
    copy.push(CToolClone::clone(open ? open->dynamicValues() : e));
  }
  const int num = CToolArray::NUMERIC, desc = CToolArray::NUMERIC | CToolArray::DESCENDING;
  copy = CToolArray::sortOn(copy, rt::Value::array({"rarity", "cardtype", "level", "exp", "cardorderid"}),
                            rt::Value::array({num, num, desc, desc, num}));
  std::string lastType;
  bool first = true;
  int picked = 0;
  for (const auto& e : copy.items()) {
    if (e.isNullish()) continue;
    if (_isExpFull()) break;
    const std::string type = e.get("cardtype").toString();
    if (first || type != lastType) {
      first = false;
      lastType = type;
      continue;
    }
    const std::string key = orderKey(e.get("cardorderid"));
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
  rt::Value names = rt::Value::array({"isSelected"});
  rt::Value options = rt::Value::array({CToolArray::DESCENDING});
  for (const auto& n : _prevSortKey[0].items()) names.push(n);
  for (const auto& o : _prevSortKey[1].items()) options.push(o);
  _dataProvider = sortEntries(_dataProvider, names, options);
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, true);
  _refreshSelectCardText();
  MessageBox::popWithData(
      CToolLanguage::o()->getLanguageString(picked > 0 ? "CARD_UPGRADE_LAZY_MSG2" : "CARD_UPGRADE_LAZY_MSG1"));
}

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
    level = level0 + 1;
    while (true) {
      if (!nextLevelId(cardId)) {
        --level;
        exp = need;
        break;
      }
      if (cap < static_cast<double>(level + 1)) {
        exp = need;
        break;
      }
      _overUpgrade.push(rt::Value::object({{"needexp", static_cast<double>(need)}, {"cardid", cardId}}));
      exp -= need;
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
    exp = need = levelColumn(levelRowOf(cardId), cellInt(previewLevel) - 1);
  }
  _previewExp = static_cast<double>(exp);
  _previewNeed = static_cast<double>(need);
  _previewLevel = static_cast<int32_t>(level);
  if (_listView) {
    _listView->RefreshExpBarText(_previewExp, _previewNeed);
    _listView->RefreshExpBar(_previewExp / _previewNeed, trueUpdate, static_cast<unsigned>(_overUpgrade.size()));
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

bool CardUpgradeViewAlt::_isExpFull() const {
  if (!_orginCardInfo || _target.isNullish()) return true;
  if (_orginCardInfo->get("needexp").toNumber() == -1) return true;
  uint32_t cardId = field(_target, "cardId").toUint();
  const double cap = _orginCardInfo->get("cardmaxlevel").toNumber();
  int64_t total = cellInt(field(_target, "exp")) + _expAdd;
  int64_t need = cellInt(_orginCardInfo->get("needexp"));
  for (int64_t i = cellInt(field(_target, "level")) + 1; total >= need; ++i) {
    if (!nextLevelId(cardId)) return true;
    if (cap < static_cast<double>(i + 1)) return true;
    total -= need;
    need = levelColumn(levelRowOf(cardId), i);
  }
  return false;
}

void CardUpgradeViewAlt::_refreshCoinCost() {
  _coinCost = static_cast<uint32_t>(std::trunc(static_cast<double>(_expAdd) * _coinCoeff));
}

void CardUpgradeViewAlt::_refreshCoinText() {
  if (_coinField) _coinField->setText(std::to_string(_coinCost));
}

void CardUpgradeViewAlt::_refreshSelectCardText() {
  if (!_selectTxt) return;
  auto* language = CToolLanguage::o();
  _selectTxt->setText(std::to_string(_selectCount) +
                      (language->hasLanguageString("CARD_UNIT") ? language->getLanguageString("CARD_UNIT") : ""));
  _selectTxt->setAutoSize("left");
}

namespace {

std::string text(const char* key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

}  // namespace

void CardUpgradeViewAlt::_onUpgradeButtonClicked() {
  if (_orginCardInfo && _orginCardInfo->get("needexp").toNumber() == -1) {
    MessageBox::popWithData(text("CARD_UPGRADE_MSG_LEVEL_MAX"));
    return;
  }
  const rt::Value user = CEngine::getData("CDataUserInfo");
  if (field(user, "coin").toNumber() < static_cast<double>(_coinCost)) {
    NoMoneyDialog::popNoCoinDialog();
    return;
  }
  if (_selectCount == 0) {
    MessageBox::popWithData(text("CARD_UPGRADE_ERR_CARD"));
    return;
  }
  const char* warning = nullptr;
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
  std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
  QuestionBox::popWithData(text(warning) + text("CARD_UPGRADE_CONFIRM"), [weak] {
    if (auto self = weak.lock()) self->_doUpgrade();
  });
}

void CardUpgradeViewAlt::_doUpgrade() {
  if (_listView && _orginCardInfo) {
    const double exp = _orginCardInfo->get("exp").toNumber(), need = _orginCardInfo->get("needexp").toNumber();
    _listView->RefreshCardViewWithCardInfo(_orginCardInfo);
    _listView->RefreshExpBarText(exp, need);
    _listView->RefreshExpBar(exp / need, true, 0);
  }
  rt::Value ids = rt::Value::array();
  for (const auto& key : _selectedItems.keys()) ids.push(rt::Value(key).toNumber());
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
        CEngine::exitModule("CModuleNetworkLoading");
        RewardBox::SetDoNotDisturbMode(false);
      }));
}

void CardUpgradeViewAlt::_onUpgradeReply(const rt::Value& reply) {
  CEngine::exitModule("CModuleNetworkLoading");
  if (!reply.isObject() || reply.has("errcode")) {
    MessageBox::popWithData(text("CARD_UPGRADE_ERR"));
    RewardBox::SetDoNotDisturbMode(false);
    return;
  }
  rt::Value kept = rt::Value::array();
  int scroll = 0;
  for (const auto& entry : _dataProvider.items()) {
    if (!field(entry, "isSelected").truthy()) {
      kept.push(entry);
      continue;
    }
    _otherCardsData.remove(orderKey(field(entry, "cardorderid")));
    const int j = static_cast<int>(kept.size());
    scroll = j < 2 ? 0 : j - 2;
  }
  if (scroll == static_cast<int>(kept.size()) && scroll > 0) scroll -= 1;
  _dataProvider = kept;
  _scrollIndex = scroll;
  if (_nocardMC) _nocardMC->setVisible(kept.empty());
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

void CardUpgradeViewAlt::_playUpgradeAnimation(const rt::Value&, std::function<void()> onEnd) {
  if (onEnd) onEnd();
}

void CardUpgradeViewAlt::_onUpgradeAnimationEnd(const rt::Value& reply) {
  _coinCost = 0;
  _refreshCoinText();
  _selectCount = 0;
  _refreshSelectCardText();
  _expAdd = 0;
  const uint32_t newId = reply.get("cardIdNew").toUint();
  const double newLevel = reply.get("cardLevelNew").toNumber();
  auto card = cardOf(newId);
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
  const double maxLevel = _orginCardInfo ? _orginCardInfo->get("cardmaxlevel").toNumber() : 0;
  const double oldLevel = _orginCardInfo ? _orginCardInfo->get("level").toNumber() : 0;
  if (newLevel >= maxLevel) {
    std::weak_ptr<CardUpgradeViewAlt> weak = std::static_pointer_cast<CardUpgradeViewAlt>(shared_from_this());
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

void CardUpgradeViewAlt::_onCloseButtonClicked() {
  CEngine::enterModule("CModuleNetworkLoading");
  CRemoteCall::o()->request(CARDS_ROUTE, rt::Value::object(), CRemoteCall::Action([](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (reply.isObject() && !reply.has("errcode")) {
                                try {
                                  UserCardsParser parser;
                                  CEngine::setData("CDataCards", parser.initWithData(reply, true), true);
                                } catch (const rt::Error& e) {
                                  CToolLog::o()->error(std::string("CardUpgradeViewAlt: the card list is unreadable: ") +
                                                       e.what() + "; the stored list stays");
                                }
                              }
                              CEngine::exitModule("CModuleCardUpgraderStarling");
                            }));
}

void CardUpgradeViewAlt::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void CardUpgradeViewAlt::_initView() {
  auto cls = CClass::getClassDirect(PART1, FLASH_LIBRARY);
  _movieClip1 = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_movieClip1) {
    CToolLog::o()->error(std::string("CardUpgradeViewAlt: ") + PART1 + " of " + FLASH_LIBRARY +
                         " is missing; an empty clip stands in");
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
    _clickListeners.emplace_back(o, std::move(l));
  };
  listen("closeButton", rt::EventListener([this](rt::Event&) { _onCloseButtonClicked(); }));
  listen("upgradeButton", rt::EventListener([this](rt::Event&) { _onUpgradeButtonClicked(); }));
  listen("allButton", rt::EventListener([this](rt::Event&) { _onAllButtonClicked(); }));
  listen("lazyBtn", rt::EventListener([this](rt::Event&) { _onLazyButtonClick(); }));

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
  _onAccount = gpu::EventListener::bindWeak(weak, &CardUpgradeViewAlt::_onRemoteDataChanged);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);

  _coinField = textField("coin");
  _coinCost = 0;
  _refreshCoinText();

  // The first list: every candidate in the host's order.
  rt::Value provider = rt::Value::array();
  const rt::Value candidates = _cardData.isArray() && _cardData.size() > 1 ? _cardData[1] : rt::Value(nullptr);
  if (candidates.isArray())
    for (const auto& c : candidates.items()) provider.push(_makeEntry(c));
  _dataProvider = provider;
  if (_nocardMC) _nocardMC->setVisible(_dataProvider.empty());
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, true);
}

void CardUpgradeViewAlt::_onRemoteDataChanged(gpu::Event& e) {
  if (_userCoinTF)
    _userCoinTF->setText(CToolNumberChange::numberToString(field(e.data(), "coin"), 10000000));
}

void CardUpgradeViewAlt::onDispose() {
  if (_onAccount) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  VFlashLayer::onDispose();
}
