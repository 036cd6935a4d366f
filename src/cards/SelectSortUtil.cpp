/*
 * Keeps a card list's full array apart from the array on display and derives the second from the
 * first by sorting and filtering. A sort choice filters first and then sorts, while a filter
 * choice sorts first and then filters; both end in show, which hands the result to the grid. The
 * second half builds the menu entries whose type codes and values describe these choices. Race and
 * attribute entries are completed from data tables only when their menu is first opened.
 */
#include "cards/SelectSortUtil.h"

#include <cmath>
#include <string>
#include <utility>

#include "cards/UserCardUtil.h"
#include "data/CardDataManager.h"
#include "kernel/CToolLanguage.h"
#include "ui/CListBase.h"

using Codes = CSelectListItemTypeConsts;

SelectSortUtil::SelectSortUtil(const rt::Value& initData, std::shared_ptr<CListBase> sortList, int defaultSortType)
    : _initDataArr(initData), _selListContentArray(initData), _curSortType(defaultSortType),
      _cardSelList(std::move(sortList)) {}

// The grid is not touched, so the new cards appear only after a later sort or filter choice calls
// show.
void SelectSortUtil::configData(const rt::Value& initData) {
  _initDataArr = initData;
  _selListContentArray = initData;
}

// The range test is written as a negation so that NaN fails it too, and it stands before the cast
// because converting NaN or a huge double to int is undefined. The filters are not applied here;
// callers do that afterwards.
void SelectSortUtil::_sortSelListItemByType(double type, const rt::Value& selArr, bool) {
  // Only whole codes name a sort (NaN, fractions and huge values change nothing).
  if (!(type >= 0 && type <= 100) || std::trunc(type) != type) return;
  Sort sort = nullptr;
  switch (static_cast<int>(type)) {
    case Codes::SSLIST_SORT_ORDERID_HL:
      UserCardUtil::sortByOrderIdHL(selArr);
      _selListContentArray = selArr;
      return;
    case Codes::SSLIST_SORT_LEVEL_HL: sort = &UserCardUtil::_sortLevelHL; break;
    case Codes::SSLIST_SORT_LEVEL_LH: sort = &UserCardUtil::_sortLevelLH; break;
    case Codes::SSLIST_SORT_RARITY_HL: sort = &UserCardUtil::_sortRarityHL; break;
    case Codes::SSLIST_SORT_RARITY_LH: sort = &UserCardUtil::_sortRarityLH; break;
    case Codes::SSLIST_SORT_LEADERSHIP_HL: sort = &UserCardUtil::_sortLeaderShipHL; break;
    case Codes::SSLIST_SORT_LEADERSHIP_LH: sort = &UserCardUtil::_sortLeaderShipLH; break;
    case Codes::SSLIST_SORT_POWER_HL: sort = &UserCardUtil::_sortPowerHL; break;
    case Codes::SSLIST_SORT_POWER_LH: sort = &UserCardUtil::_sortPowerLH; break;
    // The shown array stays as it was, so a caller that filters next works on that array and not
    // on a freshly sorted one.
    default: return;
  }
  _selListContentArray = sort(_initDataArr);
}

// The four filter values are plain doubles, so the compiler would not notice a swap. This order
// (level, rarity, attribute, race) differs from the order in which the fields are declared.
rt::Value SelectSortUtil::filtered(const rt::Value& cards) const {
  return UserCardUtil::_selectByAllValue(cards, _filterLevelValue, _filterRarityValue, _filterAttrValue,
                                         _filterRaceValue);
}

// Without a list or its scroll box this does nothing, but the sort and filter state has already
// changed. The data has to be in place before reload, and the scroll to the first row follows it.
void SelectSortUtil::show() {
  if (!_cardSelList) return;
  const auto& grid = _cardSelList->scrollBox();
  if (!grid) return;
  grid->dataProvider = _selListContentArray;
  grid->reload();
  grid->scrollToIndex(0, 0, 100);
}

void SelectSortUtil::sortFiltered(Sort sort, bool refresh) {
  rt::Value shown = filtered(_initDataArr);
  // If the filter answers null or undefined, the full array is sorted in its place.
  _selListContentArray = sort(shown.isNullish() ? _initDataArr : shown);
  if (refresh) show();
}

