/*
 * Runs the screen on which one candidate card is chosen to be consumed so that the target card
 * awakens. The constructor splits the card data into target and candidates, and _initView turns
 * the candidates into list entries whose callback leads to _onSelect, which sets the cost, the
 * selected ids and the preview. The awaken button sends the request; a good reply removes the
 * consumed entry, plays the animation and ends in a message whose callback leaves the screen.
 * These steps share the selected ids and the cost, where 0 stands for no selection, so they must
 * stay set until the animation has ended.
 */
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "assets/AssetGroupManager.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/OpenScrollSelector.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rewards/CardFaces.h"
#include "rewards/RewardBox.h"
#include "rt/Error.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "upgrade/CardAwakenAnimationView.h"
#include "upgrade/CardUpgradeScreens.h"
#include "upgrade/CardUpgradeViewStarling.h"
#include "upgrade/WorkshopScreenParts.h"

namespace {
namespace awaken {

using workshop::setField;
using workshop::sortEntries;

// Reads one field from records of different shapes. An open object is asked by key; a UserCardData
// answers the three id and type keys through its getters, and its other keys go through the
// general get, as do records of other kinds.
rt::Value field(const rt::Value& record, std::string_view key) {
  if (auto open = record.as<rt::DynamicObject>()) return open->get(key);
  if (auto card = record.as<UserCardData>()) {
    if (key == "cardId") return card->cardId();
    if (key == "cardOrderId") return card->cardOrderId();
    if (key == "cardType") return card->cardType();
  }
  return record.get(key);
}

// A uint of a number or numeric text; anything else 0.
uint32_t uintOf(const rt::Value& v) {
  // Fractions are cut off and negative or non-numeric input gives 0: 12.9 becomes 12, while -3 and
  // "abc" become 0. Callers rely on 0 as the value for no card.
  const double n = v.toNumber();
  return std::isfinite(n) && n > 0 ? static_cast<uint32_t>(std::trunc(n)) : 0;
}

std::string text(const char* key) { return CToolLanguage::o()->getLanguageString(key); }

// A Card of the id; a missing one is logged and stays empty.
std::shared_ptr<Card> cardOf(int64_t cardId) {
  // The result is never null, so callers can read fields or pass it on without a check even when
  // the id is unknown. A negative id is turned away before the tables are asked.
  auto card = std::make_shared<Card>();
  if (cardId < 0 || !card->initWithCardid(static_cast<int32_t>(cardId)))
    CToolLog::o()->warn("CardAwakenViewAlt: no card " + std::to_string(cardId) + " in the tables");
  return card;
}

using Codes = CSelectListItemTypeConsts;

// One row of the sort menu. The type goes out with the menu entry and comes back in
// _onSortListChanged, where it finds the row again; key names the label text, field is the first
// sort key and option holds its sort flags.
struct SortOption {
  int32_t type;
  const char* key;
  const char* field;
  int option;
};

// The sort menu in its order; both keys compare as text.
constexpr SortOption kSorts[] = {
    {Codes::SSLIST_SORT_LEVEL_HL, "SSLIST_SORT_LEVEL_HL", "level", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEVEL_LH, "SSLIST_SORT_LEVEL_LH", "level", 0},
    {Codes::SSLIST_SORT_RARITY_HL, "SSLIST_SORT_RARITY_HL", "rarity", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_RARITY_LH, "SSLIST_SORT_RARITY_LH", "rarity", 0},
    {Codes::SSLIST_SORT_LEADERSHIP_HL, "SSLIST_SORT_LEADERSHIP_HL", "leadership", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEADERSHIP_LH, "SSLIST_SORT_LEADERSHIP_LH", "leadership", 0},
    {Codes::SSLIST_SORT_POWER_HL, "SSLIST_SORT_POWER_HL", "power", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_POWER_LH, "SSLIST_SORT_POWER_LH", "power", 0},
};

}  // namespace awaken
}  // namespace

