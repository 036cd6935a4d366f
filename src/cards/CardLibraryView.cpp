/*
 * Drives the card library screen: it lists the player's cards, sorts and filters them, expands the
 * capacity and sells marked cards. It works on clones held in _userCardArray; a change to that set
 * goes through the sort utility's configData, then update, and the rows returned go to the
 * recycled grid. In sell mode the rows report marks over the shared event bus, and the view keeps
 * ids, records, count and coins in step. Expansion and sale share one _waiting flag, so one
 * request runs at a time. Setup belongs in onInitialize, and dispose undoes its listeners and
 * timers.
 */
#include "cards/CardLibraryView.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "cards/CModuleCardCountsCheck.h"
#include "cards/CardEditFailure.h"
#include "cards/CardLibraryList.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/OpenScrollSelector.h"
#include "common/QuestionBox.h"
#include "data/CAccountInfo.h"
#include "data/CardDataManager.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "ui/CReuseScrollGrid.h"

using Codes = CSelectListItemTypeConsts;

namespace {
constexpr const char* kModule = "CModuleCardLib";
// Entered just before each request and left first in its reply, even when the view is gone by
// then, so the overlay cannot outlast the call.
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kLibrary = "card_lib.swf";

std::string text(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

// Never returns null, so the callers can place, show and hide the clip unchecked. A child looked
// up in the empty clip may be null; the callers handle that where they fetch it.
std::shared_ptr<fl::MovieClip> symbolClip(const char* name) {
  auto cls = CClass::getClassDirect(name, kLibrary);
  auto mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!mc) {
    CToolLog::o()->error(std::string("CardLibraryView: ") + name + " of card_lib.swf is missing; an empty clip stands in");
    mc = std::make_shared<fl::MovieClip>();
  }
  return mc;
}

// Level 1 with no experience is the one state that counts as not upgraded: level 1 with 10 exp is
// already upgraded and brings the warning in confirmSell.
bool isUpgraded(UserCardData& c) { return c.level() > 1 || c.exp() > 0; }
}  // namespace

// Only stores its arguments. The listeners need shared_from_this, which does not work inside a
// constructor, so they wait for onInitialize.
CardLibraryView::CardLibraryView(std::shared_ptr<fl::MovieClip> mc, rt::Value userCardsArr,
                                 std::shared_ptr<CAccountInfo> userData)
    : VFlashLayer("CardLibraryView"),
      _contentMC(std::move(mc)),
      _userCards(std::move(userCardsArr)),
      _userData(std::move(userData)) {}

CardLibraryView::~CardLibraryView() = default;

// Coins for one sold card. The same table serves adding, removing, select all and the credit after
// a sale, so the totals agree. Rarity 4 gives 3000; anything but exactly 1 to 5 gives 0.
int CardLibraryView::_calcCoinByRarity(double rarity) {
  if (rarity == 1) return 500;
  if (rarity == 2) return 1000;
  if (rarity == 3) return 1500;
  if (rarity == 4) return 3000;
  if (rarity == 5) return 5000;
  return 0;
}

// Null before the sell panel exists or when the art lacks the field; the two setters then still
// store their number and skip the display.
std::shared_ptr<fl::TextField> CardLibraryView::sellText(const char* name) const {
  return _sellPanel ? _sellPanel->getChild<fl::TextField>(name) : nullptr;
}