// Does not go through sortFiltered, because sortByOrderIdHL sorts the array it is given, whereas
// sortFiltered needs a function that returns the sorted one. The array parameter is ignored here
// and in the sorts below; they start from _initDataArr.
void SelectSortUtil::orderidHLSort(const rt::Value&, bool refresh) {
  _selListContentArray = filtered(_initDataArr);
  UserCardUtil::sortByOrderIdHL(_selListContentArray);
  if (refresh) show();
}
void SelectSortUtil::levelHLSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortLevelHL, r); }
void SelectSortUtil::levelLHSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortLevelLH, r); }
void SelectSortUtil::rarityHLSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortRarityHL, r); }
void SelectSortUtil::rarityLHSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortRarityLH, r); }
void SelectSortUtil::leaderShipHLSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortLeaderShipHL, r); }
void SelectSortUtil::leaderShipLHSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortLeaderShipLH, r); }
void SelectSortUtil::powerHLSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortPowerHL, r); }
void SelectSortUtil::powerLHSort(const rt::Value&, bool r) { sortFiltered(&UserCardUtil::_sortPowerLH, r); }

bool SelectSortUtil::sortByCode(double code) {
  using Sort = void (SelectSortUtil::*)(const rt::Value&, bool);
  static constexpr std::pair<int, Sort> kSorts[] = {
      {Codes::SSLIST_SORT_ORDERID_HL, &SelectSortUtil::orderidHLSort},
      {Codes::SSLIST_SORT_LEVEL_HL, &SelectSortUtil::levelHLSort},
      {Codes::SSLIST_SORT_LEVEL_LH, &SelectSortUtil::levelLHSort},
      {Codes::SSLIST_SORT_RARITY_HL, &SelectSortUtil::rarityHLSort},
      {Codes::SSLIST_SORT_RARITY_LH, &SelectSortUtil::rarityLHSort},
      {Codes::SSLIST_SORT_LEADERSHIP_HL, &SelectSortUtil::leaderShipHLSort},
      {Codes::SSLIST_SORT_LEADERSHIP_LH, &SelectSortUtil::leaderShipLHSort},
      {Codes::SSLIST_SORT_POWER_HL, &SelectSortUtil::powerHLSort},
      {Codes::SSLIST_SORT_POWER_LH, &SelectSortUtil::powerLHSort}};
  // The double is compared exactly with each whole code, so 11.5 or NaN matches nothing and the
  // method answers false.
  for (const auto& [sortCode, sort] : kSorts)
    if (code == sortCode) {
      // The sort methods do not store their code. Without this line the next filter choice would
      // sort under the previous one.
      curSortType(sortCode);
      (this->*sort)(nullptr, true);
      return true;
    }
  return false;
}

// The field is a reference to one of the four filter members. Starting again from the full array
// lets cards return when a filter is loosened, for example from 3 back to 0. The value must be
// stored before filtered runs, because filtered reads the members; the other three filters stay in
// force.
void SelectSortUtil::selectBy(double& field, double value) {
  _sortSelListItemByType(_curSortType, _initDataArr, false);
  field = value;
  _selListContentArray = filtered(_selListContentArray);
  show();
}

void SelectSortUtil::selectLevelByValue(double v) { selectBy(_filterLevelValue, v); }
void SelectSortUtil::selectRarityByValue(double v) { selectBy(_filterRarityValue, v); }
void SelectSortUtil::selectAttrByElementalId(double v) { selectBy(_filterAttrValue, v); }
void SelectSortUtil::selectRaceByGroupId(double v) { selectBy(_filterRaceValue, v); }

rt::Value SelectSortUtil::update() {
  // This step does replace the stored array with the sorted, unfiltered one; it is the filtered
  // result that is returned without being kept.
  _sortSelListItemByType(_curSortType, _initDataArr, false);
  return filtered(_selListContentArray);
}

// ---- the standard selector lists ----

