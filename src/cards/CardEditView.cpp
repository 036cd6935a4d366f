/*
 * Runs the deck editor screen, where the player moves owned cards in and out of one of four deck
 * slots, sorts and filters the owned list, switches slots and saves. onInitialize clones the owned
 * cards, picks the slot and splits the cards into the deck's content and the not-used array, which
 * the two lists then show. Cell events from the bus reach onItem, which tells a tap (move the
 * card) from a long press (show it large in its own module). A save passes the deck rules, goes to
 * the server and closes the screen on success. dispose() takes down listeners, timers and the
 * filter bar.
 */
#include "cards/CardEditView.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "cards/CardEditFailure.h"
#include "cards/CardEditLists.h"
#include "cards/DeckRules.h"
#include "common/MessageBox.h"
#include "common/OpenScrollSelector.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/DeckData.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "guide/GuideManager.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"

using Codes = CSelectListItemTypeConsts;

namespace {
constexpr const char* kModule = "CModuleCardEdit";
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kLibrary = "card_edit.swf";
constexpr const char* kRoute = "main.deckHandler.setDeck";
constexpr int kSlots = 4;

// Rewrites the array in place, because a grid and a deck can hold the same array object and must
// both see the change. Erasing index 1 of [a, b, c] collects a and c, clears the array and pushes
// them back. An index past the end removes nothing.
void eraseAt(const rt::Value& arr, size_t i) {
  rt::ValueList rest;
  for (size_t k = 0; k < arr.size(); ++k)
    if (k != i) rest.push_back(arr[k]);
  arr.clear();
  for (auto& v : rest) arr.push(std::move(v));
}

void insertFront(const rt::Value& arr, const rt::Value& v) {
  rt::ValueList all = arr.items();
  arr.clear();
  arr.push(v);
  for (auto& x : all) arr.push(std::move(x));
}

// Compares pointers, so a clone of the same card does not match. The caller must pass a non-null
// record: an empty-slot marker converts to null and would equal a null argument.
int indexOfRecord(const rt::Value& arr, const std::shared_ptr<UserCardData>& c) {
  if (!arr.isArray()) return -1;
  for (size_t i = 0; i < arr.size(); ++i)
    if (arr[i].as<UserCardData>() == c) return static_cast<int>(i);
  return -1;
}

fl::Point pointer() {
  fl::Stage* stage = nullptr;
  if (auto root = VFlashRootNode::o()) stage = root->stage();
  if (!stage) stage = fl::Stage::main().get();
  return stage ? fl::Point{stage->mouseX(), stage->mouseY()} : fl::Point{};
}

std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }

void clickSound() {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
}

// The decks of "CDataDeck"; without any, one new empty deck per slot (logged).
rt::Value slotDecks() {
  rt::Value decks = CEngine::getData("CDataDeck");
  if (decks.isArray() && !decks.empty()) return decks;
  CToolLog::o()->warn("CardEditView: no decks in CDataDeck; every slot starts as a new empty deck");
  rt::Value out = rt::Value::array();
  for (int id = 1; id <= kSlots; ++id)
    out.push(rt::Value(std::make_shared<DeckData>(rt::Value::object(
        {{"uid", 0}, {"deckid", id}, {"isdefault", 0}, {"deckcontent", rt::Value::array()}}))));
  return out;
}
}  // namespace

// Only stores its arguments; the building waits for onInitialize, since _initView calls
// shared_from_this(), which does not work in a constructor. A deckId of 0 asks for the default
// deck.
CardEditView::CardEditView(std::shared_ptr<fl::MovieClip> mc, rt::Value userCardsArr, rt::Value deckArray,
                           double deckId)
    : VFlashLayer("CardEditView"),
      _contentMC(std::move(mc)),
      _userCards(std::move(userCardsArr)),
      _deckArray(std::move(deckArray)),
      _initDeckId(deckId) {}

CardEditView::~CardEditView() { stopTapTimer(); }

std::shared_ptr<DeckData> CardEditView::newEmptyDeck(double deckId) {
  return std::make_shared<DeckData>(rt::Value::object(
      {{"uid", 0}, {"deckid", deckId}, {"isdefault", 0}, {"deckcontent", rt::Value::array()}}));
}

