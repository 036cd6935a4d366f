// The deck editor screen: the owned cards not in the edited deck on the left, the deck (padded with
// empty-slot markers up to the deck minimum, DeckRules) on the right. Taps move cards between the two,
// a 600 ms press opens the card detail, the sort menu and the filter bar order and narrow the owned list,
// the slot menu switches decks, and the save button applies the deck rules and sends the deck.
//
// State. The screen works on copies: _usedArray holds a clone of every owned card; the decks come from
// "CDataDeck" resolved against those copies (the module's resolved decks are kept only). A deck id that
// matches no slot (5, NaN, or 0 without a default deck) edits slot 1. The owned list holds every copy but
// those of the edited deck (a card of another slot stays offered). Nothing is sent but deck ids 1 to 4.
//
// Touch. Cells report press and release on the bus; a press restarts the one long-press timer (600 ms)
// and stores the card and the stage position; a release of the same record before the timer, with the
// finger under 10 px from the press on both axes, is a tap. The timer firing with the finger still in
// place opens "CModuleCardShow" with a new Card of the record; its release then does nothing.
//
// Slot menu. Cards added since the last slot choice leave _curDeck only when a slot is chosen (the
// choice reloads everything from "CDataDeck"); closing the menu without a choice keeps them.
//
// Saving. "ok" hands the reply's decks to "CDataDeck" and leaves (an "ok" whose decks cannot be read
// keeps the decks held, logged); another status shows "CARDGROUD_SET_FAILURE"; a failed request shows
// the server's errmsg (or "LOGIN_CONNECT_FAIL" for the connection errors 201 to 203, else the general
// failure text). Both keep the state.
//
// Tutorial. While the guide "gcard_deck_edit" has not reached step 2 the screen runs its five locked
// steps over the guide picture "carddeckedit": card 50111 first, taps, long presses and scrolling off for
// the rest of the screen, the first owned card moved into the deck by the tutorial, the save button
// locked (the press reaches it), then the guide's next step; "KTUTORIAL_FIGHT_GUIDE_3_END" is sent when
// the screen leaves (the overview's next step locks on its own button, which this screen covers: a save
// the server refuses leaves the player free to close the box and the screen). With no owned card the
// card steps are skipped (logged).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cards/SelectSortUtil.h"
#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashLayer.h"

class DeckData;
class DeckParser;
class UserCardData;
class CardEditSelectList;
class CardEditDeckList;
class VFlashLayerScene;
namespace fl {
class MovieClip;
class TextField;
class InteractiveObject;
}  // namespace fl

class CardEditView : public VFlashLayer {
 public:
  static constexpr int SELECT_ITEM_TYPE = 0;
  static constexpr int DECK_ITEM_TYPE = 1;
  static constexpr double LONG_PRESS_MS = 600;
  static constexpr double IN_PLACE_PX = 10;
  static constexpr const char* GUIDE = "gcard_deck_edit";
  static constexpr const char* GUIDE_END_EVENT = "KTUTORIAL_FIGHT_GUIDE_3_END";
  static constexpr double GUIDE_CARD_ID = 50111;

  CardEditView(std::shared_ptr<fl::MovieClip> mc, rt::Value userCardsArr, rt::Value deckArray, double deckId);
  ~CardEditView() override;

  void dispose() override;
  void closeHandler();
  void refreshView(const rt::Value& deckArr, const rt::Value& userCardsArray);
  void _onUserScrollListSelectHandler(const rt::Value& params);
  double _getCurDeckId() const;

