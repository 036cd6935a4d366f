/*
 * Lets the player build an arena deck by moving drafted cards between a selection list and a deck
 * list, then saves it or asks for a redraw. Touches on list items arrive over the event bus at
 * onItem, which tells a tap (move the card) from a long press (show the card) and a drag (do
 * nothing). _cardlistSelect holds the ids of the cards outside the deck, whatever the filter;
 * _cardSelDataProvider holds the records shown and is rebuilt from those ids on a filter change.
 * The deck list keeps its records in front and its empty slots behind, with _deckCardCount
 * counting the records.
 */
#include "pvp/ArenaCardEdit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/UserCardData.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "pvp/ArenaDraft.h"
#include "rewards/CardLists.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "ui/CListBase.h"
#include "ui/VFlashRootNode.h"

namespace {

using Codes = CSelectListItemTypeConsts;
constexpr const char* kEditOverlay = "CModuleNetworkLoading";
constexpr const char* kEditModule = "CModuleArenaCardEdit";
constexpr uint32_t kEditWhite = 0xFFFFFF, kEditRed = 0xFF0000;
// Indexed by filter type, in the order entry() numbers them: 0 race, 1 level, 2 element, 3 rarity.
// _prevFilterStatus and _filterBtnTexts use the same index, so the order must change in all of
// them together.
constexpr const char* kFilterFields[4] = {"groupid", "level", "elementalid", "rarity"};

void warnEdit(const std::string& what) { CToolLog::o()->warn("ArenaCardEdit: " + what); }

std::string editText(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

void editClick() {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
}

// The item events are handled without a position of their own, so the pointer is read from the
// stage: the root's stage first, then the main one, and (0, 0) when neither exists.
fl::Point editPointer() {
  fl::Stage* stage = nullptr;
  if (auto root = VFlashRootNode::o()) stage = root->stage();
  if (!stage) stage = fl::Stage::main().get();
  return stage ? fl::Point{stage->mouseX(), stage->mouseY()} : fl::Point{};
}

// An empty slot is a plain object, so as<UserCardData>() gives null for it. Counting, saving and
// resetting rely on that to skip slots.
rt::Value emptySlot() { return rt::Value::object({{"showEmpty", 1}}); }

// Compares record pointers, not card ids, so two copies of the same card in a draft stay distinct.
// Returns -1 for a null record, a value that is no array, or no match.
int indexOfRecord(const rt::Value& arr, const std::shared_ptr<UserCardData>& c) {
  if (!arr.isArray() || !c) return -1;
  for (size_t i = 0; i < arr.size(); ++i)
    if (arr[i].as<UserCardData>() == c) return static_cast<int>(i);
  return -1;
}

// Empties and refills the same array instead of building a new one, so a grid that shares the
// array sees the change.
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

// A record of the card tables alone (no owner, no instance id); none, logged, for an unknown id.
std::shared_ptr<UserCardData> arenaRecord(const rt::Value& id) {
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(id.toInt())) {
    warnEdit("card " + rt::JSON::stringify(id) + " is not in the card tables; left out");
    return nullptr;
  }
  // The record reads the card's fields: its own keys and the two typed ones.
  rt::Value fields = rt::Value::object();
  for (const auto& key : card->keys()) fields.set(key, card->get(key));
  fields.set("power", card->power());
  fields.set("leadership", card->leadership());
  return std::make_shared<UserCardData>(fields, false);
}

// Orders records on several fields, each with its own options: 16 compares numbers (else texts), 2 runs
// high to low (else low to high). Ties keep their order.
void sortOnFields(const rt::Value& arr, const std::vector<std::string>& keys, const std::vector<int>& options) {
  // Works on a copy of the items and then refills the original array, which keeps it shared with
  // its list.
  rt::ValueList items = arr.items();
  std::stable_sort(items.begin(), items.end(), [&](const rt::Value& a, const rt::Value& b) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // A key without an option falls back to 0, text from low to high. Options add up: 18 is 16 +
      // 2, numbers from high to low.
      const int opt = i < options.size() ? options[i] : 0;
      const rt::Value x = a.get(keys[i]), y = b.get(keys[i]);
      int c = 0;
      if (opt & 16) {
        const double p = x.toNumber(), q = y.toNumber();
        c = p < q ? -1 : (p > q ? 1 : 0);
      } else {
        const std::string p = x.toString(), q = y.toString();
        c = p < q ? -1 : (p > q ? 1 : 0);
      }
      if (c == 0) continue;
      return (opt & 2) ? c > 0 : c < 0;
    }
    // Equal on every key: neither goes first, which std::stable_sort needs for a valid order and
    // answers by keeping the present one.
    return false;
  });
  arr.clear();
  for (auto& v : items) arr.push(std::move(v));
}