// The order of the steps matters. The menu entries must exist before selectInitialSlot marks one,
// the mark must be set before the edited deck is looked up, and the deck needs a content array
// before collectNotUsed walks it. _initView then builds the lists from both arrays, and the
// tutorial comes last because it works on those lists and buttons.
void CardEditView::onInitialize() {
  VFlashLayer::onInitialize();
  _deckCardsMinCount = DeckRules::deckMinCount();
  _curDeck = nullptr;
  _insertedCurDeckArray = rt::Value::array();
  _alldeckCardsArray = rt::Value::array();
  _menus = CardSelectorLists::build();
  _deckParser = std::make_shared<DeckParser>();
  _usedArray = rt::Value::array();
  // The editor works on clones, so the records it was handed stay as they are. Entries of another
  // type are dropped here, which is why later loops over _usedArray convert without a null check.
  if (_userCards.isArray())
    for (const auto& v : _userCards.items())
      if (auto card = v.as<UserCardData>()) _usedArray.push(rt::Value(card->clone()));
  rt::Value decks = slotDecks();
  _deckArr = _deckParser->_convertToUserCardWithAllCards(_usedArray, decks, _deckArr);
  _cardSwitchContentArr = rt::Value::array();
  for (int id = 1; id <= kSlots; ++id)
    _cardSwitchContentArr.push(rt::Value::object({{"type", Codes::SSLIST_DECK},
                                                  {"deckId", id},
                                                  {"text", text("SSLIST_DECK_" + std::to_string(id))},
                                                  {"isSelected", id == 1}}));
  selectInitialSlot();
  // The deck being edited.
  if (_deckArr.isArray())
    for (size_t i = 0; i < _deckArr.size() && i < _cardSwitchContentArr.size(); ++i) {
      // Decks and menu entries are paired by index, not by deck id, so _deckArr has to be in slot
      // order.
      auto deck = _deckArr[i].as<DeckData>();
      if (deck && _cardSwitchContentArr[i].get("isSelected").truthy()) {
        _curDeck = deck;
        break;
      }
    }
  // With three decks and slot 4 marked the loop ends without a match, and slot 4 starts as a new
  // empty deck.
  if (!_curDeck) _curDeck = newEmptyDeck(_getCurDeckId());
  if (!_curDeck->deckcontent().isArray()) _curDeck->deckcontent(rt::Value::array());
  // The ids of the edited slot as the deck module lists them.
  for (const auto& d : decks.items())
    if (auto deck = d.as<DeckData>(); deck && deck->deckId() == _getCurDeckId()) {
      if (deck->deckcontent().isArray()) _alldeckCardsArray = deck->deckcontent();
      break;
    }
  collectNotUsed();
  if (_contentMC) addChild(_contentMC);
  _initView();
  if (!GuideService::inst()->isGuide(GUIDE, 2)) runTutorial();
}

// With _initDeckId 3 only the entry with deckId 3 is marked. With 0 each entry follows isDefault()
// of the deck at its index; should several be default, the later lookups take the first marked
// one. An id such as 7 marks nothing, _getCurDeckId() then gives 0, and the fallback below marks
// slot 1.
void CardEditView::selectInitialSlot() {
  const auto& entries = _cardSwitchContentArr;
  if (_initDeckId != 0) {
    for (const auto& e : entries.items()) e.set("isSelected", e.get("deckId").toNumber() == _initDeckId);
  } else {
    for (const auto& e : entries.items()) e.set("isSelected", false);
    if (_deckArr.isArray())
      for (size_t i = 0; i < _deckArr.size() && i < entries.size(); ++i) {
        auto deck = _deckArr[i].as<DeckData>();
        entries[i].set("isSelected", deck && deck->isDefault());
      }
  }
  if (_getCurDeckId() != 0) return;
  // No slot matches (an unknown id, or no default deck): the first slot, so no other id is ever sent.
  CToolLog::o()->info("CardEditView: deck id " + rt::Value(_initDeckId).toString() +
                      " matches no slot; slot 1 is edited");
  entries[0].set("isSelected", true);
}

double CardEditView::_getCurDeckId() const {
  if (!_cardSwitchContentArr.isArray()) return 0;
  for (const auto& e : _cardSwitchContentArr.items())
    if (e.get("isSelected").truthy()) return e.get("deckId").toNumber();
  return 0;
}

// A missing child is logged and given back as null. listen() skips a null, so the screen still
// opens, only without that button's action.
std::shared_ptr<fl::InteractiveObject> CardEditView::button(const std::string& name) const {
  if (!_contentMC) return nullptr;
  auto b = _contentMC->getChild<fl::InteractiveObject>(name);
  if (!b) CToolLog::o()->error("CardEditView: the art has no " + name);
  return b;
}