void CardLibraryView::onInitialize() {
  VFlashLayer::onInitialize();
  std::weak_ptr<CardLibraryView> me = std::static_pointer_cast<CardLibraryView>(shared_from_this());
  // The bus is shared, so the listener holds the view weakly and does not keep it alive. It is
  // stored in a member because dispose must remove this same listener.
  _onSellSelect = gpu::EventListener([me](gpu::Event& e) {
    if (auto self = me.lock()) self->onSellSelect(e);
  });
  CEventBus::sharedBus()->addEventListener(CardLibraryUnit::SELECT_EVENT, _onSellSelect);
  // Clones keep the sell marks and deck rows set on this screen off the caller's records. Entries
  // that are not card records are left out, which is why later loops use as<UserCardData>() on
  // this array without a null check.
  _userCardArray = rt::Value::array();
  if (_userCards.isArray())
    for (const auto& v : _userCards.items())
      if (auto c = v.as<UserCardData>()) _userCardArray.push(rt::Value(c->clone()));
  _menus = CardSelectorLists::build();
  addEventListener(rt::Event::REMOVED_FROM_STAGE, _onRemoved);
  addEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  if (!_contentMC) _contentMC = std::make_shared<fl::MovieClip>();
  addChild(_contentMC);
  // Adds a click listener and remembers the pair for dispose. The handlers passed in capture a
  // plain this, so one registered without this helper would not be detached there. A null target
  // is skipped, which lets the art lack a button.
  auto listen = [this](const std::shared_ptr<fl::InteractiveObject>& o, rt::EventListener l) {
    if (!o) return;
    o->addEventListener(fl::MouseEvent::CLICK, l);
    _clickListeners.emplace_back(o, std::move(l));
  };
  auto banner = _contentMC->getChild<fl::DisplayObjectContainer>("banner");
  if (!banner) CToolLog::o()->error("CardLibraryView: the art has no banner");
  auto bannerBtn = [&](const char* name) {
    auto b = banner ? banner->getChild<fl::InteractiveObject>(name) : nullptr;
    if (!b) CToolLog::o()->error(std::string("CardLibraryView: the banner has no ") + name);
    return b;
  };
  _closeBtn = bannerBtn("close_btn");
  listen(_closeBtn, rt::EventListener([this](rt::Event&) { closeCheck(); }));
  // A clone may carry a mark from its source; clearing it before the list is built makes each card
  // start unselected.
  for (const auto& v : _userCardArray.items()) v.as<UserCardData>()->isSelected(false);
  _cardlist = std::make_shared<CardLibraryList>(_userCardArray);
  addChildTo(_cardlist, 0, 85);
  if (banner) addChild(banner);  // above the list
  _selectSortUtil = std::make_shared<SelectSortUtil>(_userCardArray, _cardlist, Codes::SSLIST_SORT_ORDERID_HL);
  _selectSortUtil->orderidHLSort(nullptr, true);
  _sellbar = symbolClip("card.lib.sellbar");
  addChildTo(_sellbar, 0, 545.95);
  _sortBtn = bannerBtn("sort_btn");
  listen(_sortBtn, rt::EventListener([this](rt::Event&) { sortClick(); }));
  _filterBar = symbolClip("card.lib.filter.bar");
  addChildTo(_filterBar, 0, 0);
  _filterBar->setVisible(false);
  _selectAllBtn = bannerBtn("select_all_btn");
  if (_selectAllBtn) _selectAllBtn->setVisible(false);
  listen(_selectAllBtn, rt::EventListener([this](rt::Event&) { selectAll(); }));
  listen(_sellbar->getChild<fl::InteractiveObject>("sell_btn"), rt::EventListener([this](rt::Event&) { enterSellMode(); }));
  _enhanceBtn = _sellbar->getChild<fl::InteractiveObject>("enhance");
  if (_enhanceBtn) {
    // Below the maximum the button works; at the maximum it is hidden and gets no listener.
    // onExpandReply brings about the same state when an expansion reaches the maximum.
    if (CModuleCardCountsCheck::cardCapacity() < MAX_CAPACITY)
      listen(_enhanceBtn, rt::EventListener([this](rt::Event&) { expandClick(); }));
    else
      _enhanceBtn->setVisible(false);
  }
  _sellCardNums = 0;
  _sellCardCoin = 0;
  _cardsPoolText = _sellbar->getChild<fl::TextField>("cards_pool_value");
  // A detached field stands in when the art has none, so updateCountLabel can write to it without
  // checks.
  if (!_cardsPoolText) _cardsPoolText = std::make_shared<fl::TextField>();
  _cardsLimitText = _sellbar->getChild<fl::TextField>("card_limit_value");
  if (!_cardsLimitText) _cardsLimitText = std::make_shared<fl::TextField>();
  // Must be read before the first updateCountLabel, which may turn the number red and needs this
  // colour to turn it back.
  _cardPoolTextColor = _cardsPoolText->textColor();
  _cardsLimitText->setText(" / " + std::to_string(CModuleCardCountsCheck::cardCapacity()));
  CFontUtils::setEmbeddedFonts(_cardsPoolText);
  CFontUtils::setEmbeddedFonts(_cardsLimitText);
  updateCountLabel();
  _onDataChanged = gpu::EventListener([me](gpu::Event& e) {
    if (auto self = me.lock()) self->onDataChanged(e);
  });
  CEventBus::sharedBus()->addEventListener("KDataUserAllCards", _onDataChanged);
  _selectBtn = bannerBtn("select_btn");
  listen(_selectBtn, rt::EventListener([this](rt::Event&) { filterToggleClick(); }));
  // The position is the filter's number throughout: 0 level, 1 race, 2 attribute, 3 rarity.
  // openFilter and the labels in the select handler rely on the same order.
  static const char* kNames[4] = {"filterLevelBtn", "filterRaceBtn", "filterAttrBtn", "filterRarityBtn"};
  for (int i = 0; i < 4; ++i) {
    _filterBtns[i] = _filterBar->getChild<fl::InteractiveObject>(kNames[i]);
    _filterTexts[i] = _filterBar->getChild<fl::TextField>(std::string(kNames[i]) + "Text");
    if (_filterTexts[i]) CFontUtils::setEmbeddedFonts(_filterTexts[i]);
    listen(_filterBtns[i], rt::EventListener([this, i](rt::Event&) { openFilter(i); }));
    listen(_filterTexts[i], rt::EventListener([this, i](rt::Event&) { openFilter(i); }));
  }
  _onStageClick = CSystemEvent::MouseFunction::bindWeak(me, &CardLibraryView::onStageClick);
  CSystemEvent::addStageClick(_onStageClick);
  // Sits at the same spot as the library bar, so entering and leaving sell mode shows one and
  // hides the other.
  _sellPanel = symbolClip("card.lib.sell");
  addChildTo(_sellPanel, 0, 545.95);
  _sellPanel->setVisible(false);
  listen(_sellPanel->getChild<fl::InteractiveObject>("confirm"), rt::EventListener([this](rt::Event&) { confirmSell(); }));
  listen(_sellPanel->getChild<fl::InteractiveObject>("cancel"), rt::EventListener([this](rt::Event&) { cancelSell(); }));
}