// Makes one selector row. The selector's choice comes back to _onFilterListChanged, which reads
// type as the filter index and value as the wanted field value; value 0 means no filter of that
// type.
rt::Value entry(int type, const std::string& key, double value, bool selected) {
  return rt::Value::object({{"type", type}, {"text", editText(key)}, {"value", value}, {"isSelected", selected}});
}

}  // namespace

// Replaces a card list that is no array, or arena info that is no object, with an empty one, so
// later code can read both without checking their kind.
ArenaCardEdit::ArenaCardEdit(std::shared_ptr<fl::MovieClip> movieClip, rt::Value cardlist, rt::Value userArenaInfo)
    : VFlashLayer("ArenaCardEdit"),
      _movieClip(std::move(movieClip)),
      _cardlist(cardlist.isArray() ? std::move(cardlist) : rt::Value::array()),
      _userArenaInfo(userArenaInfo.isObject() ? std::move(userArenaInfo) : rt::Value::object()) {}

// Stops a running long-tap timer even if the layer is destroyed without dispose.
ArenaCardEdit::~ArenaCardEdit() { stopTapTimer(); }

// The lists must exist before bus events can reach onItem, so _initView runs first. The listeners
// are bound weakly, so the shared bus does not keep the screen alive, and are kept in members
// because dispose needs the same ones to remove them.
void ArenaCardEdit::onInitialize() {
  _initView();
  std::weak_ptr<ArenaCardEdit> me = std::static_pointer_cast<ArenaCardEdit>(shared_from_this());
  _onCardItem = gpu::EventListener::bindWeak(me, &ArenaCardEdit::_onCardItemTapHandler);
  _onDeckItem = gpu::EventListener::bindWeak(me, &ArenaCardEdit::_onDeckItemTapHandler);
  CEventBus::sharedBus()->addEventListener("KUserCardItemSelect", _onCardItem);
  CEventBus::sharedBus()->addEventListener("KUserDeckItemSelect", _onDeckItem);
}

std::shared_ptr<fl::InteractiveObject> ArenaCardEdit::part(const std::string& name) const {
  return _movieClip ? _movieClip->getChild<fl::InteractiveObject>(name) : nullptr;
}

// Ignores a null object, so buttons absent from the art need no check by the caller. The listener
// is bound to the plain this pointer; it is therefore recorded in _clickListeners, from which
// dispose must remove it.
void ArenaCardEdit::listen(const std::shared_ptr<fl::InteractiveObject>& o, void (ArenaCardEdit::*fn)(rt::Event&)) {
  if (!o) return;
  rt::EventListener l = rt::EventListener::bind(this, fn);
  o->addEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.emplace_back(o, std::move(l));
}

void ArenaCardEdit::_initView() {
  if (_movieClip) addChild(_movieClip);
  else warnEdit("no screen art; only the lists are shown");
  listen(part("close_btn"), &ArenaCardEdit::_onCloseClicked);
  listen(part("resetBtn"), &ArenaCardEdit::_onResetBtnClicked);
  listen(part("redrawBtn"), &ArenaCardEdit::_onDrawBtnClicked);
  listen(part("confirmBtn"), &ArenaCardEdit::_onConfirmBtnClicked);
  if (auto index = _movieClip ? _movieClip->getChild<fl::MovieClip>("cardIndexMC") : nullptr) index->gotoAndStop(5);

  size_t n = _cardlist.size();
  if (n > ArenaDraft::kMaxReadIds) {
    warnEdit("the draft list holds " + std::to_string(n) + " ids; only the first " +
             std::to_string(ArenaDraft::kMaxReadIds) + " are read");
    n = ArenaDraft::kMaxReadIds;
  }
  for (size_t i = 0; i < n; ++i) {
    // An unknown id is left out of both the shown list and _cardlistSelect, so the two start with
    // the same cards.
    auto record = arenaRecord(_cardlist[i]);
    if (!record) continue;
    _cardSelDataProvider.push(rt::Value(record));
    _cardlistSelect.push(record->cardId());
  }
  _cardSelList = CardLists::newList(CardLists::Kind::Select, _cardSelDataProvider);
  addChildTo(_cardSelList, 4, 65);
  // The deck starts as DECK_MIN_COUNT empty slots. Moves in and out keep the list at that length
  // until the deck holds more cards than that.
  for (unsigned i = 0; i < DECK_MIN_COUNT; ++i) _deckDataProvider.push(emptySlot());
  _deckList = CardLists::newList(CardLists::Kind::Deck, _deckDataProvider);
  addChildTo(_deckList, 190, 100);

  if (_movieClip) {
    _curDeckCardNumsText = _movieClip->getChild<fl::TextField>("deck_card_nums_text");
    _curDeckCardLevelTotalText = _movieClip->getChild<fl::TextField>("deck_card_level_text");
  }
  // Without art the counters write to detached fields, so the counter methods need no null checks.
  if (!_curDeckCardNumsText) _curDeckCardNumsText = std::make_shared<fl::TextField>();
  if (!_curDeckCardLevelTotalText) _curDeckCardLevelTotalText = std::make_shared<fl::TextField>();
  CFontUtils::setEmbeddedFonts(_curDeckCardNumsText);
  CFontUtils::setEmbeddedFonts(_curDeckCardLevelTotalText);
  _setCurDeckCardNumsByValue(0);
  _curDeckCardLevelTotalText->setText("0 / 28");
  _curDeckCardLevelTotalText->setTextColor(kEditWhite);

  // initFilters must come first: it sets the filter values and the default sort keys that the
  // filter pass reads. The pass with value 0 filters nothing out, but it counts the races, sorts
  // the cards and hands the list to the grid.
  initFilters();
  _filterDataProviderAndRefreshView(Codes::SSLIST_FILTER_RACE, 0);
}

