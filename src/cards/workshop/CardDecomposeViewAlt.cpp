/*
 * Shows the decomposable cards, lets the player filter them and trade a chosen one for fragments.
 * _initView wires the art and fills the first list; a tap then comes in through a row's onSelect
 * closure, _onSelect stores the row in _prevSelectedData, and the decompose button sends its order
 * id after a confirming question. _cardInfoArray holds the owned cards, while _dataProvider holds
 * the rows made from them for the current filters. A successful reply takes the card out of both
 * and raises _userFragment, which reaches the user data on closing.
 */
#include "workshop/CardDecomposeViewAlt.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "common/OpenScrollSelector.h"
#include "common/QuestionBox.h"
#include "data/CDataUserInfo.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "rewards/RewardBox.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "upgrade/CardFilterBar.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

using Codes = CSelectListItemTypeConsts;
constexpr const char* kDecomposeOverlay = "CModuleNetworkLoading";

std::string decomposeText(const char* key) { return CToolLanguage::o()->getLanguageString(key); }

// A key of a plain object or of an open record (a list row is a Card).
rt::Value decomposeField(const rt::Value& record, std::string_view key) {
  if (auto open = record.as<rt::DynamicObject>()) return open->get(key);
  return record.get(key);
}

void setDecomposeField(const rt::Value& record, std::string_view key, const rt::Value& value) {
  if (auto open = record.as<rt::DynamicObject>())
    open->set(key, value);
  else
    record.set(key, value);
}

// The owned card's fields, whether it came as a card record or as a plain object.
rt::Value ownedCardId(const rt::Value& owned) {
  if (auto c = owned.as<UserCardData>()) return c->cardId();
  return owned.has("cardId") ? owned.get("cardId") : owned.get("cardid");
}
rt::Value ownedOrderId(const rt::Value& owned) {
  if (auto c = owned.as<UserCardData>()) return c->cardOrderId();
  return owned.has("cardOrderId") ? owned.get("cardOrderId") : owned.get("cardorderid");
}
rt::Value ownedExp(const rt::Value& owned) {
  if (auto c = owned.as<UserCardData>()) return c->exp();
  return owned.get("exp");
}

// The runtime's leading-integer read of a value ("20" and 20 alike; anything else 0).
int64_t decomposeInt(const rt::Value& v) {
  // Numbers are truncated and text is read up to its first non-digit, so 20.7, "20" and "20abc"
  // give 20. NaN and infinity give 0, since casting them to an integer is undefined.
  const double n = v.isNumber() ? v.asNumber() : rt::parseInt(v.toString(), 10);
  return std::isfinite(n) ? static_cast<int64_t>(std::trunc(n)) : 0;
}

bool decomposeRaceMatches(const rt::Value& race, const rt::Value& card) {
  // A card can belong to two groups and passes if either fits. The loose comparison lets the
  // number 3 match the text "3".
  return rt::Value::looseEquals(race, decomposeField(card, "groupid")) ||
         rt::Value::looseEquals(race, decomposeField(card, "groupid2"));
}

// The rows sorted on their fields as text, the runtime's default field sort.
rt::Value sortDecomposeRows(const rt::Value& rows, const rt::Value& names) {
  // sortOn is given the rows' plain field objects, so each one is mapped by identity to its row to
  // find the way back. This needs the sort to return the same objects, not copies, and fields
  // keeps them alive so that no address is reused meanwhile. As text, level 10 comes before level
  // 9.
  rt::Value fields = rt::Value::array();
  std::map<const void*, rt::Value> byFields;
  for (const auto& row : rows.items()) {
    rt::Value f = row;
    if (auto open = row.as<rt::DynamicObject>()) f = open->dynamicValues();
    byFields[f.identity()] = row;
    fields.push(f);
  }
  rt::Value out = rt::Value::array();
  const rt::Value sorted = CToolArray::sortOn(fields, names);
  for (const auto& f : sorted.items()) out.push(byFields[f.identity()]);
  return out;
}

}  // namespace

