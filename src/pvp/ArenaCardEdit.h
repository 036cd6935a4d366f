// The arena deck editor's screen (display list, the art "arena.card.edit" of "card_edit.swf"): the
// drafted cards not in the deck in the selection list, the deck's cards then empty slots (never fewer
// than eight entries) in the deck list. A tap on a cell moves its card to the other list; a 600 ms hold
// with the finger still opens the card's detail and the release moves nothing; a finger that moved 10
// or more on an axis was a scroll. Counters show the deck's size (red at 7 or below once deck editing
// is unlocked) and its level sum against 28 (the sum's characters red above 28).
//
// Confirm checks the level sum, then the size, and saves the deck ("main.arenaHandler.setUserArenaDeck");
// reset puts every deck card back; redraw asks, pays ("main.arenaHandler.redraw") and starts a new draft,
// which closes this editor once it shows. A redraw pressed again while its request is out is ignored.
//
// The selection list can be filtered (race, level, attribute, rarity; they combine) and sorted: every
// filter change rebuilds the list from the ids in it, puts the races with the most cards first and then
// applies the remembered sort; a sort choice orders the list by one field (as text) and the card type.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "ui/VFlashLayer.h"

class CListBase;
class UserCardData;
namespace fl {
class InteractiveObject;
class MovieClip;
class Sprite;
class TextField;
}  // namespace fl
namespace rt {
class Timer;
}

class ArenaCardEdit : public VFlashLayer {
 public:
  static constexpr const char* LIBRARY = "card_edit.swf";
  static constexpr const char* SYMBOL = "arena.card.edit";
  static constexpr const char* SAVE_ROUTE = "main.arenaHandler.setUserArenaDeck";
  static constexpr const char* REDRAW_ROUTE = "main.arenaHandler.redraw";
  static constexpr int SELECT_ITEM_TYPE = 0, DECK_ITEM_TYPE = 1;
  static constexpr unsigned DECK_MIN_COUNT = 8;
  static constexpr double LEVEL_LIMIT = 28, LONG_TAP_MS = 600, MOVE_LIMIT = 10;

  ArenaCardEdit(std::shared_ptr<fl::MovieClip> movieClip, rt::Value cardlist, rt::Value userArenaInfo);
  ~ArenaCardEdit() override;
  void dispose() override;

  // The ids in the selection list, the selection records in display order and the deck slots.
  const rt::Value& cardlistSelect() const { return _cardlistSelect; }
  const rt::Value& cardSelDataProvider() const { return _cardSelDataProvider; }
  const rt::Value& deckDataProvider() const { return _deckDataProvider; }
  unsigned deckCardCount() const { return _deckCardCount; }
  const std::shared_ptr<CListBase>& cardSelList() const { return _cardSelList; }
  const std::shared_ptr<CListBase>& deckList() const { return _deckList; }
  const std::shared_ptr<fl::TextField>& countText() const { return _curDeckCardNumsText; }
  const std::shared_ptr<fl::TextField>& levelText() const { return _curDeckCardLevelTotalText; }
  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::Sprite>& clickCatcher() const { return _bitMapSprite; }
  const std::array<double, 4>& prevFilterStatus() const { return _prevFilterStatus; }
  bool redrawPending() const { return _redrawPending; }
  const rt::Value& sortContent() const { return _sortContentArray; }
  // The entry list of a filter type (race, level, attribute, rarity).
  const rt::Value& filterContent(int type) const;

  // The filter step: a new selection list from the ids in it, kept by the stored filters and, for a
  // known type and a value other than 0, by that value; races with the most cards first, then the
  // remembered sort.
  void _filterDataProviderAndRefreshView(int type = -1, uint32_t value = 0);
  // The selector's answers for a filter entry and for a sort entry.
  void _onFilterListChanged(const rt::Value& data);
  void _onSortListChanged(const rt::Value& data);

 protected:
  void onInitialize() override;