// ---- touches -------------------------------------------------------------------------------------------

void ArenaCardEdit::stopTapTimer() {
  if (!_tapTimer) return;
  _tapTimer->stop();
  _tapTimer->removeEventListener(rt::Timer::TIMER, _onLongTap);
  _tapTimer = nullptr;
}

// True while the pointer is within MOVE_LIMIT of the press position on both axes; beyond it on
// either axis the touch counts as a drag.
bool ArenaCardEdit::_isSelListItemOriginal() const {
  const fl::Point p = editPointer();
  return std::abs(p.x - _selListScrollTargetPreX) < MOVE_LIMIT && std::abs(p.y - _selListScrollTargetPreY) < MOVE_LIMIT;
}

bool ArenaCardEdit::_isDeckListItemOriginal() const {
  const fl::Point p = editPointer();
  return std::abs(p.x - _deckListScrollTargetPreX) < MOVE_LIMIT &&
         std::abs(p.y - _deckListScrollTargetPreY) < MOVE_LIMIT;
}

// Handles press and release for both lists. A press remembers the record, the pointer position and
// the list type and starts the long-tap timer; a release moves the card only if it is on the same
// record, the pointer has hardly moved and the long tap has not fired.
void ArenaCardEdit::onItem(const rt::Value& payload, int type) {
  if (_disposed || !payload.isObject()) return;
  auto record = payload.get("userCard").as<UserCardData>();
  if (payload.get("itemDown").truthy()) {
    _tapCheckSuccess = false;
    // A press must end the timer of the press before it, or that one would fire against the new
    // record.
    stopTapTimer();
    _tapTimer = std::make_shared<rt::Timer>(LONG_TAP_MS, 1);
    _tapTimer->addEventListener(rt::Timer::TIMER, _onLongTap);
    _tapTimer->start();
    _hitTouchItemData = record;
    const fl::Point p = editPointer();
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
  // An empty slot has no record, so its release ends here, as does a release on another card than
  // the one pressed.
  if (!payload.get("itemUp").truthy() || !record || record != _hitTouchItemData) return;
  stopTapTimer();
  const bool still = type == SELECT_ITEM_TYPE ? _isSelListItemOriginal() : _isDeckListItemOriginal();
  if (!still || _tapCheckSuccess || !_hitTouchItemData) return;
  if (type == SELECT_ITEM_TYPE)
    moveIntoDeck(_hitTouchItemData);
  else
    moveOutOfDeck(_hitTouchItemData);
}

// Runs once the press has lasted LONG_TAP_MS. It opens the card view only if the pointer stayed
// put and the press was on a card.
void ArenaCardEdit::_onCardItemLongTapTimer(rt::Event&) {
  stopTapTimer();
  // Set before the movement test, so the release after a long press does not also move the card,
  // even when no card view opened.
  _tapCheckSuccess = true;
  const bool still = _curTapItemType == DECK_ITEM_TYPE ? _isDeckListItemOriginal() : _isSelListItemOriginal();
  if (!still || !_hitTouchItemData) return;
  auto card = std::make_shared<Card>();
  card->initWithData(_hitTouchItemData->generateCardData(false));
  CEngine::enterModule("CModuleCardShow", rt::Value(card));
  editClick();
}

// ---- moves ---------------------------------------------------------------------------------------------

int ArenaCardEdit::_removeSelListItem(const std::shared_ptr<UserCardData>& record) {
  const auto& grid = _cardSelList ? _cardSelList->scrollBox() : nullptr;
  const rt::Value& list = grid ? grid->dataProvider : _cardSelDataProvider;
  const int i = indexOfRecord(list, record);
  if (i >= 0) eraseAt(list, static_cast<size_t>(i));
  return i;
}

int ArenaCardEdit::_removeDeckListItem(const std::shared_ptr<UserCardData>& record) {
  const int i = indexOfRecord(_deckDataProvider, record);
  if (i >= 0) eraseAt(_deckDataProvider, static_cast<size_t>(i));
  return i;
}

// Takes the record out of the selection, puts it in the first empty deck slot or at the end, then
// refreshes both lists and the counters. A record no longer listed, for example because a filter
// pass has since made new ones, changes nothing.
void ArenaCardEdit::moveIntoDeck(const std::shared_ptr<UserCardData>& record) {
  const int i = _removeSelListItem(record);
  if (i < 0) return;
  // The record has already left the array; the grid gets the old index to update its rows.
  if (const auto& grid = _cardSelList->scrollBox()) grid->reload_removeItemAtIndex(i);
  // Drops a single id and stops, since a draft may hold the same card twice and the other copy
  // must stay selectable.
  for (size_t k = 0; k < _cardlistSelect.size(); ++k)
    if (_cardlistSelect[k].toNumber() == record->cardId()) {
      eraseAt(_cardlistSelect, k);
      break;
    }
  // Records fill the deck from the front, so _deckCardCount is also the index of the first empty
  // slot: with 3 cards the new one replaces slot 3. When no slot is left, the list grows by one.
  if (_deckCardCount <= DECK_MIN_COUNT && _deckCardCount < _deckDataProvider.size())
    _deckDataProvider.setAt(_deckCardCount, rt::Value(record));
  else
    _deckDataProvider.push(rt::Value(record));
  ++_deckCardCount;
  if (const auto& grid = _deckList->scrollBox()) grid->reload();
  scrollDeck(_deckCardCount - 1, 500);
  _setCurDeckCardNumsByValue(_deckCardCount);
  _setCurDeckCardLevelTotalByValue();
  editClick();
}

// The reverse of moveIntoDeck. The card goes to the front of the shown selection without being
// tested against the current filter; the next filter pass rebuilds that list from the ids.
void ArenaCardEdit::moveOutOfDeck(const std::shared_ptr<UserCardData>& record) {
  const int i = _removeDeckListItem(record);
  if (i < 0) return;
  // Scrolls near the gap: removing index 2 scrolls to 2, removing index 7 scrolls to 3.
  scrollDeck(static_cast<unsigned>(i < 5 ? i : i - 4), 500);
  if (_deckCardCount > 0) --_deckCardCount;
  // Taking out the record shortened the list by one. Below DECK_MIN_COUNT cards a new empty slot
  // at the end restores the length; above that the list may shrink.
  if (_deckCardCount <= DECK_MIN_COUNT - 1) _deckDataProvider.push(emptySlot());
  if (const auto& grid = _deckList->scrollBox()) grid->reload();
  insertFront(_cardSelDataProvider, rt::Value(record));
  if (const auto& grid = _cardSelList->scrollBox()) grid->reload_addItemAtIndex(0);
  _cardlistSelect.push(record->cardId());
  _setCurDeckCardNumsByValue(_deckCardCount);
  _setCurDeckCardLevelTotalByValue();
  editClick();
}

void ArenaCardEdit::scrollDeck(unsigned index, int ms) {
  const auto& grid = _deckList ? _deckList->scrollBox() : nullptr;
  if (grid) grid->scrollToIndex(index, 0, ms);
}

// A filter pass puts a new array in _cardSelDataProvider, so the grid must be given it again
// before the reload; otherwise it would go on showing the old one.
void ArenaCardEdit::reloadSelection() {
  if (const auto& grid = _cardSelList ? _cardSelList->scrollBox() : nullptr) {
    grid->dataProvider = _cardSelDataProvider;
    grid->reload();
    grid->scrollToIndex(0, 0, 100);
  }
}

// ---- counters ------------------------------------------------------------------------------------------

void ArenaCardEdit::_setCurDeckCardNumsByValue(unsigned count) {
  _curDeckCardNumsText->setText(std::to_string(count));
  const bool short_ = ButtonService::inst()->cardEditUnlocked() && count <= DECK_MIN_COUNT - 1;
  _curDeckCardNumsText->setTextColor(short_ ? kEditRed : kEditWhite);
}

// Empty slots add nothing. The final test also turns a negative or NaN sum into 0.
double ArenaCardEdit::levelSum() const {
  double sum = 0;
  for (const auto& v : _deckDataProvider.items())
    if (auto r = v.as<UserCardData>()) sum += r->level();
  return sum > 0 ? sum : 0;
}

void ArenaCardEdit::_setCurDeckCardLevelTotalByValue() {
  const double sum = levelSum();
  // The value's own text form is used here; std::to_string would write a double of 30 as
  // 30.000000.
  const std::string sumText = rt::Value(sum).toString();
  _curDeckCardLevelTotalText->setText(sumText + " / 28");
  // The whole text goes back to white first, so red from an earlier, higher sum does not remain.
  _curDeckCardLevelTotalText->setTextColor(kEditWhite);
  if (sum > LEVEL_LIMIT) {
    fl::TextFormat red;
    red.color = kEditRed;
    // Only the sum is coloured: for "30 / 28" the range is 0 to 2, which covers "30" and leaves
    // the rest white.
    _curDeckCardLevelTotalText->setTextFormat(red, 0, static_cast<int>(sumText.size()));
  }
}

// ---- buttons -------------------------------------------------------------------------------------------

void ArenaCardEdit::_onCloseClicked(rt::Event&) { CEngine::exitModule(kEditModule); }

// Moves the cards back one at a time, always the first in the deck, and reloads the lists once at
// the end. As each goes to the front of the selection, a deck of A, B, C ends up there as C, B, A.
void ArenaCardEdit::_onResetBtnClicked(rt::Event&) {
  while (_deckCardCount > 0) {
    int first = -1;
    for (size_t i = 0; i < _deckDataProvider.size(); ++i)
      if (_deckDataProvider[i].as<UserCardData>()) {
        first = static_cast<int>(i);
        break;
      }
    // Ends the loop if the count says cards remain but the list has none, which would otherwise
    // repeat forever.
    if (first < 0) break;
    // A copy, not a reference, because eraseAt clears the array that holds the original.
    rt::Value record = _deckDataProvider[static_cast<size_t>(first)];
    eraseAt(_deckDataProvider, static_cast<size_t>(first));
    insertFront(_cardSelDataProvider, record);
    _cardlistSelect.push(record.as<UserCardData>()->cardId());
    --_deckCardCount;
    if (_deckCardCount <= DECK_MIN_COUNT - 1) _deckDataProvider.push(emptySlot());
  }
  if (const auto& grid = _cardSelList->scrollBox()) grid->reload();
  if (const auto& grid = _deckList->scrollBox()) grid->reload();
  scrollDeck(0, 100);
  _setCurDeckCardNumsByValue(_deckCardCount);
  _setCurDeckCardLevelTotalByValue();
}

// Checks the level total first, then the number of cards, and sends nothing if either fails. Only
// records contribute ids, so empty slots do not count towards DECK_MIN_COUNT.
void ArenaCardEdit::_onConfirmBtnClicked(rt::Event&) {
  if (levelSum() > LEVEL_LIMIT) {
    MessageBox::popWithData(rt::Value(editText("CARD_EDIT_OVER_COST")));
    return;
  }
  rt::Value ids = rt::Value::array();
  for (const auto& v : _deckDataProvider.items())
    if (auto r = v.as<UserCardData>()) ids.push(r->cardId());
  if (ids.size() < DECK_MIN_COUNT) {
    MessageBox::popWithData(rt::Value(editText("CARD_EDIT_WARN2", rt::Value::object({{"value1", 8}}))));
    return;
  }
  CEngine::enterModule(kEditOverlay);
  std::weak_ptr<ArenaCardEdit> me = std::static_pointer_cast<ArenaCardEdit>(shared_from_this());
  CRemoteCall::o()->request(SAVE_ROUTE, rt::Value::object({{"cardlist", ids}}),
                            CRemoteCall::Action([me](const rt::Value& reply) {
                              // The overlay is closed before the screen is checked, so it goes
                              // away even if the screen was closed while the request ran.
                              CEngine::exitModule(kEditOverlay);
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              if (ArenaDraft::changeAccepted(reply)) {
                                CEngine::exitModule(kEditModule);
                                return;
                              }
                              warnEdit("the deck was not saved: " + rt::JSON::stringify(reply));
                              MessageBox::popWithData(rt::Value("发送错误"));
                            }));
}

void ArenaCardEdit::_onDrawBtnClicked(rt::Event&) {
  // Any run other than the coin run is paid in diamonds.
  const bool coins = _userArenaInfo.get("type").toNumber() == 0;
  const std::string currency = editText(coins ? "COMMON_COIN" : "COMMON_DIAMAND");
  const std::string question = editText(
      "ARENA_REDRAW_HINT", rt::Value::object({{"value1", _userArenaInfo.get("reset")}, {"value2", currency}}));
  std::weak_ptr<ArenaCardEdit> me = std::static_pointer_cast<ArenaCardEdit>(shared_from_this());
  QuestionBox::popWithData(rt::Value(question), [me] {
    if (auto self = me.lock(); self && !self->_disposed) self->_redraw();
  });
}

// Sends the redraw request, one at a time: _redrawPending blocks another until the reply arrives,
// and is cleared for a refusal too, so the player can try again.
void ArenaCardEdit::_redraw() {
  if (_redrawPending) {
    warnEdit("a redraw is already asked; the second press is ignored");
    return;
  }
  _redrawPending = true;
  CEngine::enterModule(kEditOverlay);
  // Read before the request and captured by value, so the later callbacks do not need the view to
  // know which kind of run it was.
  const bool elite = _userArenaInfo.get("type").toNumber() != 0;
  std::weak_ptr<ArenaCardEdit> me = std::static_pointer_cast<ArenaCardEdit>(shared_from_this());
  CRemoteCall::o()->request(
      REDRAW_ROUTE, rt::Value::object(), CRemoteCall::Action([me, elite](const rt::Value& reply) {
        CEngine::exitModule(kEditOverlay);
        auto self = me.lock();
        if (!self || self->_disposed) return;
        self->_redrawPending = false;
        if (!ArenaDraft::changeAccepted(reply)) {
          warnEdit("the redraw failed: " + rt::JSON::stringify(reply));
          MessageBox::popWithData(rt::Value("发生错误！"));
          return;
        }
        // Once the message is answered the draw module opens, and this screen stays until that
        // module calls enterCallback. The callback holds no pointer to the view, so it works after
        // the view is gone.
        MessageBox::popWithData(rt::Value("重置成功！"), [elite] {
          rt::Value close = rt::Value::function([](const rt::ValueList&) {
            CEngine::exitModule(kEditModule);
            return rt::Value();
          });
          CEngine::enterModule("CModuleArenaDraw", rt::Value::object({{"elite", elite}, {"enterCallback", close}}));
        });
      }));
}

// ---- filters and sort ----------------------------------------------------------------------------------

const rt::Value& ArenaCardEdit::filterContent(int type) const {
  switch (type) {
    case Codes::SSLIST_FILTER_RACE: return _filterRaceContentArray;
    case Codes::SSLIST_FILTER_LEVEL: return _filterLevelContentArray;
    case Codes::SSLIST_FILTER_ELEMENT: return _filterAttrContentArray;
    default: return _filterRarityContentArray;
  }
}

// Builds the sort and filter choices, the filter bar with its click catcher, and the default sort.
// It must run before the first filter pass.
void ArenaCardEdit::initFilters() {
  listen(part("sort_btn"), &ArenaCardEdit::_onSortBtnClick);
  _sortContentArray = rt::Value::array();
  const std::pair<int, const char*> sorts[] = {
      {Codes::SSLIST_SORT_LEVEL_HL, "SSLIST_SORT_LEVEL_HL"},         {Codes::SSLIST_SORT_LEVEL_LH, "SSLIST_SORT_LEVEL_LH"},
      {Codes::SSLIST_SORT_RARITY_HL, "SSLIST_SORT_RARITY_HL"},       {Codes::SSLIST_SORT_RARITY_LH, "SSLIST_SORT_RARITY_LH"},
      {Codes::SSLIST_SORT_LEADERSHIP_HL, "SSLIST_SORT_LEADERSHIP_HL"}, {Codes::SSLIST_SORT_LEADERSHIP_LH, "SSLIST_SORT_LEADERSHIP_LH"},
      {Codes::SSLIST_SORT_POWER_HL, "SSLIST_SORT_POWER_HL"},         {Codes::SSLIST_SORT_POWER_LH, "SSLIST_SORT_POWER_LH"}};
  for (const auto& [id, key] : sorts)
    _sortContentArray.push(rt::Value::object(
        {{"type", id}, {"text", editText(key)}, {"isSelected", id == Codes::SSLIST_SORT_RARITY_HL}}));
  // Each filter list starts with a selected entry of value 0, the choice that lifts the filter;
  // here the values 1 to 5 follow.
  _filterLevelContentArray = rt::Value::array({entry(1, "SSLIST_LEVEL", 0, true)});
  _filterRarityContentArray = rt::Value::array({entry(3, "SSLIST_RARITY", 0, true)});
  for (int v = 1; v <= 5; ++v) {
    _filterLevelContentArray.push(entry(1, "SSLIST_LEVEL_" + std::to_string(v), v, false));
    _filterRarityContentArray.push(entry(3, "SSLIST_RARITY_" + std::to_string(v), v, false));
  }
  _filterRaceContentArray = rt::Value::array({entry(0, "SSLIST_RACE", 0, true)});
  const rt::Value races = CardDataManager::InitGroupListContent();
  for (const auto& e : races.items()) _filterRaceContentArray.push(e);
  _filterAttrContentArray = rt::Value::array({entry(2, "SSLIST_ATTR", 0, true)});
  const rt::Value attributes = CardDataManager::InitElementListContent();
  for (const auto& e : attributes.items()) _filterAttrContentArray.push(e);
  _prevFilterStatus = {0, 0, 0, 0};

  auto* config = CApplicationConfig::o();
  // A fully transparent bitmap of stage size that catches clicks beside the open filter bar and
  // closes it. It is added before the bar, so the bar lies above it and still gets its own clicks.
  auto pixels = std::make_shared<fl::BitmapData>(static_cast<int>(config->STAGE_WIDTH),
                                                 static_cast<int>(config->STAGE_HEIGHT), true, 0);
  _bitMapSprite = std::make_shared<fl::Sprite>();
  _bitMapSprite->addChild(std::make_shared<fl::Bitmap>(pixels, "auto", false));
  std::weak_ptr<ArenaCardEdit> me = std::static_pointer_cast<ArenaCardEdit>(shared_from_this());
  _onCatcher = rt::EventListener::bindWeak(me, &ArenaCardEdit::_onFilterBarBackgroundClicked);
  _bitMapSprite->addEventListener(fl::MouseEvent::CLICK, _onCatcher);
  _bitMapSprite->setVisible(false);
  addChild(_bitMapSprite);

  if (auto cls = CClass::getClassDirect("card.edit.filter.bar", LIBRARY)) _filterBar = cls->createAs<fl::MovieClip>();
  if (!_filterBar) {
    warnEdit("no card.edit.filter.bar in card_edit.swf; an empty bar stands in");
    _filterBar = std::make_shared<fl::MovieClip>();
  }
  _filterBar->setVisible(false);
  if (auto mask = _filterBar->getChild<fl::DisplayObject>("mask_btn")) mask->setVisible(false);
  addChild(_filterBar);
  listen(part("filter_btn"), &ArenaCardEdit::_onFilterButtonClick);

  auto bar = _filterBar->getChild<fl::DisplayObjectContainer>("filterSelBar");
  if (!bar) warnEdit("the filter bar has no filterSelBar");
  // The position in this table is the filter type under which the caption is stored, so it must
  // follow the order of kFilterFields.
  const std::pair<const char*, void (ArenaCardEdit::*)(rt::Event&)> buttons[4] = {
      {"filterRace", &ArenaCardEdit::_onFilterRaceBtnClick},
      {"filterLevel", &ArenaCardEdit::_onFilterLevelBtnClick},
      {"filterAttr", &ArenaCardEdit::_onFilterAttrBtnClick},
      {"filterRarity", &ArenaCardEdit::_onFilterRarityBtnClick}};
  for (int type = 0; type < 4; ++type) {
    const std::string name = buttons[type].first;
    auto caption = bar ? bar->getChild<fl::TextField>(name + "BtnText") : nullptr;
    if (caption) {
      caption->setMouseEnabled(false);
      CFontUtils::setEmbeddedFonts(caption);
    }
    // May be null when the art lacks the caption; _onFilterListChanged tests for that before
    // setting the text.
    _filterBtnTexts[type] = caption;
    listen(bar ? bar->getChild<fl::InteractiveObject>(name + "Btn") : nullptr, buttons[type].second);
  }
  // Default order after the race count: race id from low to high (16), then rarity from high to
  // low (18).
  _prevSortKeys = {"groupid", "rarity"};
  _prevSortTypes = {16, 18};
}

// Rebuilds the shown list from _cardlistSelect with the stored filters plus the one given, then
// counts races, sorts and reloads. Records are made anew each time, so pointers to earlier ones no
// longer match the list.
void ArenaCardEdit::_filterDataProviderAndRefreshView(int type, uint32_t value) {
  const bool known = type >= 0 && type < 4;
  // The old value of this type must not be combined with the new one. With stored values {2, 3, 0,
  // 0} and a call for type 1, value 5, the 3 is cleared and cards of race 2 and level 5 remain.
  if (known) _prevFilterStatus[type] = 0;
  rt::Value list = rt::Value::array();
  for (const auto& id : _cardlistSelect.items()) {
    auto record = arenaRecord(id);
    if (!record) continue;
    const rt::Value r(record);
    bool keep = true;
    for (int t = 0; t < 4 && keep; ++t)
      if (_prevFilterStatus[t] != 0 && r.get(kFilterFields[t]).toNumber() != _prevFilterStatus[t]) keep = false;
    if (keep && known && value != 0 && r.get(kFilterFields[type]).toNumber() != value) keep = false;
    if (keep) list.push(r);
  }
  // Race counts: every record learns how many records of its race the list holds.
  sortOnFields(list, {"groupid"}, {16});
  const auto& items = list.items();
  // Walks the runs of equal groupid that the sort made. For ids 1, 1, 3 the first run gives both
  // records sNum 2 and the second gives the last one sNum 1.
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    const double g = items[i].as<UserCardData>()->groupid();
    while (j < items.size() && items[j].as<UserCardData>()->groupid() == g) ++j;
    for (size_t k = i; k < j; ++k) items[k].as<UserCardData>()->sNum = static_cast<uint32_t>(j - i);
    i = j;
  }
  // The race count comes first, numeric from high to low, so the largest races lead; the
  // remembered sort decides within equal counts. Keys and options are matched by position and must
  // grow together.
  std::vector<std::string> keys{"sNum"};
  std::vector<int> options{18};
  keys.insert(keys.end(), _prevSortKeys.begin(), _prevSortKeys.end());
  options.insert(options.end(), _prevSortTypes.begin(), _prevSortTypes.end());
  sortOnFields(list, keys, options);
  _cardSelDataProvider = list;
  reloadSelection();
}