void CardEditView::_initView() {
  auto listen = [this](const std::shared_ptr<fl::InteractiveObject>& o, rt::EventListener l) {
    if (!o) return;
    o->addEventListener(fl::MouseEvent::CLICK, l);
    _clickListeners.emplace_back(o, std::move(l));
  };
  _closeBtn = button("close_btn");
  listen(_closeBtn, rt::EventListener::bind(this, &CardEditView::_onCloseBtnClick));
  if (_contentMC) {
    _curDeckCardNumsText = _contentMC->getChild<fl::TextField>("deck_card_nums_text");
    _curDeckCardLevelTotalText = _contentMC->getChild<fl::TextField>("deck_card_level_text");
  }
  if (!_curDeckCardNumsText) _curDeckCardNumsText = std::make_shared<fl::TextField>();
  if (!_curDeckCardLevelTotalText) _curDeckCardLevelTotalText = std::make_shared<fl::TextField>();
  CFontUtils::setEmbeddedFonts(_curDeckCardNumsText);
  CFontUtils::setEmbeddedFonts(_curDeckCardLevelTotalText);

  _cardSelList = std::make_shared<CardEditSelectList>(_notUsedCardArray);
  addChildTo(_cardSelList, 4, 65);
  _selectSortUtil = std::make_shared<SelectSortUtil>(_notUsedCardArray, _cardSelList, Codes::SSLIST_SORT_ORDERID_HL);
  _selectSortUtil->orderidHLSort(nullptr, true);

  if (_contentMC) _cardIndexMC = _contentMC->getChild<fl::MovieClip>("cardIndexMC");
  if (_cardIndexMC) _cardIndexMC->gotoAndStop(_curDeck->deckId());

  _saveBtn = button("save_btn");
  listen(_saveBtn, rt::EventListener::bind(this, &CardEditView::_onSaveBtnClick));
  _sortBtn = button("sort_btn");
  listen(_sortBtn, rt::EventListener::bind(this, &CardEditView::_onSortBtnClick));
  _switchCardgroupBtn = button("switch_cardgroup_btn");
  listen(_switchCardgroupBtn, rt::EventListener::bind(this, &CardEditView::_onSwitchCardgroupBtnClick));
  _filterBtn = button("filter_btn");
  listen(_filterBtn, rt::EventListener::bind(this, &CardEditView::_onFilterBtnClick));

  // Counted before padDeck puts markers into the same array. With 6 cards padded to 10 entries,
  // say, the count stays 6, which is both the number shown and the index of the first marker,
  // where moveIntoDeck puts the next card.
  _deckCardCount = static_cast<uint32_t>(_curDeck->deckcontent().size());
  padDeck();
  _deckList = std::make_shared<CardEditDeckList>(_curDeck->deckcontent());
  addChildTo(_deckList, 190, 100);
  _setCurDeckCardNumsByValue(_deckCardCount);
  _setCurDeckCardLevelTotalByValue();
  _hitTouchItemData = nullptr;

  // The scene is looked for two levels up, so the view must already hang under it when it
  // initializes. Otherwise _scene stays empty and the filter bar is added to the view itself.
  if (auto p = parent()) _scene = std::dynamic_pointer_cast<VFlashLayerScene>(p->parent() ? p->parent()->shared_from_this() : nullptr);

  std::weak_ptr<CardEditView> me = std::static_pointer_cast<CardEditView>(shared_from_this());
  _onCardItem = gpu::EventListener::bindWeak(me, &CardEditView::_onCardItemTapHandler);
  _onDeckItem = gpu::EventListener::bindWeak(me, &CardEditView::_onDeckItemTapHandler);
  CEventBus::sharedBus()->addEventListener(CardEditSelectUnit::EVENT, _onCardItem);
  CEventBus::sharedBus()->addEventListener(CardEditDeckUnit::EVENT, _onDeckItem);

  if (auto cls = CClass::getClassDirect("card.edit.filter.bar", kLibrary)) _filterBar = cls->createAs<fl::MovieClip>();
  if (!_filterBar) {
    CToolLog::o()->error("CardEditView: card.edit.filter.bar of card_edit.swf is missing; an empty bar stands in");
    _filterBar = std::make_shared<fl::MovieClip>();
  }
  _filterBar->setX(0);
  _filterBar->setY(0);
  _filterBar->setVisible(false);
  // On the scene's layer the bar is no child of this view and does not leave with it, so dispose()
  // removes it by hand.
  if (auto scene = _scene.lock())
    scene->aboveLayer()->addChild(_filterBar);
  else
    addChild(_filterBar);
  auto bar = _filterBar->getChild<fl::DisplayObjectContainer>("filterSelBar");
  auto part = [&](const char* name) { return bar ? bar->getChild<fl::InteractiveObject>(name) : nullptr; };
  auto label = [&](const char* name) {
    auto t = bar ? bar->getChild<fl::TextField>(name) : nullptr;
    if (t) CFontUtils::setEmbeddedFonts(t);
    return t;
  };
  _filterLevelBtn = part("filterLevelBtn");
  _filterLevelBtnText = label("filterLevelBtnText");
  _filterRaceBtn = part("filterRaceBtn");
  _filterRaceBtnText = label("filterRaceBtnText");
  _filterAttrBtn = part("filterAttrBtn");
  _filterAttrBtnText = label("filterAttrBtnText");
  _filterRarityBtn = part("filterRarityBtn");
  _filterRarityBtnText = label("filterRarityBtnText");
  if (!bar) CToolLog::o()->error("CardEditView: the filter bar has no filterSelBar");
  auto both = [&](const std::shared_ptr<fl::InteractiveObject>& b, const std::shared_ptr<fl::TextField>& t,
                  void (CardEditView::*fn)(rt::Event&)) {
    listen(b, rt::EventListener::bind(this, fn));
    listen(t, rt::EventListener::bind(this, fn));
  };
  both(_filterLevelBtn, _filterLevelBtnText, &CardEditView::_onFilterLevelBtnClick);
  both(_filterRaceBtn, _filterRaceBtnText, &CardEditView::_onFilterRaceBtnClick);
  both(_filterAttrBtn, _filterAttrBtnText, &CardEditView::_onFilterAttrBtnClick);
  both(_filterRarityBtn, _filterRarityBtnText, &CardEditView::_onFilterRarityBtnClick);

  _onStageClick = CSystemEvent::MouseFunction::bindWeak(me, &CardEditView::_checkHitNotFilterBarArea);
  CSystemEvent::addStageClick(_onStageClick);
}

void CardEditView::padDeck() { DeckRules::padWithEmptySlots(_curDeck->deckcontent(), _deckCardsMinCount); }

void CardEditView::_setCurDeckCardNumsByValue(uint32_t value) {
  if (_curDeckCardNumsText) DeckRules::showCardCount(*_curDeckCardNumsText, value, _deckCardsMinCount);
}

void CardEditView::_setCurDeckCardLevelTotalByValue() {
  if (!_curDeckCardLevelTotalText) return;
  double total = _curDeck ? DeckRules::levelTotal(_curDeck->deckcontent()) : 0;
  DeckRules::showLevelTotal(*_curDeckCardLevelTotalText, total, DeckRules::currentCost());
}

// ---- saving -------------------------------------------------------------------------------------------------

void CardEditView::_onSaveBtnClick(rt::Event&) {
  if (!_curDeck) return;
  std::weak_ptr<CardEditView> me = std::static_pointer_cast<CardEditView>(shared_from_this());
  DeckRules::save(_curDeck->deckcontent(), _deckCardsMinCount, [me](const rt::Value& ids) {
    if (auto self = me.lock()) self->_doSetDeck(ids);
  });
}