// ---- count, capacity and close ------------------------------------------------------------------------

void CardLibraryView::updateCountLabel() {
  // Counts the whole set, not the rows left by a filter, because capacity applies to all owned
  // cards.
  size_t count = _userCardArray.size();
  // One line: a wrapping field keeps its width under autoSize and centres the number inside it, so the
  // label placed at x + textWidth would overlap the number's last digit.
  _cardsPoolText->setWordWrap(false);
  _cardsPoolText->setAutoSize("center");
  _cardsPoolText->setText(std::to_string(count));
  // Red only above the capacity: with a capacity of 200, 200 cards keep the normal colour and 201
  // turn red.
  _cardsPoolText->setTextColor(count > CModuleCardCountsCheck::cardCapacity() ? 0xFF0000 : _cardPoolTextColor);
  // Comes after setText because the width depends on the new number: at x 100 with a text 30 wide,
  // the limit starts at 130.
  _cardsLimitText->setX(_cardsPoolText->x() + _cardsPoolText->textWidth());
}

void CardLibraryView::showOverCapacity() {
  uint32_t cap = CModuleCardCountsCheck::cardCapacity();
  // A capacity of 499 picks the first message's counterpart, OVERMAX2, and 500 picks OVERMAX3;
  // both receive the capacity as a parameter.
  MessageBox::popWithData(text(cap > 499 ? "CARD_COUNT_OVERMAX3" : "CARD_COUNT_OVERMAX2", rt::Value::object({{"cap", cap}})));
}

// The module stays open while the player owns more cards than fit; owning exactly the capacity
// lets it close.
void CardLibraryView::closeCheck() {
  if (_disposed) return;
  if (_userCardArray.size() > CModuleCardCountsCheck::cardCapacity()) {
    showOverCapacity();
    return;
  }
  CEngine::exitModule(kModule);
}

void CardLibraryView::expandClick() {
  std::weak_ptr<CardLibraryView> me = std::static_pointer_cast<CardLibraryView>(shared_from_this());
  // The price and the 50 places are literal text in this question, while the check after it uses
  // EXPAND_PRICE, so the two have to be changed together.
  QuestionBox::popWithData("是否消费100晶钻扩充50牌库容量？", [me] {
    if (auto self = me.lock()) self->expandConfirmed();
  });
}