namespace {

// The text is looked up when the entry is made, so the lists keep the wording of the language in
// use at that moment.
rt::Value entry(int type, const char* key, bool selected) {
  return rt::Value::object(
      {{"type", type}, {"text", CToolLanguage::o()->getLanguageString(key)}, {"isSelected", selected}});
}

rt::Value valueList(int type, const std::string& key) {
  rt::Value list = rt::Value::array();
  for (int v = 0; v <= 5; ++v) {
    // Value 0 uses the bare key and starts out selected; value 3 of the level list reads
    // SSLIST_LEVEL_3.
    std::string k = v == 0 ? key : key + "_" + std::to_string(v);
    rt::Value e = entry(type, k.c_str(), v == 0);
    e.set("value", v);
    list.push(e);
  }
  return list;
}

// One entry per row of the table whose text is not empty (an unknown key counts as empty).
void complete(const rt::Value& list, const rt::Value& rows, int type, const char* idKey, const std::string& textKey) {
  if (!rows.isArray()) return;
  for (const auto& row : rows.items()) {
    double id = row[idKey].toNumber();
    // The id becomes text through rt::Value because std::to_string would write the double 3 as
    // 3.000000, which would end up in the key.
    std::string key = textKey + rt::Value(id).toString();
    auto* lang = CToolLanguage::o();
    std::string text = lang->hasLanguageString(key) ? lang->getLanguageString(key) : std::string();
    if (text.empty()) continue;
    // idKey names both the table column read and the field written, so a race entry carries
    // groupid and an attribute entry elementalid, like the first entry set in build.
    list.push(rt::Value::object({{"type", type}, {idKey, id}, {"text", text}, {"isSelected", false}}));
  }
}

}  // namespace

CardSelectorLists CardSelectorLists::build() {
  CardSelectorLists l;
  l.sort = rt::Value::array();
  static constexpr std::pair<int, const char*> kSorts[] = {
      {Codes::SSLIST_SORT_ORDERID_HL, "SSLIST_SORT_ORDERID_HL"},
      {Codes::SSLIST_SORT_LEVEL_HL, "SSLIST_SORT_LEVEL_HL"},
      {Codes::SSLIST_SORT_LEVEL_LH, "SSLIST_SORT_LEVEL_LH"},
      {Codes::SSLIST_SORT_RARITY_HL, "SSLIST_SORT_RARITY_HL"},
      {Codes::SSLIST_SORT_RARITY_LH, "SSLIST_SORT_RARITY_LH"},
      {Codes::SSLIST_SORT_LEADERSHIP_HL, "SSLIST_SORT_LEADERSHIP_HL"},
      {Codes::SSLIST_SORT_LEADERSHIP_LH, "SSLIST_SORT_LEADERSHIP_LH"},
      {Codes::SSLIST_SORT_POWER_HL, "SSLIST_SORT_POWER_HL"},
      {Codes::SSLIST_SORT_POWER_LH, "SSLIST_SORT_POWER_LH"}};
  // The preselected entry has the same code as the default sort type of SelectSortUtil; the two
  // should change together.
  for (const auto& [code, key] : kSorts) l.sort.push(entry(code, key, code == Codes::SSLIST_SORT_ORDERID_HL));
  l.level = valueList(Codes::SSLIST_LEVEL, "SSLIST_LEVEL");
  l.rarity = valueList(Codes::SSLIST_RARITY, "SSLIST_RARITY");
  // Only the entry for id 0 exists at first, so building the lists does not need the race and
  // attribute tables.
  l.race = rt::Value::array({entry(Codes::SSLIST_RACE, "SSLIST_RACE", true)});
  l.race[0].set("groupid", 0);
  l.attr = rt::Value::array({entry(Codes::SSLIST_ATTR, "SSLIST_ATTR", true)});
  l.attr[0].set("elementalid", 0);
  return l;
}

const rt::Value& CardSelectorLists::openRace() {
  if (!raceCompleted) {
    // The flag prevents the rows from being appended twice. It is set even if the table yields
    // nothing, so the group table must be loaded before the first opening.
    raceCompleted = true;
    complete(race, CardDataManager::getGroupInfo(), Codes::SSLIST_RACE, "groupid", "GROUP_NAME_");
  }
  return race;
}

const rt::Value& CardSelectorLists::openAttr() {
  if (!attrCompleted) {
    // The same once-only rule applies to the elemental table, with a flag of its own, so either
    // menu can be opened first.
    attrCompleted = true;
    complete(attr, CardDataManager::getElementalInfo(), Codes::SSLIST_ATTR, "elementalid", "CARD_ATTR_NAME_");
  }
  return attr;
}