// Sends only for a whole id from 1 to 4. NaN, which stands for no deck, fails the range test
// because comparisons with it are false; 0 and 5 fail it too, and 2.5 passes the range but not the
// whole-number test.
void CardEditView::_doSetDeck(const rt::Value& deckOidArray) {
  double id = _curDeck ? _curDeck->deckId() : NAN;
  if (!(id >= 1 && id <= kSlots) || std::trunc(id) != id) {
    CToolLog::o()->error("CardEditView: deck id " + rt::Value(id).toString() + " is no slot; nothing is sent");
    return;
  }
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CardEditView> me = std::static_pointer_cast<CardEditView>(shared_from_this());
  CRemoteCall::o()->request(kRoute, rt::Value::object({{"deckid", id}, {"deckcontent", deckOidArray}}),
                            CRemoteCall::Action([me](const rt::Value& reply) {
                              // Outside the check for the view: the overlay must come down even
                              // when the view is gone, or it would go on covering the next screen.
                              CEngine::exitModule(kOverlay);
                              if (auto self = me.lock()) self->onSetDeckReply(reply);
                            }));
}

// Only a status of "ok" leads to closeHandler(). After a failed or refused save the screen stays
// open with the deck as edited, so the player can change it and save again.
void CardEditView::onSetDeckReply(const rt::Value& reply) {
  if (_disposed) return;
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    CardEditFailure::show(std::string("CardEditView: ") + kRoute + ": the deck was not saved", reply);
    return;
  }
  if (!rt::Value::strictEquals(reply.get("status"), rt::Value("ok"))) {
    CToolLog::o()->warn(std::string("CardEditView: ") + kRoute + ": the server refused the deck: " +
                        rt::JSON::stringify(reply));
    MessageBox::popWithData(text("CARDGROUD_SET_FAILURE"));
    return;
  }
  rt::Value decks = nullptr;
  rt::Value alldecks = reply.get("alldecks");
  if (alldecks.isArray() && !alldecks.empty()) {
    // The server has already accepted the deck at this point. A parse error therefore counts as a
    // reply without decks: it is logged, CDataDeck keeps its old value and the screen still
    // closes.
    try {
      DeckParser parser;
      decks = parser.initWithData(reply);
    } catch (const rt::Error& e) {
      CToolLog::o()->error(std::string("CardEditView: the saved decks cannot be read: ") + e.what());
      decks = nullptr;
    }
  }
  if (decks.isArray() && !decks.empty())
    CEngine::setData("CDataDeck", decks, true);
  else
    CToolLog::o()->error(std::string("CardEditView: ") + kRoute + ": the save reply carries no decks; the decks held are kept: " +
                         rt::JSON::stringify(reply));
  closeHandler();
}

void CardEditView::_onSwitchCardgroupBtnClick(rt::Event&) {
  // The added cards leave the deck only when a slot is chosen: a menu closed without a choice keeps
  // the deck as the lists show it.
  openSelector(_cardSwitchContentArr);
}

// Takes the cards added since the last switch back out of the deck, matched by order id. A card
// the player has already moved out again is simply not found.
void CardEditView::_restoreSelList() {
  if (_insertedCurDeckArray.empty() || !_curDeck) return;
  const rt::Value& content = _curDeck->deckcontent();
  for (const auto& v : _insertedCurDeckArray.items()) {
    double id = v.as<UserCardData>()->cardOrderId();
    // Backwards, because eraseAt shifts the entries after i: taking x out of [a, x, b] moves b
    // from 2 to 1, and b has already been looked at.
    for (size_t i = content.size(); i-- > 0;)
      if (auto c = content[i].as<UserCardData>(); c && c->cardOrderId() == id) eraseAt(content, i);
  }
  _insertedCurDeckArray = rt::Value::array();
}

// _restoreSelList must run first, while _curDeck is still the deck being left; it also empties the
// list of added cards, so the new slot starts with none.
void CardEditView::switchToChosenSlot() {
  _restoreSelList();
  rt::Value decks = slotDecks();
  rt::Value cards = CEngine::getData("CDataCards");
  _deckArr = _deckParser->_convertToUserCardWithAllCards(_usedArray, decks, _deckArr);
  refreshView(_deckArr, cards);
}

void CardEditView::refreshView(const rt::Value& deckArr, const rt::Value& userCardsArray) {
  _deckArr = deckArr;
  _userCards = userCardsArray;
  if (deckArr.isArray()) {
    _curDeck = nullptr;
    for (size_t j = 0; j < deckArr.size() && j < _cardSwitchContentArr.size(); ++j) {
      auto deck = deckArr[j].as<DeckData>();
      if (deck && _cardSwitchContentArr[j].get("isSelected").truthy()) {
        _curDeck = deck;
        break;
      }
    }
    if (!_curDeck) {
      _curDeck = newEmptyDeck(_getCurDeckId());
      deckArr.push(rt::Value(_curDeck));
    }
  }
  if (!_curDeck) return;
  if (!_curDeck->deckcontent().isArray()) _curDeck->deckcontent(rt::Value::array());
  collectNotUsed();
  _selectSortUtil->configData(_notUsedCardArray);
  if (const auto& grid = _cardSelList->scrollBox()) {
    // collectNotUsed made a new array, so the grid must be given the sorter's result; the array it
    // held belongs to the slot just left.
    grid->dataProvider = _selectSortUtil->update();
    grid->reload();
    grid->scrollToIndex(0, 0, 100);
  }
  if (_cardIndexMC) _cardIndexMC->gotoAndStop(_getCurDeckId());
  _deckCardCount = static_cast<uint32_t>(_curDeck->deckcontent().size());
  _setCurDeckCardNumsByValue(_deckCardCount);
  _setCurDeckCardLevelTotalByValue();
  if (const auto& grid = _deckList->scrollBox()) {
    // padDeck changes the very array the grid is given here, so it has to come before reload() for
    // the empty slots to be drawn.
    grid->dataProvider = _curDeck->deckcontent();
    padDeck();
    grid->reload();
    grid->scrollToIndex(0, 0, 100);
  }
}