CardAwakenViewAlt::CardAwakenViewAlt(rt::Value cardData, std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardAwakenViewAlt"), _cardData(std::move(cardData)), _listView(std::move(listView)) {
  // Without a target the view still exists, but _target stays null, which _refreshCardPreview and
  // _initView check for. A missing or non-array candidate list is no error and leaves the list
  // without entries from it.
  if (!_cardData.isArray() || _cardData.size() < 1 || _cardData[0].isNullish()) {
    CToolLog::o()->error("CardAwakenViewAlt: built without a target card");
    return;
  }
  _target = _cardData[0];
  if (_cardData.size() > 1 && _cardData[1].isArray()) _otherCardsData = _cardData[1];
}

// Makes a list entry from the table card of the candidate's id and adds what belongs to the owned
// copy: its experience and its order id. The order id tells two copies of the same card apart, so
// selection and removal compare it and not the card id.
rt::Value CardAwakenViewAlt::_makeEntry(const rt::Value& candidate) {
  auto card = awaken::cardOf(awaken::uintOf(awaken::field(candidate, "cardId")));
  card->set("exp", awaken::field(candidate, "exp"));
  card->set("cardorderid", awaken::field(candidate, "cardOrderId"));
  card->set("isSelected", false);
  // The entry is kept in _dataProvider, which this view owns; a strong pointer in its callback
  // would close a cycle and keep the view alive.
  std::weak_ptr<CardAwakenViewAlt> weak = std::static_pointer_cast<CardAwakenViewAlt>(shared_from_this());
  card->set("onSelect", rt::Value::function([weak](const rt::ValueList& args) {
              if (auto self = weak.lock())
                self->_onSelect(!args.empty() && args[0].truthy(), args.size() > 1 ? args[1] : rt::Value(nullptr));
              return rt::Value();
            }));
  return rt::Value(card);
}

void CardAwakenViewAlt::_onSelect(bool selected, const rt::Value& cardData) {
  if (cardData.isNullish()) return;
  const double chosen = awaken::field(cardData, "cardorderid").toNumber();
  // Each entry's mark is written anew, which keeps the selection to one order id. With entries 11
  // and 12, selecting 12 marks 12 and clears 11; deselecting 12 clears both.
  for (const auto& entry : _dataProvider.items())
    awaken::setField(entry, "isSelected", awaken::field(entry, "cardorderid").toNumber() == chosen && selected);
  // The last argument is false only here, where the entries and their order stay as they are and
  // just the marks change; the calls after a sort, a removal or the first fill pass true.
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, false);
  if (selected) {
    const uint32_t cardId = awaken::uintOf(awaken::field(cardData, "cardid"));
    // The price is looked up by the card to be consumed, not by the target, so it changes with the
    // selection.
    _coinCost = CardDataManager::getAwakenCoinCost(cardId);
    _selectedCardOrderId = awaken::uintOf(awaken::field(cardData, "cardorderid"));
    _selectedCardId = cardId;
  } else {
    _coinCost = _selectedCardOrderId = _selectedCardId = 0;
  }
  _refreshCoinText();
  _refreshCardPreview(selected);
}

void CardAwakenViewAlt::_refreshCoinText() {
  if (!_coinField) return;
  _coinField->setText(std::to_string(_coinCost));
  _coinField->setAutoSize("center");
}

// Shows the awakened form when asked for and known, otherwise the target's own card. The card
// shown is also kept in _previewCardInfo, which a click on the big card opens.
void CardAwakenViewAlt::_refreshCardPreview(bool awaken) {
  if (_target.isNullish()) return;
  const int64_t ownId = awaken::uintOf(awaken::field(_target, "cardId"));
  if (awaken && _awakenCardId < 0)
    CToolLog::o()->warn("CardAwakenViewAlt: card " + std::to_string(ownId) +
                        " has no awakened form; the preview keeps its own face");
  _previewCardInfo = awaken::cardOf(awaken && _awakenCardId >= 0 ? _awakenCardId : ownId);
  if (_cardView) _cardView->refreshWithData(_previewCardInfo);
}