void CardLibraryView::expandConfirmed() {
  // The question box may be answered after the view was disposed or while another request runs,
  // hence the check here rather than in expandClick.
  if (_disposed || _waiting) return;
  double diamond = CAccountInfo::toNumber(CEngine::getData("CDataUserInfo").get("diamond"));
  // Written as a negation so that a NaN diamond count, which fails every comparison, also ends in
  // the no-diamond dialog.
  if (!(diamond >= EXPAND_PRICE)) {
    NoMoneyDialog::popNoDiamondDialog();
    return;
  }
  _waiting = true;
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CardLibraryView> me = std::static_pointer_cast<CardLibraryView>(shared_from_this());
  CRemoteCall::o()->request(ENHANCE_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (auto self = me.lock()) self->onExpandReply(reply);
                            }));
}

void CardLibraryView::onExpandReply(const rt::Value& reply) {
  // Cleared before any early return, so a failed expansion does not block the next expansion or
  // sale.
  _waiting = false;
  if (_disposed) return;
  // Absent or 0: success (the diamonds are spent); any other code is a failure.
  rt::Value code = reply.get("errcode");
  // A code that converts to NaN differs from 0 and therefore counts as a failure too.
  if (!reply.isObject() || (!code.isUndefined() && code.toNumber() != 0)) {
    CardEditFailure::show(std::string("CardLibraryView: ") + ENHANCE_ROUTE + ": the capacity was not expanded", reply);
    return;
  }
  double cap = reply.get("cap").toNumber();
  // The negated test also catches NaN from a missing field. The upper bound is the largest 32-bit
  // unsigned value; 4294967296 would no longer fit the conversion below.
  if (!(cap > 0) || cap > 4294967295.0) {
    // No new capacity to show: no success either; the player is told and the capacity stays.
    CardEditFailure::show(std::string("CardLibraryView: ") + ENHANCE_ROUTE + ": the expansion reply carries no capacity; it stays " +
                              std::to_string(CModuleCardCountsCheck::cardCapacity()),
                          reply);
    return;
  }
  MessageBox::popWithData("扩容成功！");
  // Stored before the labels are updated, because updateCountLabel reads the capacity back from
  // here to choose its colour.
  CModuleCardCountsCheck::cardCapacity(reply.get("cap").toUint());
  uint32_t now = CModuleCardCountsCheck::cardCapacity();
  _cardsLimitText->setText("/ " + std::to_string(now));
  updateCountLabel();
  if (now >= MAX_CAPACITY && _enhanceBtn) {
    // Takes the listener off the button and out of the dispose list. The erase invalidates the
    // iterator, so the loop must stop right after it.
    for (auto it = _clickListeners.begin(); it != _clickListeners.end(); ++it)
      if (it->first == _enhanceBtn) {
        _enhanceBtn->removeEventListener(fl::MouseEvent::CLICK, it->second);
        _clickListeners.erase(it);
        break;
      }
    _enhanceBtn->setVisible(false);
  }
}

// ---- sort and filters ---------------------------------------------------------------------------------

void CardLibraryView::openSelector(const rt::Value& list) {
  openScrollSelector(list, std::static_pointer_cast<CardLibraryView>(shared_from_this()), &CardLibraryView::_onUserScrollListSelectHandler);
}

void CardLibraryView::sortClick() {
  // Opening waits for a zero-delay timer, so the click is dealt with first. The callback is
  // guarded by a weak pointer, and dispose cancels the timer.
  _sortTimer = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak_from_this(),
                                                                    [this] {
                                                                      if (_disposed) return;
                                                                      // The library bar only outside sell mode.
                                                                      if (!_sellModeOn) _sellbar->setVisible(true);
                                                                      openSelector(_menus.sort);
                                                                    }),
                                        0);
}

void CardLibraryView::filterToggleClick() {
  // Decided at the click, not in the timer: the stage handler may hide an open bar for this same
  // click, and a later reading would then find it hidden and reopen it. Showing the bar late
  // likewise keeps that handler from closing it at once.
  bool show = !_filterBar->visible();
  _filterTimer = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak_from_this(),
                                                                      [this, show] {
                                                                        if (!_disposed) _filterBar->setVisible(show);
                                                                      }),
                                          0);
}