void CardEditView::_onCloseBtnClick(rt::Event&) { closeHandler(); }

void CardEditView::closeHandler() { CEngine::exitModule(kModule); }

// Does its work once. The flag goes up first, so that late item events, menu choices and save
// replies return at once.
void CardEditView::dispose() {
  if (_disposed) return;
  _disposed = true;
  VFlashLayer::dispose();
  // This screen's lock goes before the overview's next step takes its own.
  if (_guideMC) GuideManager::inst()->unlock();
  if (_guideEndPending) {
    _guideEndPending = false;
    CEventBus::sharedBus()->dispatchEventWith(GUIDE_END_EVENT);
  }
  CEventBus::sharedBus()->removeEventListener(CardEditSelectUnit::EVENT, _onCardItem);
  CEventBus::sharedBus()->removeEventListener(CardEditDeckUnit::EVENT, _onDeckItem);
  CSystemEvent::removeStageClick(_onStageClick);
  // The filter bar lives on the scene's layer: none of its buttons may keep a listener of this screen.
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  // Nothing armed may fire after the screen: no late long press, no late filter toggle.
  stopTapTimer();
  _filterToggle.cancel();
  _deckScroll.cancel();
  if (_filterBar && _filterBar->parent() && _filterBar->parent() != this)
    _filterBar->parent()->removeChild(_filterBar);
  CEngine::destroyModule(kModule);
}

// ---- touch ----------------------------------------------------------------------------------------------

void CardEditView::_onCardItemTapHandler(gpu::Event& e) { onItem(e.data(), SELECT_ITEM_TYPE); }
void CardEditView::_onDeckItemTapHandler(gpu::Event& e) { onItem(e.data(), DECK_ITEM_TYPE); }

void CardEditView::stopTapTimer() {
  if (!_tapTimer) return;
  _tapTimer->stop();
  _tapTimer->removeEventListener(rt::Timer::TIMER, _onLongTap);
  _tapTimer = nullptr;
}

bool CardEditView::tapTimerRunning() const { return _tapTimer && _tapTimer->running(); }

// Tells a tap from a drag. Each axis is tested on its own, and a move of exactly IN_PLACE_PX
// already counts as a drag.
bool CardEditView::inPlace(double preX, double preY) const {
  fl::Point p = pointer();
  return std::fabs(preX - p.x) < IN_PLACE_PX && std::fabs(preY - p.y) < IN_PLACE_PX;
}
bool CardEditView::_isSelListItemOriginal() const { return inPlace(_selListScrollTargetPreX, _selListScrollTargetPreY); }
bool CardEditView::_isDeckListItemOriginal() const {
  return inPlace(_deckListScrollTargetPreX, _deckListScrollTargetPreY);
}

// A press arms the one-shot long-press timer and notes the record, the list and the pointer
// position. The release stops the timer and moves the card to the other list, but only if that
// list's short click is on, the pointer has stayed in place and the long press has not fired. Each
// press clears _tapCheckSuccess, so an earlier long press does not block the next tap.
void CardEditView::onItem(const rt::Value& payload, int type) {
  if (_disposed || !payload.isObject()) return;
  auto card = payload.get("userCard").as<UserCardData>();
  if (payload.get("itemDown").truthy()) {
    _tapCheckSuccess = false;
    stopTapTimer();
    _tapTimer = std::make_shared<rt::Timer>(LONG_PRESS_MS, 1);
    _tapTimer->addEventListener(rt::Timer::TIMER, _onLongTap);
    _tapTimer->start();
    _hitTouchItemData = card;
    fl::Point p = pointer();
    if (type == SELECT_ITEM_TYPE) {
      _selListScrollTargetPreX = p.x;
      _selListScrollTargetPreY = p.y;
    } else {
      _deckListScrollTargetPreX = p.x;
      _deckListScrollTargetPreY = p.y;
    }
    _curTapItemType = type;
    return;
  }
  // The release must come from the record that was pressed. Testing card first also drops a
  // payload without a record, which would otherwise equal an empty _hitTouchItemData.
  if (!payload.get("itemUp").truthy() || !card || card != _hitTouchItemData) return;
  stopTapTimer();
  bool select = type == SELECT_ITEM_TYPE;
  bool off = select ? _shortClickDisabled : _deckShortClickDisabled;
  bool still = select ? _isSelListItemOriginal() : _isDeckListItemOriginal();
  if (off || !still || _tapCheckSuccess || !_hitTouchItemData) return;
  if (select)
    moveIntoDeck(_hitTouchItemData);
  else
    moveOutOfDeck(_hitTouchItemData);
}

void CardEditView::_onCardItemLongTapTimer(rt::Event&) {
  stopTapTimer();
  // Set before the checks below, so a press held this long does not move the card on release, even
  // when the long press is switched off or the pointer has moved.
  _tapCheckSuccess = true;
  auto card = std::make_shared<Card>();
  if (_curTapItemType == DECK_ITEM_TYPE) {
    if (_deckLongClickDisabled || !_isDeckListItemOriginal()) return;
  } else if (_longClickDisabled || !_isSelListItemOriginal()) {
    return;
  }
  if (!_hitTouchItemData) return;
  card->initWithData(_hitTouchItemData->generateCardData());
  CEngine::enterModule("CModuleCardShow", rt::Value(card));
  clickSound();
}