CardDecomposeViewAlt::CardDecomposeViewAlt(std::shared_ptr<fl::MovieClip> movieClip1,
                                           std::shared_ptr<CardUpgradeViewStarling> listview, uint32_t userFragment,
                                           rt::Value cardInfoArray)
    : VFlashLayer("CardDecomposeViewStarling"),
      _movieClip1(std::move(movieClip1)),
      _userFragment(userFragment),
      _listview(std::move(listview)),
      _cardInfoArray(std::move(cardInfoArray)) {
  if (!_cardInfoArray.isArray()) _cardInfoArray = rt::Value::array();
}

void CardDecomposeViewAlt::onInitialize() {
  VFlashLayer::onInitialize();
  // Building waits until here because _initView calls shared_from_this, which cannot work inside
  // the constructor.
  _initView();
}

void CardDecomposeViewAlt::_listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type,
                                   rt::EventListener listener) {
  if (!target) return;
  target->addEventListener(type, listener);
  // Recorded with its target and type so onDispose can remove exactly this listener. An absent
  // child is skipped above, so callers can pass a getChild result untested.
  _listeners.push_back({target, type, std::move(listener)});
}

void CardDecomposeViewAlt::_initView() {
  std::weak_ptr<CardDecomposeViewAlt> weak = std::static_pointer_cast<CardDecomposeViewAlt>(shared_from_this());
  // Wraps a member function in a listener that holds the view weakly: the view keeps its listeners
  // in _listeners, so a strong pointer would tie it to itself.
  auto onClick = [weak](void (CardDecomposeViewAlt::*handler)()) {
    return rt::EventListener([weak, handler](rt::Event&) {
      if (auto self = weak.lock()) (self.get()->*handler)();
    });
  };
  // Keeps a press on a panel from travelling on to the layers that hold it.
  const rt::EventListener stop([](rt::Event& e) { e.stopPropagation(); });
  auto missing = [](const char* what) {
    CToolLog::o()->error(std::string("CardDecomposeViewAlt: the art has no ") + what);
  };
  auto create = [&](const char* symbol) -> std::shared_ptr<fl::MovieClip> {
    // A missing symbol is logged and replaced by an empty clip, so the lookups that follow need no
    // null test and the screen still opens with gaps.
    auto cls = CClass::getClassDirect(symbol, FLASH_LIBRARY);
    auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (clip) return clip;
    missing(symbol);
    return std::make_shared<fl::MovieClip>();
  };
  auto textOf = [&](const std::shared_ptr<fl::MovieClip>& clip, const char* name) {
    auto t = clip->getChild<fl::TextField>(name);
    if (!t) {
      missing(name);
      t = std::make_shared<fl::TextField>();
    }
    return t;
  };

  // 1. The first panel and its decompose button, grey while nothing is chosen.
  if (!_movieClip1) {
    missing("first panel");
    _movieClip1 = std::make_shared<fl::MovieClip>();
  }
  addChild(_movieClip1);
  _decomposeBtn = _movieClip1->getChild<fl::DisplayObject>("decomposeBtn");
  if (!_decomposeBtn) missing("decomposeBtn");
  _listen(_decomposeBtn, fl::MouseEvent::CLICK, onClick(&CardDecomposeViewAlt::_onDecomposeBtnClick));
  // Grey is a look, not a lock: the button still takes clicks, and _onDecomposeBtnClick turns them
  // away while nothing is chosen.
  if (_decomposeBtn) _decomposeBtn->setFilters(CImageUtils::GetGreyFilter(0));
  // 2. The rules panel.
  _ruleContent = _movieClip1->getChild<fl::MovieClip>("ruleContent");
  if (!_ruleContent) {
    missing("ruleContent");
    _ruleContent = std::make_shared<fl::MovieClip>();
  }
  _listen(_ruleContent->getChild<fl::DisplayObject>("okBtn"), fl::MouseEvent::CLICK,
          onClick(&CardDecomposeViewAlt::_onRuleOkBtnClick));
  _listen(_ruleContent, fl::MouseEvent::MOUSE_DOWN, stop);
  _ruleContent->setVisible(false);
  // 3. The balance and the close button.
  _userFragmentTF = textOf(_movieClip1, "fragment");
  _refreshUserFragmentTF();
  CFontUtils::setEmbeddedFonts(_userFragmentTF);
  _listen(_movieClip1->getChild<fl::DisplayObject>("closeBtn"), fl::MouseEvent::CLICK,
          onClick(&CardDecomposeViewAlt::_onCloseBtnClick));
  // 4. What each rarity yields; a later row of a rarity wins.
  _decomposeDict = rt::Value::object();
  // Keyed by rarity as text and filled before step 12, because _makeRow drops a card whose rarity
  // has no row here.
  const rt::Value rows = JsonManager::o()->getJson("decompose", true);
  if (rows.isArray())
    for (const auto& row : rows.items())
      if (row.isObject() && row.has("rarity")) _decomposeDict.set(row.get("rarity").toString(), row);
  if (_decomposeDict.empty()) CToolLog::o()->warn("CardDecomposeViewAlt: no \"decompose\" table; no card is listed");
  // 5. The second panel.
  _movieClip2 = create(PART2);
  addChild(_movieClip2);
  _getFragmentTF = textOf(_movieClip2, "fragment");
  _getFragmentTF->setText("× 0");
  CFontUtils::setEmbeddedFonts(_getFragmentTF);
  _listen(_movieClip2->getChild<fl::DisplayObject>("ruleBtn"), fl::MouseEvent::CLICK,
          onClick(&CardDecomposeViewAlt::_onRuleBtnClick));
  // Two children share the name "nocard": this one is the hint that no card is chosen, while
  // _nocardsMC from the first panel says the list is empty.
  _nocardView = _movieClip2->getChild<fl::MovieClip>("nocard");
  if (_nocardView) _nocardView->setVisible(true);
  // 6. The preview, hidden until a card is chosen.
  _cardView = CardFaces::newCardView();
  if (auto pos = _movieClip2->getChild<fl::MovieClip>("cardPos"))
    pos->addChild(_cardView);
  else {
    missing("cardPos");
    _movieClip2->addChild(_cardView);
  }
  _listen(_cardView, fl::MouseEvent::CLICK, onClick(&CardDecomposeViewAlt::_onCardViewClick));
  _cardView->setVisible(false);
  _cardView->setScaleX(0.62);
  _cardView->setScaleY(0.62);
  // 7. The empty-list panel with its way to the shop.
  _nocardsMC = _movieClip1->getChild<fl::MovieClip>("nocard");
  if (!_nocardsMC) {
    missing("nocard");
    _nocardsMC = std::make_shared<fl::MovieClip>();
  }
  _listen(_nocardsMC->getChild<fl::DisplayObject>("goShopBtn"), fl::MouseEvent::CLICK,
          onClick(&CardDecomposeViewAlt::_onGoShopBtnClick));
  // 8. The selector items.
  _filterRaceContentArray = card_filter_bar::withAll(Codes::SSLIST_FILTER_RACE, decomposeText("SSLIST_RACE"),
                                                     CardDataManager::InitGroupListContent());
  // Just 4 and 5 are offered, since the host hands over cards of rarity above 3.
  _filterRarityContentArray = card_filter_bar::withAll(
      Codes::SSLIST_FILTER_RARITY, decomposeText("SSLIST_RARITY"),
      rt::Value::array({card_filter_bar::item(Codes::SSLIST_FILTER_RARITY, decomposeText("SSLIST_RARITY_4"), 4, false),
                        card_filter_bar::item(Codes::SSLIST_FILTER_RARITY, decomposeText("SSLIST_RARITY_5"), 5, false)}));
  // One slot per filter type, indexed by the type code; 0 stands for no restriction.
  _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  // 9. The stage-size catcher under the open filter bar.
  _bitMapSprite = card_filter_bar::catcher();
  _listen(_bitMapSprite, fl::MouseEvent::CLICK, onClick(&CardDecomposeViewAlt::_onFilterBarBackgroundClicked));
  _listen(_bitMapSprite, fl::MouseEvent::MOUSE_DOWN, stop);
  addChild(_bitMapSprite);
  // 10. The filter bar.
  _filterBar = create(FILTER_BAR);
  _filterBar->setVisible(false);
  _filterBar->setX(0);
  _filterBar->setY(0);
  addChild(_filterBar);
  _listen(_filterBar, fl::MouseEvent::MOUSE_DOWN, stop);
  _listen(_movieClip1->getChild<fl::DisplayObject>("filterBtn"), fl::MouseEvent::CLICK,
          onClick(&CardDecomposeViewAlt::_onFilterBtnClick));
  // 11. Its buttons and captions.
  _filterRaceBtn = _filterBar->getChild<fl::DisplayObject>("filterRaceBtn");
  _filterRarityBtn = _filterBar->getChild<fl::DisplayObject>("filterRarityBtn");
  _filterRaceBtnText = textOf(_filterBar, "filterRaceBtnText");
  _filterRarityBtnText = textOf(_filterBar, "filterRarityBtnText");
  for (const auto& t : {_filterRaceBtnText, _filterRarityBtnText}) {
    CFontUtils::setEmbeddedFonts(t);
    t->setMouseEnabled(false);
  }
  _listen(_filterRaceBtn, fl::MouseEvent::CLICK, onClick(&CardDecomposeViewAlt::_onFilterRaceBtnClick));
  _listen(_filterRarityBtn, fl::MouseEvent::CLICK, onClick(&CardDecomposeViewAlt::_onFilterRarityBtnClick));
  // 12. The first list.
  _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  _filterDataProviderAndRefreshView(Codes::SSLIST_FILTER_RACE, 0);
  // 13. The empty panel, and the rules panel over everything.
  _nocardsMC->setVisible(_dataProvider.empty());
  // Adding the panel here moves it out of _movieClip1 to the top of this view, above the panels
  // and the bar added earlier.
  addChild(_ruleContent);
}