void CardLibraryView::onStageClick(fl::MouseEvent& e) {
  if (_disposed || !_filterBar->visible() || !e.target()) return;
  // A click on a filter button is left to openFilter, which does nothing once the bar is hidden;
  // closing the bar here first could swallow the choice.
  for (const auto& b : _filterBtns)
    if (b && e.target() == b.get()) return;
  _filterBar->setVisible(false);
}

// Hides the bar and then opens one list; any number other than 1, 2 or 3 falls back to the level
// list.
void CardLibraryView::openFilter(int which) {
  if (_disposed || !_filterBar->visible()) return;
  _filterBar->setVisible(false);
  const rt::Value* list = &_menus.level;
  if (which == 1) list = &_menus.openRace();
  else if (which == 2) list = &_menus.openAttr();
  else if (which == 3) list = &_menus.rarity;
  openSelector(*list);
}

void CardLibraryView::_onUserScrollListSelectHandler(const rt::Value& entry) {
  if (_disposed || !entry.isObject()) return;
  // Every pick, sort or filter, first empties the sell selection, so no card that the new filter
  // hides stays marked for sale.
  dropSelection();
  rt::Value t = entry.get("type");
  if (!t.isNumber()) return;
  double type = t.asNumber();
  auto& util = *_selectSortUtil;
  // A sort code is finished here; only the filter types go on to set a label and narrow the rows.
  if (util.sortByCode(type)) return;
  auto labelled = [&](int i) {
    if (_filterTexts[i]) CFontUtils::setEmbeddedFonts(_filterTexts[i], rt::Value(entry.get("text").toString()));
  };
  if (type == Codes::SSLIST_LEVEL) {
    labelled(0);
    util.selectLevelByValue(entry.get("value").toNumber());
  } else if (type == Codes::SSLIST_RACE) {
    labelled(1);
    util.selectRaceByGroupId(entry.get("groupid").toNumber());
  } else if (type == Codes::SSLIST_ATTR) {
    labelled(2);
    util.selectAttrByElementalId(entry.get("elementalid").toNumber());
  } else if (type == Codes::SSLIST_RARITY) {
    labelled(3);
    util.selectRarityByValue(entry.get("value").toNumber());
  }
}

// ---- refresh --------------------------------------------------------------------------------------------

void CardLibraryView::onDataChanged(gpu::Event&) { _isDataChange = true; }

// Leaving the stage clears the flag, so only a change that arrives while the view is off stage
// makes onAdded reload.
void CardLibraryView::onRemoved(rt::Event&) { _isDataChange = false; }

void CardLibraryView::onAdded(rt::Event&) {
  if (_disposed || !_isDataChange) return;
  refreshView(CEngine::getData("CDataCards"));
}

void CardLibraryView::showGrid(const rt::Value& data) {
  if (const auto& grid = _cardlist ? _cardlist->scrollBox() : nullptr) {
    grid->dataProvider = data;
    grid->reload();
  }
}

// Replaces all records with fresh clones. configData must come before update, otherwise the grid
// would be given rows from the old set.
void CardLibraryView::refreshView(const rt::Value& userCardsArr) {
  if (_disposed) return;
  _userCardArray = rt::Value::array();
  if (userCardsArr.isArray())
    for (const auto& v : userCardsArr.items())
      if (auto c = v.as<UserCardData>()) _userCardArray.push(rt::Value(c->clone()));
  _selectSortUtil->configData(_userCardArray);
  showGrid(_selectSortUtil->update());
  updateCountLabel();
}

// ---- sell mode ------------------------------------------------------------------------------------------

void CardLibraryView::forEachRow(const std::function<void(CardLibraryUnit&)>& fn) {
  // Reaches just the rows that exist now. They are recycled and far fewer than the cards may be,
  // so anything that must last per card belongs in its record.
  const auto& grid = _cardlist ? _cardlist->scrollBox() : nullptr;
  if (!grid) return;
  for (const auto& u : grid->units())
    if (auto row = std::dynamic_pointer_cast<CardLibraryUnit>(u)) fn(*row);
}