  // State, for the screen's callers and tests.
  const std::shared_ptr<DeckData>& curDeck() const { return _curDeck; }
  const rt::Value& notUsedCardArray() const { return _notUsedCardArray; }
  const rt::Value& usedArray() const { return _usedArray; }
  const rt::Value& deckArr() const { return _deckArr; }
  const rt::Value& insertedCurDeckArray() const { return _insertedCurDeckArray; }
  const rt::Value& cardSwitchContentArr() const { return _cardSwitchContentArr; }
  const CardSelectorLists& menus() const { return _menus; }
  uint32_t deckCardCount() const { return _deckCardCount; }
  uint32_t deckCardsMinCount() const { return _deckCardsMinCount; }
  const std::shared_ptr<CardEditSelectList>& cardSelList() const { return _cardSelList; }
  const std::shared_ptr<CardEditDeckList>& deckList() const { return _deckList; }
  const std::shared_ptr<SelectSortUtil>& selectSortUtil() const { return _selectSortUtil; }
  const std::shared_ptr<fl::TextField>& cardNumsText() const { return _curDeckCardNumsText; }
  const std::shared_ptr<fl::TextField>& levelTotalText() const { return _curDeckCardLevelTotalText; }
  const std::shared_ptr<fl::MovieClip>& cardIndexMC() const { return _cardIndexMC; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::MovieClip>& guideMC() const { return _guideMC; }
  std::shared_ptr<fl::InteractiveObject> button(const std::string& name) const;
  bool tapTimerRunning() const;
  bool tutorialRan() const { return _tutorialRan; }
  bool clicksDisabled() const { return _shortClickDisabled && _longClickDisabled; }

 protected:
  void onInitialize() override;

 private:
  // Construction and layout.
  void _initView();
  void selectInitialSlot();
  static std::shared_ptr<DeckData> newEmptyDeck(double deckId);
  void _setCurDeckCardNumsByValue(uint32_t value);
  void _setCurDeckCardLevelTotalByValue();
  void padDeck();

  // Saving and switching.
  void _onSaveBtnClick(rt::Event& e);
  void _doSetDeck(const rt::Value& deckOidArray);
  void onSetDeckReply(const rt::Value& reply);
  void _restoreSelList();
  void switchToChosenSlot();
  void _onSwitchCardgroupBtnClick(rt::Event& e);
  void _onCloseBtnClick(rt::Event& e);

  // Touch.
  void _onCardItemTapHandler(gpu::Event& e);
  void _onDeckItemTapHandler(gpu::Event& e);
  void onItem(const rt::Value& payload, int type);
  void _onCardItemLongTapTimer(rt::Event& e);
  void stopTapTimer();
  bool inPlace(double preX, double preY) const;
  bool _isSelListItemOriginal() const;
  bool _isDeckListItemOriginal() const;
  int _removeSelListItem(const std::shared_ptr<UserCardData>& hitItem);
  int _removeDeckListItem(const std::shared_ptr<UserCardData>& hitItem);
  void moveIntoDeck(const std::shared_ptr<UserCardData>& c);
  void moveOutOfDeck(const std::shared_ptr<UserCardData>& c);
  void afterMove();
  void scrollDeckTo(unsigned index);

  // Menus and the filter bar.
  void _onSortBtnClick(rt::Event& e);
  void _onFilterBtnClick(rt::Event& e);
  void _onFilterLevelBtnClick(rt::Event& e);
  void _onFilterRaceBtnClick(rt::Event& e);
  void _onFilterAttrBtnClick(rt::Event& e);
  void _onFilterRarityBtnClick(rt::Event& e);
  void openFilterMenu(const rt::Value& list);
  void _checkHitNotFilterBarArea(fl::MouseEvent& e);
  void openSelector(const rt::Value& list);
  void collectNotUsed();

  // Tutorial.
  void runTutorial();
  // The owned list's index of the card the tutorial moves into the deck: card 50111 when the deck's
  // rules accept it there, else the first owned card they accept; none when they accept no card.
  std::optional<size_t> guideCardIndex() const;

  std::shared_ptr<fl::MovieClip> _contentMC;
  rt::Value _userCards;
  rt::Value _deckArray;
  double _initDeckId;
  rt::Value _usedArray = rt::Value::array();
  rt::Value _deckArr = nullptr;
  std::shared_ptr<DeckData> _curDeck;
  std::shared_ptr<DeckParser> _deckParser;
  rt::Value _alldeckCardsArray = rt::Value::array();
  rt::Value _notUsedCardArray = rt::Value::array();
  rt::Value _insertedCurDeckArray = rt::Value::array();
  uint32_t _deckCardCount = 0;
  uint32_t _deckCardsMinCount = 2;
  rt::Value _cardSwitchContentArr = rt::Value::array();
  CardSelectorLists _menus;
  std::shared_ptr<SelectSortUtil> _selectSortUtil;
  std::shared_ptr<CardEditSelectList> _cardSelList;
  std::shared_ptr<CardEditDeckList> _deckList;
  std::shared_ptr<fl::InteractiveObject> _closeBtn, _saveBtn, _sortBtn, _filterBtn, _switchCardgroupBtn;
  std::shared_ptr<fl::MovieClip> _cardIndexMC;
  std::shared_ptr<fl::TextField> _curDeckCardNumsText, _curDeckCardLevelTotalText;
  std::shared_ptr<fl::MovieClip> _filterBar;
  std::shared_ptr<fl::InteractiveObject> _filterLevelBtn, _filterRaceBtn, _filterAttrBtn, _filterRarityBtn;
  std::shared_ptr<fl::TextField> _filterLevelBtnText, _filterRaceBtnText, _filterAttrBtnText, _filterRarityBtnText;
  std::weak_ptr<VFlashLayerScene> _scene;
  std::shared_ptr<fl::MovieClip> _guideMC;

  // Touch state.
  std::shared_ptr<rt::Timer> _tapTimer;
  bool _tapCheckSuccess = false;
  std::shared_ptr<UserCardData> _hitTouchItemData;
  int _curTapItemType = SELECT_ITEM_TYPE;
  double _selListScrollTargetPreX = 0, _selListScrollTargetPreY = 0;
  double _deckListScrollTargetPreX = 0, _deckListScrollTargetPreY = 0;
  bool _longClickDisabled = false, _shortClickDisabled = false;
  bool _deckShortClickDisabled = false, _deckLongClickDisabled = false;
  bool _tutorialRan = false;
  bool _tutorialCard = false;  // the tutorial moves the owned list's first card into the deck
  bool _guideEndPending = false;  // the tutorial ended: its end event goes out as the screen leaves
  bool _disposed = false;
  rt::TimerHandle _filterToggle;
  rt::TimerHandle _deckScroll;

  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clickListeners;
  gpu::EventListener _onCardItem, _onDeckItem;
  CSystemEvent::MouseFunction _onStageClick;
  rt::EventListener _onLongTap = rt::EventListener::bind(this, &CardEditView::_onCardItemLongTapTimer);
};