void CardDecomposeViewAlt::onDispose() {
  for (auto& l : _listeners) l.target->removeEventListener(l.type, l.listener);
  _listeners.clear();
  VFlashLayer::onDispose();
}

void CardDecomposeViewAlt::_refreshUserFragmentTF() {
  if (_userFragmentTF) _userFragmentTF->setText(std::to_string(_userFragment));
}

// Null means the card cannot be listed: it is not in the tables, or its rarity has no yield row.
// The caller leaves such a card out of the rows, but it stays in _cardInfoArray.
rt::Value CardDecomposeViewAlt::_makeRow(const rt::Value& owned) {
  auto card = std::make_shared<Card>();
  const rt::Value cardId = ownedCardId(owned);
  if (!card->initWithCardid(static_cast<int32_t>(decomposeInt(cardId)))) {
    CToolLog::o()->warn("CardDecomposeViewAlt: card " + cardId.toString() + " is not in the tables; not listed");
    return nullptr;
  }
  const rt::Value yield = _decomposeDict.get(card->get("rarity").toString());
  if (!yield.isObject()) {
    CToolLog::o()->warn("CardDecomposeViewAlt: no \"decompose\" row for rarity " + card->get("rarity").toString() +
                        "; card " + ownedOrderId(owned).toString() + " is not listed");
    return nullptr;
  }
  card->set("isSelected", false);
  card->set("cardorderid", ownedOrderId(owned));
  // The row sits in _dataProvider, which the view owns, so its closure holds the view weakly to
  // avoid a cycle.
  std::weak_ptr<CardDecomposeViewAlt> weak = std::static_pointer_cast<CardDecomposeViewAlt>(shared_from_this());
  card->set("onSelect", rt::Value::function([weak](const rt::ValueList& args) {
              if (auto self = weak.lock())
                self->_onSelect(!args.empty() && args[0].truthy(), args.size() > 1 ? args[1] : rt::Value(nullptr));
              return rt::Value();
            }));
  card->set("coin", yield.get("coin"));
  card->set("fragment", yield.get("fragment"));
  card->set("exp", ownedExp(owned));
  return rt::Value(card);
}