// Shows the selected count over the whole set, such as 3/120. The cast drops the decimals that
// to_string would print for a double.
void CardLibraryView::_setSellCardNumText(double value) {
  _sellCardNums = value;
  if (auto t = sellText("card_nums"))
    t->setText(std::to_string(static_cast<long long>(value)) + "/" + std::to_string(_userCardArray.size()));
}

void CardLibraryView::_setSellCardCoinText(int value) {
  _sellCardCoin = value;
  if (auto t = sellText("coin_value")) {
    t->setAutoSize("left");
    t->setWordWrap(false);
    CFontUtils::setEmbeddedFonts(t, rt::Value(std::to_string(value)));
  }
}

// The ids and the records are parallel arrays: one index means one card in both. False for an id
// already present lets onSellSelect leave the totals alone.
bool CardLibraryView::_addToSellArray(const std::shared_ptr<UserCardData>& card) {
  for (const auto& id : _selledCardsArr.items())
    if (id.toNumber() == card->cardOrderId()) return false;
  _selledCardsArr.push(card->cardOrderId());
  _selectedCardData.push(rt::Value(card));
  return true;
}

bool CardLibraryView::_removeFromSellArray(const std::shared_ptr<UserCardData>& card) {
  for (size_t i = 0; i < _selledCardsArr.size(); ++i)
    if (_selledCardsArr[i].toNumber() == card->cardOrderId()) {
      // Both arrays are rebuilt without position i to stay parallel: removing 8 from 5, 8, 9
      // leaves 5, 9 and their two records.
      rt::Value ids = rt::Value::array(), records = rt::Value::array();
      for (size_t k = 0; k < _selledCardsArr.size(); ++k)
        if (k != i) {
          ids.push(_selledCardsArr[k]);
          records.push(_selectedCardData[k]);
        }
      _selledCardsArr = ids;
      _selectedCardData = records;
      return true;
    }
  return false;
}

// The marks are cleared through the selected records, so this has to happen before the arrays are
// emptied.
void CardLibraryView::dropSelection() {
  for (const auto& v : _selectedCardData.items())
    if (auto c = v.as<UserCardData>()) c->isSelected(false);
  _selledCardsArr = rt::Value::array();
  _selectedCardData = rt::Value::array();
  _setSellCardNumText(0);
  _setSellCardCoinText(0);
}

void CardLibraryView::enterSellMode() {
  if (_disposed) return;
  rt::Value decks = CEngine::getData("CDataDeck");
  for (const auto& v : _userCardArray.items()) {
    auto card = v.as<UserCardData>();
    // The hero flag alone already bars the card from sale, so its deck row is not needed.
    if (card->isHeroCard) continue;
    // A record in no deck must not keep a deck row of an earlier pass.
    card->deckRowId = -1;
    if (!decks.isArray()) continue;
    rt::Value id(card->cardOrderId());
    for (size_t i = 0; i < decks.size(); ++i) {
      auto deck = decks[i].as<DeckData>();
      if (!deck || !deck->deckcontent().isArray() || deck->deckcontent().empty()) continue;
      // The comparison is loose, so an id stored as the text "12" still matches the number 12.
      bool found = false;
      for (const auto& c : deck->deckcontent().items())
        if (rt::Value::looseEquals(c, id)) found = true;
      if (found) {
        // The first deck that holds the card wins: a card in decks 1 and 3 gets 1. Any value of 0
        // or more keeps selectAll from marking it.
        card->deckRowId = static_cast<int32_t>(i);
        break;
      }
    }
  }
  _sellModeOn = true;
  _selectSortUtil->configData(_userCardArray);
  rt::Value shown = _selectSortUtil->update();
  // The new rows are set first, the row units then switch mode, and the reload further down fills
  // them while they are already in sell mode.
  if (const auto& grid = _cardlist->scrollBox()) grid->dataProvider = shown;
  forEachRow([](CardLibraryUnit& row) { row.changeToSellMode(); });
  _sellbar->setVisible(false);
  if (_selectAllBtn) _selectAllBtn->setVisible(true);
  if (const auto& grid = _cardlist->scrollBox()) grid->reload();
  _sellPanel->setVisible(true);
  _selledCardsArr = rt::Value::array();
  _selectedCardData = rt::Value::array();
  _setSellCardNumText(0);
  _setSellCardCoinText(0);
}