// Removes the record from the array the grid shows and returns its index, which
// reload_removeItemAtIndex needs afterwards; -1 means the grid does not show it and nothing was
// changed.
int CardEditView::_removeSelListItem(const std::shared_ptr<UserCardData>& hitItem) {
  const auto& grid = _cardSelList ? _cardSelList->scrollBox() : nullptr;
  if (!grid) return -1;
  int i = indexOfRecord(grid->dataProvider, hitItem);
  if (i >= 0) eraseAt(grid->dataProvider, static_cast<size_t>(i));
  return i;
}

int CardEditView::_removeDeckListItem(const std::shared_ptr<UserCardData>& hitItem) {
  if (!_curDeck) return -1;
  int i = indexOfRecord(_curDeck->deckcontent(), hitItem);
  if (i >= 0) eraseAt(_curDeck->deckcontent(), static_cast<size_t>(i));
  return i;
}

// Puts the card behind the last real card of the deck. No deck rule is checked here; that waits
// for the save.
void CardEditView::moveIntoDeck(const std::shared_ptr<UserCardData>& c) {
  int i = _removeSelListItem(c);
  if (i < 0) return;
  const auto& selGrid = _cardSelList->scrollBox();
  selGrid->reload_removeItemAtIndex(i);
  // If the grid shows this same array, the card is already gone. If the sorter gave the grid
  // another array, the card has to be removed here too, or it would come back with the next sort
  // or filter.
  for (size_t k = 0; k < _notUsedCardArray.size(); ++k)
    if (_notUsedCardArray[k].as<UserCardData>()->cardOrderId() == c->cardOrderId()) {
      eraseAt(_notUsedCardArray, k);
      break;
    }
  _selectSortUtil->configData(_notUsedCardArray);
  _insertedCurDeckArray.push(rt::Value(c));
  const rt::Value& content = _curDeck->deckcontent();
  // With 6 cards in 10 entries the new card replaces the marker at index 6. With 8 cards in 8
  // entries there is no marker left to replace, so the card is pushed at the end.
  if (_deckCardCount > 8 || _deckCardCount >= content.size())
    content.push(rt::Value(c));
  else
    content.setAt(_deckCardCount, rt::Value(c));
  ++_deckCardCount;
  if (const auto& grid = _deckList->scrollBox()) grid->reload();
  // The count has already gone up, so count - 1 is the index of the card just placed.
  scrollDeckTo(_deckCardCount - 1);
  afterMove();
}

void CardEditView::moveOutOfDeck(const std::shared_ptr<UserCardData>& c) {
  int i = _removeDeckListItem(c);
  if (i < 0) return;
  const auto& grid = _deckList->scrollBox();
  // Index 7 scrolls to 3, the cell one row above in the four-wide grid; an index below 5 is used
  // as it is.
  scrollDeckTo(static_cast<unsigned>(i < 5 ? i : i - 4));
  if (_deckCardCount > 0) --_deckCardCount;
  // Tested after the count went down. With a minimum of 10, going from 10 cards to 9 adds a marker
  // and keeps ten entries, while going from 12 to 11 adds none. The marker goes to the end, so the
  // real cards stay together in front and the count remains the index of the first marker.
  if (_deckCardCount < _deckCardsMinCount) _curDeck->deckcontent().push(DeckRules::emptySlot());
  if (grid) grid->reload();
  if (const auto& selGrid = _cardSelList->scrollBox()) {
    // The grid may show _notUsedCardArray itself or another array from the sorter. For one shared
    // object a single insert serves both, and a second would list the card twice. The test comes
    // before the next line, which can give the grid a new array.
    bool shared = selGrid->dataProvider.identity() == _notUsedCardArray.identity();
    if (!selGrid->dataProvider.isArray()) selGrid->dataProvider = rt::Value::array();
    insertFront(selGrid->dataProvider, rt::Value(c));
    selGrid->reload_addItemAtIndex(0);
    if (!shared) insertFront(_notUsedCardArray, rt::Value(c));
  } else {
    insertFront(_notUsedCardArray, rt::Value(c));
  }
  _selectSortUtil->configData(_notUsedCardArray);
  afterMove();
}

void CardEditView::scrollDeckTo(unsigned index) {
  // On the next turn: the list's own handling of the same release (which stops its scrolling) comes
  // first.
  _deckScroll = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak_from_this(),
                                                                     [this, index] {
                                                                       const auto& grid = _deckList ? _deckList->scrollBox() : nullptr;
                                                                       // The guard covers a destroyed view, _disposed one
                                                                       // that has closed but is still held somewhere.
                                                                       if (grid && !_disposed) grid->scrollToIndex(index, 0, 500);
                                                                     }),
                                         0);
}

// The callers must have updated _deckCardCount and the deck content first, as both texts are
// written from them.
void CardEditView::afterMove() {
  _setCurDeckCardNumsByValue(_deckCardCount);
  _setCurDeckCardLevelTotalByValue();
  clickSound();
}

// ---- menus and the filter bar ---------------------------------------------------------------------------

// Every owned copy but those of the edited deck.
void CardEditView::collectNotUsed() {
  // A new array each time, so whoever holds the old one must be handed this one: refreshView
  // passes it to the sorter and from there to the grid.
  _notUsedCardArray = rt::Value::array();
  for (const auto& v : _usedArray.items()) {
    double id = v.as<UserCardData>()->cardOrderId();
    bool inDeck = false;
    for (const auto& c : _curDeck->deckcontent().items())
      if (auto card = c.as<UserCardData>(); card && card->cardOrderId() == id) inDeck = true;
    if (!inDeck) _notUsedCardArray.push(v);
  }
}