void CardDecomposeViewAlt::_filterDataProviderAndRefreshView(int type, uint32_t value) {
  // The slot of the filter being changed is cleared first, so its old value is not applied beside
  // the new one; the other filter stays in force. With race 2 set and rarity going from 4 to 5,
  // cards must match race 2 and rarity 5. Without the reset they would have to be 4 and 5 at once.
  // The caller stores the new value afterwards.
  if (type >= 0 && static_cast<size_t>(type) < _prevFilterStatus.size()) _prevFilterStatus.setAt(static_cast<size_t>(type), rt::Value(0));
  _dataProvider = rt::Value::array();
  const rt::Value race = _prevFilterStatus[Codes::SSLIST_FILTER_RACE];
  const rt::Value rarity = _prevFilterStatus[Codes::SSLIST_FILTER_RARITY];
  const rt::Value v(static_cast<double>(value));
  for (const auto& owned : _cardInfoArray.items()) {
    auto probe = std::make_shared<Card>();
    // A throwaway Card supplies the table fields for the tests. The result is not checked because
    // _makeRow repeats the lookup and drops an unknown card.
    probe->initWithCardid(static_cast<int32_t>(decomposeInt(ownedCardId(owned))));
    const rt::Value card(probe);
    if (race.toNumber() != 0 && !decomposeRaceMatches(race, card)) continue;
    if (rarity.toNumber() != 0 && !rt::Value::looseEquals(rarity, decomposeField(card, "rarity"))) continue;
    if (type == Codes::SSLIST_FILTER_RACE && value != 0 && !decomposeRaceMatches(v, card)) continue;
    if (type == Codes::SSLIST_FILTER_RARITY && value != 0 && !rt::Value::looseEquals(v, decomposeField(card, "rarity")))
      continue;
    rt::Value row = _makeRow(owned);
    if (!row.isNullish()) _dataProvider.push(row);
  }
  _dataProvider = sortDecomposeRows(_dataProvider, rt::Value::array({"rarity", "level", "exp", "cardtype"}));
  if (_listview) {
    _listview->SetPart2Visible(false);
    _listview->RefreshListViewWithData(_dataProvider, true, true);
    _listview->ScrollToDisplayIndex(0);
  }
  if (_nocardsMC) _nocardsMC->setVisible(_dataProvider.empty());
}