 private:
  void _initView();
  void initFilters();
  std::shared_ptr<fl::InteractiveObject> part(const std::string& name) const;
  void listen(const std::shared_ptr<fl::InteractiveObject>& o, void (ArenaCardEdit::*fn)(rt::Event&));
  void _onCardItemTapHandler(gpu::Event& e) { onItem(e.data(), SELECT_ITEM_TYPE); }
  void _onDeckItemTapHandler(gpu::Event& e) { onItem(e.data(), DECK_ITEM_TYPE); }
  void onItem(const rt::Value& payload, int type);
  void _onCardItemLongTapTimer(rt::Event&);
  void stopTapTimer();
  bool _isSelListItemOriginal() const;
  bool _isDeckListItemOriginal() const;
  int _removeSelListItem(const std::shared_ptr<UserCardData>& record);
  int _removeDeckListItem(const std::shared_ptr<UserCardData>& record);
  void moveIntoDeck(const std::shared_ptr<UserCardData>& record);
  void moveOutOfDeck(const std::shared_ptr<UserCardData>& record);
  void scrollDeck(unsigned index, int ms);
  void reloadSelection();
  void _setCurDeckCardNumsByValue(unsigned count);
  void _setCurDeckCardLevelTotalByValue();
  double levelSum() const;
  void _onCloseClicked(rt::Event&);
  void _onResetBtnClicked(rt::Event&);
  void _onConfirmBtnClicked(rt::Event&);
  void _onDrawBtnClicked(rt::Event&);
  void _redraw();
  void _onSortBtnClick(rt::Event&);
  void _onFilterButtonClick(rt::Event&);
  void _onFilterBarBackgroundClicked(rt::Event&);
  void _onFilterLevelBtnClick(rt::Event&) { openFilter(1); }
  void _onFilterRaceBtnClick(rt::Event&) { openFilter(0); }
  void _onFilterAttrBtnClick(rt::Event&) { openFilter(2); }
  void _onFilterRarityBtnClick(rt::Event&) { openFilter(3); }
  void openFilter(int type);
  void showFilterBar(bool shown);
  void openSelector(const rt::Value& list, bool sort);

  std::shared_ptr<fl::MovieClip> _movieClip;
  rt::Value _cardlist;
  rt::Value _cardlistSelect = rt::Value::array();
  rt::Value _userArenaInfo;
  std::shared_ptr<CListBase> _cardSelList, _deckList;
  rt::Value _cardSelDataProvider = rt::Value::array();
  rt::Value _deckDataProvider = rt::Value::array();
  bool _tapCheckSuccess = false;
  std::shared_ptr<rt::Timer> _tapTimer;
  std::shared_ptr<UserCardData> _hitTouchItemData;
  double _selListScrollTargetPreX = 0, _selListScrollTargetPreY = 0;
  int _curTapItemType = SELECT_ITEM_TYPE;
  unsigned _deckCardCount = 0;
  std::shared_ptr<fl::TextField> _curDeckCardNumsText, _curDeckCardLevelTotalText;
  double _deckListScrollTargetPreX = 0, _deckListScrollTargetPreY = 0;

  rt::Value _sortContentArray, _filterLevelContentArray, _filterRaceContentArray, _filterAttrContentArray,
      _filterRarityContentArray;
  std::shared_ptr<fl::MovieClip> _filterBar;
  std::array<std::shared_ptr<fl::TextField>, 4> _filterBtnTexts;  // by filter type
  std::shared_ptr<fl::Sprite> _bitMapSprite;
  std::array<double, 4> _prevFilterStatus{0, 0, 0, 0};
  std::vector<std::string> _prevSortKeys{"groupid", "rarity"};
  std::vector<int> _prevSortTypes{16, 18};

  bool _disposed = false, _redrawPending = false;
  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clickListeners;
  gpu::EventListener _onCardItem, _onDeckItem;
  rt::EventListener _onLongTap = rt::EventListener::bind(this, &ArenaCardEdit::_onCardItemLongTapTimer);
  rt::EventListener _onCatcher;
};