void CardLibraryView::onSellSelect(gpu::Event& e) {
  if (_disposed || !_sellModeOn) return;
  auto card = e.data().as<UserCardData>();
  if (!card) return;
  // The row has flipped the mark before sending the event, so this is the new state. Marking a
  // rarity 3 card adds 1500 coins and one to the count; tapping it again takes both away.
  if (card->isSelected()) {
    if (!_addToSellArray(card)) return;
    _setSellCardCoinText(_sellCardCoin + _calcCoinByRarity(card->rarity()));
    _setSellCardNumText(_sellCardNums + 1);
    if (const auto& grid = _cardlist->scrollBox()) grid->scrollToNext(500);
  } else {
    if (!_removeFromSellArray(card)) return;
    _setSellCardCoinText(_sellCardCoin - _calcCoinByRarity(card->rarity()));
    _setSellCardNumText(_sellCardNums - 1);
  }
}

// Works as a toggle on the rows now shown, so cards hidden by a filter are left out. With a hero,
// a rarity 1 and a rarity 3 card shown, a selecting press gives a count of 2 and 2000 coins.
void CardLibraryView::selectAll() {
  if (_disposed || !_selectAllBtn || !_selectAllBtn->visible()) return;
  const auto& grid = _cardlist->scrollBox();
  rt::Value shown = grid ? grid->dataProvider : rt::Value(nullptr);
  // The selection is built anew rather than added to, so cards picked by hand before are not
  // counted twice.
  _selledCardsArr = rt::Value::array();
  _selectedCardData = rt::Value::array();
  int coin = 0;
  double count = 0;
  if (shown.isArray()) {
    for (const auto& v : shown.items()) {
      auto c = v.as<UserCardData>();
      if (!c) continue;
      // On a deselecting press every card takes this branch; otherwise only hero, deck and VIP
      // cards do, the same ones a row refuses to mark.
      if (_allSelected || c->isHeroCard || c->deckRowId >= 0 || c->vipcard) {
        c->isSelected(false);
        continue;
      }
      c->isSelected(true);
      coin += _calcCoinByRarity(c->rarity());
      _selledCardsArr.push(c->cardOrderId());
      _selectedCardData.push(v);
      ++count;
    }
  }
  // The marks were changed in the records directly, so the rows have to be refilled to show them.
  if (grid) grid->reload();
  _setSellCardNumText(count);
  _setSellCardCoinText(coin);
  _allSelected = !_allSelected;
}

void CardLibraryView::confirmSell() {
  if (_disposed) return;
  if (_sellCardNums <= 0) {
    MessageBox::popWithData(text("SELL_CARD_FAILURE"));
    return;
  }
  // At most one warning precedes the question, taken from the first selected card that calls for
  // one. Being upgraded is tested before rarity, so a card that is both gives the upgrade text.
  std::string warn;
  for (const auto& v : _selectedCardData.items()) {
    auto c = v.as<UserCardData>();
    if (!c) continue;
    if (isUpgraded(*c)) {
      warn = text("CARD_UPGRADE_WARN2");
      break;
    }
    if (c->rarity() > RARITY_CARD_LEVEL) {
      warn = text("CARD_UPGRAD_WARN1");
      break;
    }
  }
  std::weak_ptr<CardLibraryView> me = std::static_pointer_cast<CardLibraryView>(shared_from_this());
  QuestionBox::popWithData(warn + text("SELL_CARD_CONFIRM"), [me] {
    if (auto self = me.lock()) self->sendSale();
  });
}

void CardLibraryView::sendSale() {
  // Checked again because the view, the selection or a running request may have changed while the
  // question was open.
  if (_disposed || _waiting || _selledCardsArr.empty()) return;
  _waiting = true;
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CardLibraryView> me = std::static_pointer_cast<CardLibraryView>(shared_from_this());
  // The request gets its own copy of the ids, separate from the array that later taps change.
  CRemoteCall::o()->request(SELL_ROUTE, rt::Value::object({{"sellCards", _selledCardsArr.clone()}}),
                            CRemoteCall::Action([me](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (auto self = me.lock()) self->onSaleReply(reply);
                            }));
}