// The flag is ignored: the choice is worked out by comparing the row with the stored one. The same
// row again undoes the choice; another row replaces it.
void CardDecomposeViewAlt::_onSelect(bool, const rt::Value& data) {
  if (data.isNullish()) return;
  const bool hadChoice = !_prevSelectedData.isNullish();
  if (hadChoice && _prevSelectedData.sameReference(data)) {
    _clearAllSelectedItems();
    return;
  }
  if (hadChoice) {
    // Takes the mark off the former row and redraws, so that two rows are not shown as chosen.
    setDecomposeField(_prevSelectedData, "isSelected", false);
    if (_listview) _listview->RefreshListViewWithData(_dataProvider, true, false);
  }
  if (_getFragmentTF) _getFragmentTF->setText("× " + decomposeField(data, "fragment").toString());
  _prevSelectedData = data;
  if (_decomposeBtn) _decomposeBtn->setFilters({});
  if (_cardView) _cardView->refreshWithData(data.as<Card>());
  if (!hadChoice) {
    if (_cardView) _cardView->setVisible(true);
    if (_nocardView) _nocardView->setVisible(false);
  }
}

void CardDecomposeViewAlt::_clearAllSelectedItems() {
  // Returns the panel to the state _initView left it in. The stored row is lost, so a caller that
  // still needs it copies it first, as _onDecomposeReply does.
  _prevSelectedData = nullptr;
  if (_getFragmentTF) _getFragmentTF->setText("× 0");
  if (_decomposeBtn) _decomposeBtn->setFilters(CImageUtils::GetGreyFilter(0));
  if (_cardView) _cardView->setVisible(false);
  if (_nocardView) _nocardView->setVisible(true);
}