void ArenaCardEdit::_onFilterListChanged(const rt::Value& data) {
  if (_disposed || !data.isObject()) return;
  const int type = data.get("type").toInt();
  const uint32_t value = data.get("value").toUint();
  // The new value is stored only after this call, because the filter pass resets the stored value
  // of its type to 0.
  _filterDataProviderAndRefreshView(type, value);
  _filterBar->setVisible(false);
  // The pass accepts an unknown type and just applies the stored filters, but the four-element
  // arrays below must not be indexed with it.
  if (type < 0 || type >= 4) return;
  _prevFilterStatus[type] = value;
  if (_filterBtnTexts[type]) _filterBtnTexts[type]->setText(data.get("text").toString());
}

void ArenaCardEdit::_onSortListChanged(const rt::Value& data) {
  if (_disposed || !data.isObject()) return;
  std::string field;
  bool high = false;
  switch (data.get("type").toInt()) {
    case Codes::SSLIST_SORT_LEVEL_HL: field = "level", high = true; break;
    case Codes::SSLIST_SORT_LEVEL_LH: field = "level"; break;
    case Codes::SSLIST_SORT_RARITY_HL: field = "rarity", high = true; break;
    case Codes::SSLIST_SORT_RARITY_LH: field = "rarity"; break;
    case Codes::SSLIST_SORT_LEADERSHIP_HL: field = "leadership", high = true; break;
    case Codes::SSLIST_SORT_LEADERSHIP_LH: field = "leadership"; break;
    case Codes::SSLIST_SORT_POWER_HL: field = "power", high = true; break;
    case Codes::SSLIST_SORT_POWER_LH: field = "power"; break;
    default:
      warnEdit("no sort of type " + data.get("type").toString());
      return;
  }
  // Remembered so that later filter passes keep the chosen order, there placed after the race
  // count. The sort just below uses these keys alone, with cardtype deciding between equal values.
  _prevSortKeys = {field, "cardtype"};
  _prevSortTypes = {high ? 2 : 0, 0};
  sortOnFields(_cardSelDataProvider, _prevSortKeys, _prevSortTypes);
  reloadSelection();
}