void CardAwakenViewAlt::_onAwakenButtonClicked() {
  const rt::Value user = CEngine::getData("CDataUserInfo");
  // Coins are checked before the selection. With nothing selected the cost is 0, so an ordinary
  // balance passes here and the next check reports the missing card. With 500 coins and a cost of
  // 800 the flow stops here.
  if (awaken::field(user, "coin").toNumber() < static_cast<double>(_coinCost)) {
    NoMoneyDialog::popNoCoinDialog();
    return;
  }
  if (_selectedCardOrderId == 0) {
    MessageBox::popWithData(awaken::text("CARD_UPGRADE_ERR_CARD"));
    return;
  }
  // The selection had switched the preview to the awakened form; the target's own face returns
  // while the request runs, and _onAwakenAnimationEnd brings the awakened form back.
  _refreshCardPreview(false);
  // This mode outlasts the request: it is switched off by the error branch of the reply, by
  // _onAwakenAnimationEnd, or by the reply handler below when the view is gone. A new early return
  // on this path must switch it off too.
  RewardBox::SetDoNotDisturbMode(true);
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CardAwakenViewAlt> weak = std::static_pointer_cast<CardAwakenViewAlt>(shared_from_this());
  CRemoteCall::o()->request(
      AWAKEN_ROUTE,
      rt::Value::object({{"cardOid", awaken::field(_target, "cardOrderId")}, {"costCardOid", _selectedCardOrderId}}),
      CRemoteCall::Action([weak](const rt::Value& reply) {
        if (auto self = weak.lock()) {
          self->_onAwakenReply(reply);
          return;
        }
        // The view is gone, but the loading module and the mode are global, so they still have to
        // be ended here.
        CEngine::exitModule("CModuleNetworkLoading");
        RewardBox::SetDoNotDisturbMode(false);
      }));
}

void CardAwakenViewAlt::_onAwakenReply(const rt::Value& reply) {
  CEngine::exitModule("CModuleNetworkLoading");
  // On a failed reply the selection, the cost and the list are left as they were, so the button
  // can be pressed again with the same card.
  if (!reply.isObject() || reply.has("errcode")) {
    MessageBox::popWithData(awaken::text("CARD_UPGRADE_ERR"));
    RewardBox::SetDoNotDisturbMode(false);
    return;
  }
  rt::Value kept = rt::Value::array();
  int index = 0;
  bool removed = false;
  for (const auto& entry : _dataProvider.items()) {
    if (!removed && awaken::uintOf(awaken::field(entry, "cardorderid")) == _selectedCardOrderId) {
      removed = true;
      // The list scrolls to the entry before the removed one. From order ids 11, 12, 13, removing
      // 13 leaves two kept entries and gives index 1, the entry 12; removing 11 or 12 gives 0. If
      // nothing matches, the list stays whole and the index is 0.
      index = kept.empty() ? 0 : static_cast<int>(kept.size()) - 1;
      continue;
    }
    kept.push(entry);
  }
  _dataProvider = kept;
  _scrollIndex = index;
  if (_nocardMC) _nocardMC->setVisible(_dataProvider.empty());
  if (_listView) {
    _listView->ScrollToDisplayIndex(index);
    _listView->RefreshListViewWithData(_dataProvider, true, true);
  }
  std::weak_ptr<CardAwakenViewAlt> weak = std::static_pointer_cast<CardAwakenViewAlt>(shared_from_this());
  _playAwakenAnimation([weak] {
    if (auto self = weak.lock()) self->_onAwakenAnimationEnd();
  });
}

void CardAwakenViewAlt::_playAwakenAnimation(std::function<void()> onEnd) {
  auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  if (!scene || !scene->starlingScene) {
    // The end step is called even without an animation, since it clears the selection, shows the
    // message and switches the do-not-disturb mode off.
    CToolLog::o()->warn("CardAwakenViewAlt: no combined scene running; the result is shown without its animation");
    if (onEnd) onEnd();
    return;
  }
  auto animation = std::make_shared<CardAwakenAnimationView>();
  scene->starlingScene->aboveLayer()->addChild(animation);
  // The consumed card's id is read here, which is why _onAwakenReply does not clear the selection
  // before starting the animation.
  animation->PlayAnimation(awaken::uintOf(awaken::field(_target, "cardId")), _selectedCardId, std::move(onEnd));
}