void CardDecomposeViewAlt::_onDecomposeBtnClick() {
  if (_prevSelectedData.isNullish()) return;
  // A trained card gets an extra text ahead of the usual question: level 1 with exp 0 shows MSG1
  // alone, while level 2, or level 1 with exp 15, shows MSG2 followed by MSG1.
  const bool trained = decomposeField(_prevSelectedData, "level").toNumber() > 1 ||
                       decomposeField(_prevSelectedData, "exp").toNumber() > 0;
  const std::string question =
      trained ? decomposeText("CARD_DECOMPOSE_MSG2") + decomposeText("CARD_DECOMPOSE_MSG1") : decomposeText("CARD_DECOMPOSE_MSG1");
  std::weak_ptr<CardDecomposeViewAlt> weak = std::static_pointer_cast<CardDecomposeViewAlt>(shared_from_this());
  QuestionBox::popWithData(rt::Value(question), [weak] {
    if (auto self = weak.lock()) self->_doDecomposeCard();
  });
}

void CardDecomposeViewAlt::_doDecomposeCard() {
  // Tested again because time passes between the question and the answer, and the choice may have
  // been cleared.
  if (_prevSelectedData.isNullish()) return;
  CEngine::enterModule(kDecomposeOverlay);
  std::weak_ptr<CardDecomposeViewAlt> weak = std::static_pointer_cast<CardDecomposeViewAlt>(shared_from_this());
  CRemoteCall::o()->request(DECOMPOSE_ROUTE,
                            rt::Value::object({{"cardOid", decomposeField(_prevSelectedData, "cardorderid")}}),
                            CRemoteCall::Action([weak](const rt::Value& reply) {
                              // The overlay has to go whether or not the view survived the
                              // request: the handler removes it if the view is there, otherwise
                              // this branch does.
                              if (auto self = weak.lock())
                                self->_onDecomposeReply(reply);
                              else
                                CEngine::exitModule(kDecomposeOverlay);
                            }));
}

void CardDecomposeViewAlt::_onDecomposeReply(const rt::Value& reply) {
  CEngine::exitModule(kDecomposeOverlay);
  // Success needs a status of 200, as a number or as text, and no errcode key. On a refusal the
  // list, balance and choice stay as they are, so the player can try again.
  if (!reply.isObject() || reply.has("errcode") || !reply.has("status") ||
      !rt::Value::looseEquals(reply.get("status"), rt::Value(200))) {
    CToolLog::o()->warn(std::string("CardDecomposeViewAlt: ") + DECOMPOSE_ROUTE + " was refused: " + rt::JSON::stringify(reply));
    return;
  }
  const rt::Value chosen = _prevSelectedData;
  if (chosen.isNullish()) return;
  const rt::Value fragment = decomposeField(chosen, "fragment");
  RewardBox::popWithData(rt::Value(""),
                         rt::Value::array({rt::Value::object({{"name", "fragment"}, {"value", fragment}})}));
  const rt::Value orderId = decomposeField(chosen, "cardorderid");
  // The kept cards are gathered aside first, because the array cannot be emptied and refilled
  // while it is being walked.
  rt::Value keptCards = rt::Value::array();
  bool removed = false;
  for (const auto& owned : _cardInfoArray.items()) {
    // Strict comparison works since the row's order id was copied unconverted from the owned card
    // in _makeRow. The flag limits the removal to one card.
    if (!removed && rt::Value::strictEquals(ownedOrderId(owned), orderId)) {
      removed = true;
      continue;
    }
    keptCards.push(owned);
  }
  // The array is the host's too: it is changed in place.
  _cardInfoArray.clear();
  for (const auto& owned : keptCards.items()) _cardInfoArray.push(owned);
  rt::Value keptRows = rt::Value::array();
  for (const auto& row : _dataProvider.items())
    if (!rt::Value::strictEquals(decomposeField(row, "cardorderid"), orderId)) keptRows.push(row);
  _dataProvider = keptRows;
  if (_listview) _listview->RefreshListViewWithData(_dataProvider, true, true);
  if (_nocardsMC) _nocardsMC->setVisible(_dataProvider.empty());
  const int64_t gain = decomposeInt(fragment);
  // Signed 64-bit arithmetic lets a negative yield show as a negative sum, which is then held at
  // 0: 120 and 20 give 140, 10 and -30 give 0. The new balance stays in this view until
  // _onCloseBtnClick writes it out.
  const int64_t balance = static_cast<int64_t>(_userFragment) + gain;
  _userFragment = static_cast<uint32_t>(balance < 0 ? 0 : balance);
  _refreshUserFragmentTF();
  _clearAllSelectedItems();
}