void CardEditView::openSelector(const rt::Value& list) {
  openScrollSelector(list, std::static_pointer_cast<CardEditView>(shared_from_this()), &CardEditView::_onUserScrollListSelectHandler);
}

void CardEditView::_onSortBtnClick(rt::Event&) { openSelector(_menus.sort); }

void CardEditView::_onFilterBtnClick(rt::Event&) {
  // Decided at the click, applied on the next turn (after the stage's own click handling).
  bool wasVisible = _filterBar && _filterBar->visible();
  // With the bar open, _checkHitNotFilterBarArea hides it during the same click. A toggle that
  // read the state only afterwards would find it hidden and open it again; the captured true makes
  // it end hidden.
  _filterToggle = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak_from_this(),
                                                                       [this, wasVisible] {
                                                                         if (_filterBar && !_disposed)
                                                                           _filterBar->setVisible(!wasVisible);
                                                                       }),
                                           0);
}

// Does nothing while the bar is hidden. The first call hides it, so a second one from the same
// click, as button and label both have the handler, opens no second menu.
void CardEditView::openFilterMenu(const rt::Value& list) {
  if (!_filterBar || !_filterBar->visible()) return;
  _filterBar->setVisible(false);
  openSelector(list);
}

void CardEditView::_onFilterLevelBtnClick(rt::Event&) { openFilterMenu(_menus.level); }
void CardEditView::_onFilterRaceBtnClick(rt::Event&) {
  // Tested here as well as in openFilterMenu, so that openRace() runs only when the menu is going
  // to open, and before _menus.race is passed on.
  if (_filterBar && _filterBar->visible()) _menus.openRace();
  openFilterMenu(_menus.race);
}
void CardEditView::_onFilterAttrBtnClick(rt::Event&) {
  if (_filterBar && _filterBar->visible()) _menus.openAttr();
  openFilterMenu(_menus.attr);
}
void CardEditView::_onFilterRarityBtnClick(rt::Event&) { openFilterMenu(_menus.rarity); }

// Closes the bar on a click elsewhere. The four buttons are spared, because openFilterMenu needs
// the bar still visible when it handles their click.
void CardEditView::_checkHitNotFilterBarArea(fl::MouseEvent& e) {
  if (!e.target() || !_filterBar || !_filterBar->visible()) return;
  for (const auto* b : {_filterLevelBtn.get(), _filterRaceBtn.get(), _filterAttrBtn.get(), _filterRarityBtn.get()})
    if (b && e.target() == b) return;
  _filterBar->setVisible(false);
}

// Receives the chosen entry of every menu this view opens. sortByCode goes first and returns true
// when it has dealt with the code; the other types are told apart below, each with its own field
// for the value.
void CardEditView::_onUserScrollListSelectHandler(const rt::Value& params) {
  if (_disposed || !params.isObject()) return;
  rt::Value t = params.get("type");
  if (!t.isNumber()) return;
  double type = t.asNumber();
  auto& util = *_selectSortUtil;
  if (util.sortByCode(type)) return;
  auto labelled = [&](const std::shared_ptr<fl::TextField>& label) {
    // The button's label takes the text of the chosen entry, so the bar names the current filter
    // when it is opened again.
    if (label) CFontUtils::setEmbeddedFonts(label, rt::Value(params.get("text").toString()));
  };
  if (type == Codes::SSLIST_DECK) {
    // The slot is read from the isSelected marks in _cardSwitchContentArr, not from params, so the
    // mark must already be on the chosen entry when this runs.
    switchToChosenSlot();
  } else if (type == Codes::SSLIST_RACE) {
    labelled(_filterRaceBtnText);
    util.selectRaceByGroupId(params.get("groupid").toNumber());
  } else if (type == Codes::SSLIST_ATTR) {
    labelled(_filterAttrBtnText);
    util.selectAttrByElementalId(params.get("elementalid").toNumber());
  } else if (type == Codes::SSLIST_LEVEL) {
    labelled(_filterLevelBtnText);
    util.selectLevelByValue(params.get("value").toNumber());
  } else if (type == Codes::SSLIST_RARITY) {
    labelled(_filterRarityBtnText);
    util.selectRarityByValue(params.get("value").toNumber());
  }
}

// ---- tutorial -------------------------------------------------------------------------------------------

std::optional<size_t> CardEditView::guideCardIndex() const {
  const auto& grid = _cardSelList ? _cardSelList->scrollBox() : nullptr;
  if (!grid || !grid->dataProvider.isArray() || !_curDeck) return std::nullopt;
  const rt::Value& data = grid->dataProvider;
  const rt::Value deck = DeckRules::realCards(_curDeck->deckcontent());
  const DeckRules::Cost cost = DeckRules::currentCost();
  // The card the tutorial moves into the deck: one the save that follows will accept.
  auto accepted = [&](const rt::Value& card) {
    // A new array for each trial, so that no trial card stays in the deck or in the next trial.
    rt::Value with = rt::Value::array();
    for (const auto& e : deck.items()) with.push(e);
    with.push(card);
    return DeckRules::brokenRule(with, cost).empty();
  };
  std::optional<size_t> chosen;
  for (size_t i = 0; i < data.size(); ++i) {
    auto c = data[i].as<UserCardData>();
    if (!c || !accepted(data[i])) continue;
    if (c->cardId() == GUIDE_CARD_ID) return i;
    if (!chosen) chosen = i;
  }
  return chosen;
}