// Bar and click catcher are switched together; a catcher left visible would go on taking clicks
// meant for the screen below.
void ArenaCardEdit::showFilterBar(bool shown) {
  _filterBar->setVisible(shown);
  _bitMapSprite->setVisible(shown);
}

void ArenaCardEdit::_onFilterButtonClick(rt::Event&) { showFilterBar(!_filterBar->visible()); }

void ArenaCardEdit::_onFilterBarBackgroundClicked(rt::Event&) { showFilterBar(false); }

void ArenaCardEdit::openFilter(int type) {
  showFilterBar(false);
  openSelector(filterContent(type), false);
}

void ArenaCardEdit::_onSortBtnClick(rt::Event&) { openSelector(_sortContentArray, true); }

// Opens the selector on the given rows and sends its choice to the sort or the filter handler. The
// callback holds the view weakly, and a call without arguments passes an empty value, which both
// handlers ignore.
void ArenaCardEdit::openSelector(const rt::Value& list, bool sort) {
  std::weak_ptr<ArenaCardEdit> me = std::static_pointer_cast<ArenaCardEdit>(shared_from_this());
  CEngine::enterModule("CModuleScrollSelector",
                       rt::Value::object({{"data", list},
                                          {"callback", rt::Value::function([me, sort](const rt::ValueList& args) {
                                             auto self = me.lock();
                                             const rt::Value data = args.empty() ? rt::Value() : args[0];
                                             if (!self) return rt::Value();
                                             if (sort) self->_onSortListChanged(data);
                                             else self->_onFilterListChanged(data);
                                             return rt::Value();
                                           })}}));
}

// Runs once. _disposed is set first because server replies, bus events and selector callbacks that
// arrive later test it. The click listeners hold a plain pointer to this view, so they are removed
// here before the base class is disposed.
void ArenaCardEdit::dispose() {
  if (_disposed) return;
  _disposed = true;
  stopTapTimer();
  CEventBus::sharedBus()->removeEventListener("KUserCardItemSelect", _onCardItem);
  CEventBus::sharedBus()->removeEventListener("KUserDeckItemSelect", _onDeckItem);
  if (_bitMapSprite) _bitMapSprite->removeEventListener(fl::MouseEvent::CLICK, _onCatcher);
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  VFlashLayer::dispose();
}