void CardDecomposeViewAlt::_onFilterListChanged(const rt::Value& item) {
  if (!item.isObject()) return;
  // The refilter below makes new row objects, so a choice kept from before would point at a row no
  // longer in the list.
  _clearAllSelectedItems();
  const int type = item.get("type").toInt();
  _filterDataProviderAndRefreshView(type, item.get("value").toUint());
  if (_filterBar) _filterBar->setVisible(false);
  if (type == Codes::SSLIST_FILTER_RACE) {
    // Stored after the refilter, which clears this slot at its start. Stored earlier, the value
    // would be wiped and the next change of the other filter would forget it.
    _prevFilterStatus.setAt(Codes::SSLIST_FILTER_RACE, item.get("value"));
    if (_filterRaceBtnText) _filterRaceBtnText->setText(item.get("text").toString());
  } else if (type == Codes::SSLIST_FILTER_RARITY) {
    _prevFilterStatus.setAt(Codes::SSLIST_FILTER_RARITY, item.get("value"));
    if (_filterRarityBtnText) _filterRarityBtnText->setText(item.get("text").toString());
  }
}

void CardDecomposeViewAlt::_onFilterBtnClick() { card_filter_bar::toggle(_filterBar, _bitMapSprite); }

void CardDecomposeViewAlt::_onFilterBarBackgroundClicked() { card_filter_bar::close(_filterBar, _bitMapSprite); }

void CardDecomposeViewAlt::_onFilterRaceBtnClick() {
  // The selector reports its pick to _onFilterListChanged; the bar is closed first so that it does
  // not stay open beneath.
  _onFilterBarBackgroundClicked();
  openScrollSelector(_filterRaceContentArray, std::static_pointer_cast<CardDecomposeViewAlt>(shared_from_this()), &CardDecomposeViewAlt::_onFilterListChanged);
}

void CardDecomposeViewAlt::_onFilterRarityBtnClick() {
  _onFilterBarBackgroundClicked();
  openScrollSelector(_filterRarityContentArray, std::static_pointer_cast<CardDecomposeViewAlt>(shared_from_this()), &CardDecomposeViewAlt::_onFilterListChanged);
}

void CardDecomposeViewAlt::_onCardViewClick() {
  if (_prevSelectedData.isNullish()) return;
  CSoundManager::getInstance()->playClickSound();
  CEngine::enterModule("CModuleCardShow", _prevSelectedData);
}

void CardDecomposeViewAlt::_onGoShopBtnClick() { CEngine::enterModule("CModuleShop"); }

void CardDecomposeViewAlt::_onCloseBtnClick() {
  // Writes the balance back before leaving, since the host lets go of the view when its module
  // exits and the count would go with it.
  if (auto user = std::dynamic_pointer_cast<CDataUserInfo>(
          CEngine::sharedEngine()->dataManager()->getDataModule("CDataUserInfo")))
    user->fragment(_userFragment);
  else
    CToolLog::o()->warn("CardDecomposeViewAlt: no CDataUserInfo to hold the fragment count");
  CEngine::exitModule(MODULE);
}

void CardDecomposeViewAlt::_onRuleBtnClick() {
  if (_ruleContent) _ruleContent->setVisible(true);
}

void CardDecomposeViewAlt::_onRuleOkBtnClick() {
  if (_ruleContent) _ruleContent->setVisible(false);
}