// Prepares the lists, then runs the steps as a series in which each one starts when the step
// before calls done. A step that finds the view gone returns without calling it, and the series
// goes no further.
void CardEditView::runTutorial() {
  _tutorialRan = true;
  // Card 50111 first in the owned list, or, when the deck would refuse it (a card of its type already
  // in), the first owned card the deck accepts.
  const std::optional<size_t> guideCard = guideCardIndex();
  _tutorialCard = guideCard.has_value();
  if (const auto& grid = _cardSelList->scrollBox(); grid && grid->dataProvider.isArray() && guideCard) {
    const rt::Value& data = grid->dataProvider;
    // The steps below take the card from index 0 and point at the first cell, so the chosen card
    // has to be there. A swap keeps the rest in place: a card at index 4 changes places with the
    // one at 0. The reload makes the cells follow before one is pointed at.
    if (*guideCard != 0) {
      rt::Value first = data[0];
      data.setAt(0, data[*guideCard]);
      data.setAt(*guideCard, first);
      grid->reload();
    }
  }
  // These flags stop only what the player does through onItem and the long-press timer; the
  // tutorial's own move calls moveIntoDeck, which does not look at them.
  _longClickDisabled = _shortClickDisabled = _deckShortClickDisabled = _deckLongClickDisabled = true;
  if (const auto& g = _cardSelList->scrollBox()) g->SetActive(false);
  if (const auto& g = _deckList->scrollBox()) g->SetActive(false);
  _guideMC = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("carddeckedit"));
  if (!_guideMC) {
    CToolLog::o()->error("CardEditView: no guide picture carddeckedit; the deck tutorial cannot run");
    return;
  }
  addChild(_guideMC);
  _guideMC->gotoAndStop(2);

  std::weak_ptr<CardEditView> me = std::static_pointer_cast<CardEditView>(shared_from_this());
  auto lock = [](const std::shared_ptr<fl::DisplayObject>& target, CToolAsync::Done done) {
    GuideManager::inst()->autoLock(target, 0, "", 0, 0, 0, 0, [done] { done({}); });
  };
  auto firstCard = [me]() -> std::shared_ptr<UserCardData> {
    auto self = me.lock();
    const auto& grid = self ? self->_cardSelList->scrollBox() : nullptr;
    return grid && grid->dataProvider.size() ? grid->dataProvider[0].as<UserCardData>() : nullptr;
  };
  std::vector<CToolAsync::Task> steps = {
      [me, lock](CToolAsync::Done done) {
        if (auto self = me.lock(); self && !self->_disposed) lock(self->_guideMC, done);
      },
      [me, lock, firstCard](CToolAsync::Done done) {
        auto self = me.lock();
        if (!self || self->_disposed) return;
        self->_guideMC->gotoAndStop(3);
        std::shared_ptr<fl::DisplayObject> face;
        const auto& grid = self->_cardSelList->scrollBox();
        if (self->_tutorialCard && grid && !grid->units().empty())
          if (auto cell = std::dynamic_pointer_cast<CardEditSelectUnit>(grid->units()[0]))
            face = cell->GetCardDisplayObject();
        if (!face) {
          // No card to move (none owned, or each would break a deck rule): the guide leads on to the
          // save of the deck as it stands, which the server accepts.
          CToolLog::o()->warn(firstCard() ? "CardEditView: no owned card the deck accepts; the tutorial's card steps are skipped"
                                          : "CardEditView: the owned list is empty; the tutorial's card steps are skipped");
          self->_tutorialCard = false;
          done({});
          return;
        }
        lock(face, done);
      },
      [me, lock, firstCard](CToolAsync::Done done) {
        auto self = me.lock();
        if (!self || self->_disposed) return;
        UmengameManager::Event("EVENT_C1_EDITCARDDECK2");
        // Called directly, since a tap on the cell would be turned away in onItem by
        // _shortClickDisabled.
        if (auto c = firstCard(); c && self->_tutorialCard) self->moveIntoDeck(c);
        self->_guideMC->gotoAndStop(8);
        lock(self->_guideMC, done);
      },
      [me, lock](CToolAsync::Done done) {
        auto self = me.lock();
        if (!self || self->_disposed) return;
        self->_guideMC->gotoAndStop(5);
        // Dimmed while the save button is the target; the next step takes the filter off again.
        if (self->_switchCardgroupBtn) self->_switchCardgroupBtn->setFilters(CImageUtils::GetBrigtnessFilter(-100));
        lock(self->_saveBtn, done);
      },
      [me](CToolAsync::Done done) {
        auto self = me.lock();
        // Unlike the steps before, this one does not stop for a disposed view: the save may
        // already have closed the screen, and the lock must still be released and the guide moved
        // on.
        if (!self) return;
        UmengameManager::Event("EVENT_C1_EDITCARDDECK4");
        if (self->_switchCardgroupBtn) self->_switchCardgroupBtn->setFilters({});
        GuideManager::inst()->unlock();
        GuideService::inst()->nextGuide(GUIDE);
        done({});
      },
  };
  // Holds the view weakly like the steps. With the view gone or disposed no dispose() is left to
  // send the end event, so it goes out from here.
  CToolAsync::series(steps, [me](const CToolAsync::Args&) {
    auto self = me.lock();
    if (self && self->_guideMC && self->_guideMC->parent()) self->_guideMC->parent()->removeChild(self->_guideMC);
    // The overview's next step locks on a button under this screen: it starts once this screen has left,
    // whether the save was kept (the screen closes) or refused (the player closes the box, then the screen).
    if (self && !self->_disposed)
      self->_guideEndPending = true;
    else
      CEventBus::sharedBus()->dispatchEventWith(GUIDE_END_EVENT);
  });
}