void CardAwakenViewAlt::_onAwakenAnimationEnd() {
  _coinCost = _selectedCardOrderId = _selectedCardId = 0;
  _refreshCoinText();
  _refreshCardPreview(true);
  std::string message = awaken::text("COMMON_CONGRATULATION") + "\n" + awaken::text("CARD_UPGRADE_MSG_AWAKEN");
  const std::string name = CToolLanguage::o()->getLanguageString(
      "CARD_NAME_" + rt::Value(awaken::field(_target, "cardType").toNumber()).toString());
  // Only the first "{0}" of the joined text is replaced, and the 3 is the length of that mark. A
  // text without the mark is shown unchanged.
  if (const auto at = message.find("{0}"); at != std::string::npos) message.replace(at, 3, name);
  std::weak_ptr<CardAwakenViewAlt> weak = std::static_pointer_cast<CardAwakenViewAlt>(shared_from_this());
  // Leaving waits for the message box; its callback takes the same way out as the close button.
  MessageBox::popWithData(message, [weak] {
    if (auto self = weak.lock()) self->_onCloseButtonClicked();
  });
  RewardBox::SetDoNotDisturbMode(false);
}

void CardAwakenViewAlt::_onCloseButtonClicked() { workshop::reloadCardsAndLeave("CardAwakenViewAlt"); }

void CardAwakenViewAlt::_onCardMCClicked() {
  if (_previewCardInfo) CEngine::enterModule("CModuleCardShow", rt::Value(_previewCardInfo));
}

void CardAwakenViewAlt::_onSortBtnClick() {
  openScrollSelector(_sortContentArray, std::static_pointer_cast<CardAwakenViewAlt>(shared_from_this()), &CardAwakenViewAlt::_onSortListChanged);
}

void CardAwakenViewAlt::_onSortListChanged(const rt::Value& data) {
  if (!data.isObject()) return;
  const double type = data.get("type").toNumber();
  const awaken::SortOption* chosen = nullptr;
  for (const auto& o : awaken::kSorts)
    if (o.type == type) chosen = &o;
  // A type that matches no row leaves the list and its scroll position untouched.
  if (!chosen) {
    CToolLog::o()->warn("CardAwakenViewAlt: no sort of type " + data.get("type").toString());
    return;
  }
  // The chosen field sorts first and the card type settles ties, with option 0. Picking
  // SSLIST_SORT_RARITY_HL, for example, sorts on "rarity" with DESCENDING and then on "cardtype".
  _dataProvider = awaken::sortEntries(_dataProvider, rt::Value::array({chosen->field, "cardtype"}),
                                      rt::Value::array({chosen->option, 0}));
  if (_listView) {
    _listView->ScrollToDisplayIndex(0);
    _listView->RefreshListViewWithData(_dataProvider, true, true);
  }
}

void CardAwakenViewAlt::_onRuleButtonClick() {
  if (_ruleContent) _ruleContent->setVisible(true);
}

void CardAwakenViewAlt::_onRuleOKButtonClick() {
  if (_ruleContent) _ruleContent->setVisible(false);
}

// Keeps a press on the rule panel from reaching the listeners of its parents. The OK button
// listens for the click, which is a separate event.
void CardAwakenViewAlt::_onRuleOKButtonMouseDown(rt::Event& e) { e.stopImmediatePropagation(); }

// Adds a listener and records it, so that onDispose can remove the same one again. A null object
// is skipped, which lets callers pass the result of a failed lookup. The listener is added first
// because the record then takes it by move.
void CardAwakenViewAlt::_listen(const std::shared_ptr<fl::InteractiveObject>& o, const char* type,
                                rt::EventListener l) {
  if (!o) return;
  o->addEventListener(type, l);
  _listeners.emplace_back(o, type, std::move(l));
}

