// The sort and filter state of one on-screen card list: the full record array, the current sort code
// (CSelectListItemTypeConsts), the four filter values (0: off), and the shown array, which it pushes
// into the list's grid (dataProvider, reload, then back to the first row in 100 ms).
//
// Sort code 11 sorts the array it is given itself, by card order id, highest first; codes 21 to 29 show
// sorted copies (UserCardUtil). A filter choice sorts the full array again under the current sort code
// and then filters it. The sort methods never change the current sort code: the screen sets it first.
#pragma once

#include <memory>

#include "rt/Value.h"

class CListBase;

class SelectSortUtil {
 public:
  SelectSortUtil(const rt::Value& initData, std::shared_ptr<CListBase> sortList, int defaultSortType = 11);

  // Replaces the full and the shown array; the sort code and the filters stay.
  void configData(const rt::Value& initData);
  // Sets the shown array by sort code (11: selArr itself sorted; 21 to 29: the sorted copies of the full
  // array; any other code changes nothing). refresh has no effect.
  void _sortSelListItemByType(double type, const rt::Value& selArr = nullptr, bool refresh = true);

  // The full array filtered, then sorted (11: in place; the others: copies); shown when refresh.
  void orderidHLSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void levelHLSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void levelLHSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void rarityHLSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void rarityLHSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void leaderShipHLSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void leaderShipLHSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void powerHLSort(const rt::Value& selArr = nullptr, bool refresh = true);
  void powerLHSort(const rt::Value& selArr = nullptr, bool refresh = true);
  // The sort menu's choice: the sort of that code (orderidHLSort … powerLHSort) made current, run and
  // shown; false, changing nothing, for a code that names no sort.
  bool sortByCode(double code);

  // A filter choice: the full array sorted under the current code, the value stored, the result filtered
  // and shown.
  void selectLevelByValue(double value);
  void selectRarityByValue(double value);
  void selectAttrByElementalId(double value);
  void selectRaceByGroupId(double value);

  // The full array sorted under the current code and filtered; neither stored nor shown.
  rt::Value update();

  double curSortType() const { return _curSortType; }
  void curSortType(double v) { _curSortType = v; }
  double filterLevelValue() const { return _filterLevelValue; }
  void filterLevelValue(double v) { _filterLevelValue = v; }
  double filterRaceValue() const { return _filterRaceValue; }
  void filterRaceValue(double v) { _filterRaceValue = v; }
  double filterAttrValue() const { return _filterAttrValue; }
  void filterAttrValue(double v) { _filterAttrValue = v; }
  double filterRarityValue() const { return _filterRarityValue; }
  void filterRarityValue(double v) { _filterRarityValue = v; }
  const rt::Value& initDataArr() const { return _initDataArr; }
  const rt::Value& selListContentArray() const { return _selListContentArray; }

 private:
  using Sort = rt::Value (*)(const rt::Value&);
  void sortFiltered(Sort sort, bool refresh);
  rt::Value filtered(const rt::Value& cards) const;
  void selectBy(double& field, double value);
  void show();

  rt::Value _initDataArr;
  rt::Value _selListContentArray;
  double _filterLevelValue = 0, _filterRaceValue = 0, _filterAttrValue = 0, _filterRarityValue = 0;
  double _curSortType;
  std::shared_ptr<CListBase> _cardSelList;
};

// The standard selector lists of the card library and the deck editor: sort (9 entries, 11 selected),
// level and rarity (value 0 selected, then 1 to 5), race and attribute (0 selected; completed from the
// tables on their first opening, rows whose text is empty left out). The selector's marks stay in them.
struct CardSelectorLists {
  rt::Value sort, level, rarity, race, attr;
  bool raceCompleted = false, attrCompleted = false;

  static CardSelectorLists build();
  // Appends the rows of the race ("group") or attribute ("elemental") table, once; answers the list.
  const rt::Value& openRace();
  const rt::Value& openAttr();
};