void CardLibraryView::onSaleReply(const rt::Value& reply) {
  _waiting = false;
  if (_disposed) return;
  // True here means the reply is to be treated as failed. This and the refusal below return with
  // the selection intact, so the player can try again.
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    CardEditFailure::show(std::string("CardLibraryView: ") + SELL_ROUTE + ": the sale failed", reply);
    return;
  }
  if (!rt::Value::strictEquals(reply.get("status"), rt::Value("ok"))) {
    CToolLog::o()->warn(std::string("CardLibraryView: ") + SELL_ROUTE + ": the server refused the sale: " +
                        rt::JSON::stringify(reply));
    MessageBox::popWithData(text("SELL_CARD_FAILURE"));
    return;
  }
  // Ends as the position before the last sold card in the old set: selling positions 2 and 5 gives
  // 4. Position 0 stays 0, since -1 would become a huge number in the unsigned cast for the
  // scroll.
  int lastIndex = 0;
  rt::Value kept = rt::Value::array();
  for (size_t i = 0; i < _userCardArray.size(); ++i) {
    auto c = _userCardArray[i].as<UserCardData>();
    bool sold = false;
    for (const auto& id : _selledCardsArr.items())
      if (id.toNumber() == c->cardOrderId()) sold = true;
    if (sold)
      lastIndex = i == 0 ? 0 : static_cast<int>(i) - 1;
    else
      kept.push(_userCardArray[i]);
  }
  _userCardArray = kept;
  // The shared data must lose the sold cards as well, because refreshView is fed from it when the
  // view returns to the stage.
  CEngine::setData("CDataCards", _userCardArray);
  _selectSortUtil->configData(_userCardArray);
  showGrid(_selectSortUtil->update());
  if (const auto& grid = _cardlist->scrollBox()) grid->scrollToIndex(static_cast<unsigned>(lastIndex), 0, 300);
  _setSellCardNumText(0);
  // The client's credit; the server's account push sets the true coin afterwards.
  int coin = _sellCardCoin;
  rt::Value user = CEngine::getData("CDataUserInfo");
  if (user.isObject()) {
    // With 200 coins and a sale worth 1500, the player's data shows 1700 at once.
    user.set("coin", CAccountInfo::toNumber(user.get("coin")) + coin);
    CEngine::setData("CDataUserInfo", user);
  }
  RewardBox::popWithData(text("CARD_LIB_SELL_OK"), rt::Value::array({rt::Value::object({{"name", "coin"}, {"value", coin}})}));
  _setSellCardCoinText(0);
  // Sell mode stays on after a sale, so only the selection is emptied here; cancelSell is what
  // brings the library bar back.
  _selledCardsArr = rt::Value::array();
  _selectedCardData = rt::Value::array();
}

void CardLibraryView::cancelSell() {
  if (_disposed) return;
  _sellPanel->setVisible(false);
  _sellModeOn = false;
  forEachRow([](CardLibraryUnit& row) { row.changeToDefaultMode(); });
  // Marks are cleared before showGrid at the end, so the reload draws the rows unselected.
  for (const auto& v : _selectedCardData.items())
    if (auto c = v.as<UserCardData>()) c->isSelected(false);
  _selledCardsArr = rt::Value::array();
  _selectedCardData = rt::Value::array();
  _sellbar->setVisible(true);
  if (_selectAllBtn) _selectAllBtn->setVisible(false);
  _selectSortUtil->configData(_userCardArray);
  updateCountLabel();
  showGrid(_selectSortUtil->update());
}

void CardLibraryView::dispose() {
  if (_disposed) return;
  // Set before anything is torn down: the handlers and replies test it, and a second dispose
  // returns at once.
  _disposed = true;
  CEventBus::sharedBus()->removeEventListener("KDataUserAllCards", _onDataChanged);
  CEventBus::sharedBus()->removeEventListener(CardLibraryUnit::SELECT_EVENT, _onSellSelect);
  removeEventListener(rt::Event::REMOVED_FROM_STAGE, _onRemoved);
  removeEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  CSystemEvent::removeStageClick(_onStageClick);
  // Each listener is removed with the same object it was added with; the sort and filter timers
  // are cancelled before the base class takes over.
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  _sortTimer.cancel();
  _filterTimer.cancel();
  VFlashLayer::dispose();
}