void CardAwakenViewAlt::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Builds the screen once the view is owned by a shared_ptr; the entries and the account listener
// need shared_from_this, which would fail in the constructor.
void CardAwakenViewAlt::_initView() {
  auto part = [](const char* name) {
    auto cls = CClass::getClassDirect(name, FLASH_LIBRARY);
    auto mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (!mc) {
      CToolLog::o()->error(std::string("CardAwakenViewAlt: ") + name + " of " + FLASH_LIBRARY +
                           " is missing; an empty clip stands in");
      mc = std::make_shared<fl::MovieClip>();
    }
    return mc;
  };
  auto child = [](const std::shared_ptr<fl::MovieClip>& mc, const char* name) {
    auto o = mc->getChild<fl::InteractiveObject>(name);
    if (!o) CToolLog::o()->error(std::string("CardAwakenViewAlt: the art has no ") + name);
    return o;
  };
  // These handlers hold a bare this, so they have to go through _listen: the removal in onDispose
  // is what stops them from outliving the view.
  auto click = [this](void (CardAwakenViewAlt::*h)()) {
    return rt::EventListener([this, h](rt::Event&) { (this->*h)(); });
  };
  // 1. Buttons and the rule panel.
  _movieClip1 = part(PART3);
  addChild(_movieClip1);
  _listen(child(_movieClip1, "closeButton"), fl::MouseEvent::CLICK, click(&CardAwakenViewAlt::_onCloseButtonClicked));
  _listen(child(_movieClip1, "awakenButton"), fl::MouseEvent::CLICK,
          click(&CardAwakenViewAlt::_onAwakenButtonClicked));
  _listen(child(_movieClip1, "ruleBtn"), fl::MouseEvent::CLICK, click(&CardAwakenViewAlt::_onRuleButtonClick));
  _ruleContent = _movieClip1->getChild<fl::MovieClip>("ruleContent");
  if (!_ruleContent) {
    CToolLog::o()->error("CardAwakenViewAlt: the art has no ruleContent");
    // The empty clip lets the steps below and the rule button work on _ruleContent without a null
    // check.
    _ruleContent = std::make_shared<fl::MovieClip>();
  }
  _listen(_ruleContent, fl::MouseEvent::MOUSE_DOWN,
          rt::EventListener([this](rt::Event& e) { _onRuleOKButtonMouseDown(e); }));
  _listen(child(_ruleContent, "okBtn"), fl::MouseEvent::CLICK, click(&CardAwakenViewAlt::_onRuleOKButtonClick));
  _ruleContent->setVisible(false);

  // 2. The big card.
  _movieClip2 = part(PART4);
  addChild(_movieClip2);
  _cardMC = _movieClip2->getChild<fl::MovieClip>("cardPos");
  if (!_cardMC) {
    CToolLog::o()->error("CardAwakenViewAlt: the art has no cardPos");
    _cardMC = std::make_shared<fl::MovieClip>();
    _movieClip2->addChild(_cardMC);
  }
  _cardView = CardFaces::newCardView();
  _cardView->setScaleX(CARD_SCALE);
  _cardView->setScaleY(CARD_SCALE);
  _cardMC->addChild(_cardView);
  _listen(_cardMC, fl::MouseEvent::CLICK, click(&CardAwakenViewAlt::_onCardMCClicked));

  // Looks in the first clip and then in the second, so the art may hold the field in either. If
  // both lack it, the new field is not added to the screen: text set on it is simply not seen.
  auto textField = [](const std::shared_ptr<fl::MovieClip>& a, const std::shared_ptr<fl::MovieClip>& b,
                      const char* name) {
    auto t = a->getChild<fl::TextField>(name);
    if (!t) t = b->getChild<fl::TextField>(name);
    if (!t) {
      CToolLog::o()->error(std::string("CardAwakenViewAlt: the art has no ") + name);
      t = std::make_shared<fl::TextField>();
    }
    CFontUtils::setEmbeddedFonts(t);
    return t;
  };
  // 3. The awakened form's skill.
  const uint32_t ownId = awaken::uintOf(awaken::field(_target, "cardId"));
  // -1 marks a missing target or form. It has to be set before a selection can ask for the
  // awakened preview.
  _awakenCardId = _target.isNullish() ? -1 : CardDataManager::getAwakendCardId(ownId);
  auto skill = textField(_movieClip2, _movieClip1, "awakenSkill");
  if (_awakenCardId >= 0) {
    skill->setText(CardDataManager::getCardSkillText(awaken::cardOf(_awakenCardId)).get("short").toString());
  } else {
    CToolLog::o()->warn("CardAwakenViewAlt: card " + std::to_string(ownId) +
                        " has no awakened form; no skill is shown");
    skill->setText("");
  }
  // 4. The target's own face.
  _refreshCardPreview(false);

  // 5. Coins.
  _userCoinTF = textField(_movieClip1, _movieClip2, "userCoin");
  _userCoinTF->setText(
      CToolNumberChange::numberToString(awaken::field(CEngine::getData("CDataUserInfo"), "coin"), 10000000));
  std::weak_ptr<CardAwakenViewAlt> weak = std::static_pointer_cast<CardAwakenViewAlt>(shared_from_this());
  // The listener is kept in a member because removal needs the same object that was added.
  _onAccount = gpu::EventListener::bindWeak(weak, &CardAwakenViewAlt::_onRemoteDataChanged);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  // "coin" shows the price of the selection, while "userCoin" above shows the player's balance.
  _coinField = textField(_movieClip1, _movieClip2, "coin");
  _coinCost = 0;
  _refreshCoinText();

  // 6. Sorting.
  _listen(child(_movieClip1, "sortButton"), fl::MouseEvent::CLICK, click(&CardAwakenViewAlt::_onSortBtnClick));
  _sortContentArray = rt::Value::array();
  // The menu marks SSLIST_SORT_LEVEL_LH as chosen because the entries below start out in that
  // order; change the two together.
  for (const auto& o : awaken::kSorts)
    _sortContentArray.push(rt::Value::object({{"type", o.type},
                                              {"text", awaken::text(o.key)},
                                              {"isSelected", o.type == awaken::Codes::SSLIST_SORT_LEVEL_LH}}));

  // 7-8. The entries, sorted on level then card type as text.
  _dataProvider = rt::Value::array();
  for (const auto& c : _otherCardsData.items()) _dataProvider.push(_makeEntry(c));
  _dataProvider = awaken::sortEntries(_dataProvider, rt::Value::array({"level", "cardtype"}), rt::Value::array({0, 0}));
  if (_listView) {
    _listView->SetPart2Visible(false);
    _listView->RefreshListViewWithData(_dataProvider, true, true);
  }
  // 9. The empty-list note.
  if (auto mc = _movieClip1->getChild<fl::MovieClip>("nocardMC")) _nocardMC = mc;
  if (!_nocardMC) CToolLog::o()->error("CardAwakenViewAlt: the art has no nocardMC");
  if (_nocardMC) _nocardMC->setVisible(_dataProvider.empty());
  // 10. The rule panel above everything.
  addChild(_ruleContent);
}

void CardAwakenViewAlt::_onRemoteDataChanged(gpu::Event& e) {
  // Only the balance follows the account event; the price depends on the selection alone.
  if (_userCoinTF) _userCoinTF->setText(CToolNumberChange::numberToString(awaken::field(e.data(), "coin"), 10000000));
}

void CardAwakenViewAlt::onDispose() {
  // _onAccount is still empty when the view is disposed before it was initialized, hence the
  // check.
  if (_onAccount) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  AssetGroupManager::o()->disposeAssetsByGroup(CSoundManager::ASSET_GROUP_CARDAWAKEN);
  for (auto& [o, type, l] : _listeners) o->removeEventListener(type, l);
  _listeners.clear();
  VFlashLayer::onDispose();
}
