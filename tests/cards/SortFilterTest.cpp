// The sorts and filter over owned cards, a list's sort-and-filter state over a real grid, and the
// standard selector lists.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "CardsFixture.h"
#include "cards/SelectSortUtil.h"
#include "cards/UserCardUtil.h"
#include "data/CardDataManager.h"
#include "ui/CListBase.h"
#include "ui/CListItemRender.h"
#include "ui/CReuseScrollGrid.h"

namespace {

using Codes = CSelectListItemTypeConsts;
using Sort = rt::Value (*)(const rt::Value&);

// Checks how owned cards are ordered and filtered, first as plain functions over arrays, then
// through SelectSortUtil with a real list and grid, and last the entries offered by the selectors.
// The point that runs through it is identity: the key sorts return copies, while the filter and
// the order id sort hand on the records themselves. A filter chosen on screen starts again from
// the full array, sorts by the current code and then applies the active tests. Records are told
// apart by order id, and copies from originals by pointer.
class SortFilterTest : public CardsTest {};

struct SortCase {
  const char* name;
  Sort sort;
  bool highFirst;
};
// Each key has its high-first sort directly before its low-first one. The NaN test pairs its key
// names with these rows by index, so both lists must change together.
const SortCase kSorts[] = {
    {"level HL", &UserCardUtil::_sortLevelHL, true},           {"level LH", &UserCardUtil::_sortLevelLH, false},
    {"rarity HL", &UserCardUtil::_sortRarityHL, true},         {"rarity LH", &UserCardUtil::_sortRarityLH, false},
    {"leadership HL", &UserCardUtil::_sortLeaderShipHL, true}, {"leadership LH", &UserCardUtil::_sortLeaderShipLH, false},
    {"power HL", &UserCardUtil::_sortPowerHL, true},           {"power LH", &UserCardUtil::_sortPowerLH, false},
};

TEST_F(SortFilterTest, EachSortOrdersCopiesByItsKeyThenTheCardTypeInItsDirection) {
  // Order id, card id (type), key: two ties on the key told apart by the card type.
  rt::Value cards = rt::Value::array({card(1, 10011, 2), card(2, 10051, 5), card(3, 10031, 2), card(4, 10021, 1),
                                      card(5, 10041, 5)});
  // One set of expectations serves all rows because the fixture's single key value stands in
  // level, rarity, leadership and power alike.
  for (const auto& s : kSorts) {
    SCOPED_TRACE(s.name);
    rt::Value sorted = s.sort(cards);
    // High to low: key 5 (type 1005, then 1004), key 2 (1003, then 1001), key 1.
    std::vector<double> want = s.highFirst ? std::vector<double>{2, 5, 3, 1, 4} : std::vector<double>{4, 1, 3, 5, 2};
    EXPECT_EQ(orderIds(sorted), want);
    EXPECT_EQ(orderIds(cards), (std::vector<double>{1, 2, 3, 4, 5}));  // the input is not changed
    // Compares every pair of pointers: not one sorted record may be an input record, so changing a
    // sorted one leaves the input alone.
    for (size_t i = 0; i < sorted.size(); ++i)
      for (size_t j = 0; j < cards.size(); ++j) EXPECT_NE(at(sorted, i), at(cards, j));
    EXPECT_TRUE(s.sort(nullptr).isNull());
  }
}

TEST_F(SortFilterTest, NaNKeysGoLastInBothDirectionsOverManyRecords) {
  // The fixed seed gives the same records on each run.
  std::mt19937 random(1234);
  rt::Value cards = rt::Value::array();
  for (int i = 0; i < 500; ++i) {
    rt::Value source = rt::Value::object({{"cardorderid", i}, {"cardid", 10011 + 10 * (random() % 9)}, {"awaken", 0}});
    // About a quarter of the keys are left out and read as NaN. NaN compares false with every
    // number, so a plain less-than would give no consistent order; six possible values over 500
    // records also bring many ties.
    for (const char* key : {"level", "rarity", "leadership", "power"})
      if (random() % 4 != 0) source.set(key, double(random() % 6));  // else absent: NaN
    cards.push(rt::Value(std::make_shared<UserCardData>(source)));
  }
  // One name for each row of kSorts, in the same order.
  const char* keys[] = {"level", "level", "rarity", "rarity", "leadership", "leadership", "power", "power"};
  for (size_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(kSorts[k].name);
    rt::Value sorted = kSorts[k].sort(cards);
    ASSERT_EQ(sorted.size(), 500u);
    bool seenNaN = false;
    // Starts at the bound that the first number passes in either direction.
    double last = kSorts[k].highFirst ? INFINITY : -INFINITY;
    for (const auto& v : sorted.items()) {
      double key = v[keys[k]].toNumber();
      if (std::isnan(key)) {
        seenNaN = true;
        // Skips the comparison and leaves last as it was, so that only numbers are compared with
        // each other.
        continue;
      }
      EXPECT_FALSE(seenNaN) << "a number after a NaN";
      EXPECT_TRUE(kSorts[k].highFirst ? key <= last : key >= last);
      last = key;
    }
    // Without a NaN in the data the order check above would pass for nothing.
    EXPECT_TRUE(seenNaN);
  }
}

TEST_F(SortFilterTest, TheCombinedFilterKeepsTheRecordsThatPassEveryActiveTest) {
  // After the order id and card id come the key and one or two races: card 1 has races 2 and 5,
  // card 2 race 5, card 3 race 3, card 4 race 2.
  rt::Value cards = rt::Value::array({card(1, 10011, 2, 2, 5), card(2, 10021, 3, 5), card(3, 10031, 2, 3),
                                      card(4, 10041, 2, 2)});
  // A 0 turns its test off. {0, 0, 0, 5} keeps card 1 through its second race, and {2, 0, 0, 2}
  // drops card 3, which has level 2 but race 3.
  struct Case {
    double level, rarity, attr, race;
    std::vector<double> ids;
  } cases[] = {
      {0, 0, 0, 0, {1, 2, 3, 4}}, {0, 0, 0, 5, {1, 2}}, {2, 0, 0, 2, {1, 4}},
      {0, 3, 1, 0, {2}},          {0, 0, 2, 0, {}},     {9, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    rt::Value kept = UserCardUtil::_selectByAllValue(cards, c.level, c.rarity, c.attr, c.race);
    EXPECT_EQ(orderIds(kept), c.ids) << c.level << " " << c.rarity << " " << c.attr << " " << c.race;
    // An empty result has no first record to look at. Order ids run from 1 in array order, so id n
    // is found at index n - 1.
    if (!c.ids.empty()) {
      EXPECT_EQ(at(kept, 0), at(cards, size_t(c.ids[0] - 1)));  // the records themselves
    }
  }
  EXPECT_TRUE(UserCardUtil::_selectByAllValue(nullptr, 0, 0, 0, 0).isNull());
}

struct Cell : CListItemRender {};

class SelectSortUtilTest : public SortFilterTest {
 protected:
  void SetUp() override {
    SortFilterTest::SetUp();
    grid = std::make_shared<CReuseScrollGrid>(400, 300, 2, 4, 100, 100, 0, 0);
    // The factory has to be set before initReuseItem, which makes the cells from it.
    grid->itemRendererFactory = [] { return std::make_shared<Cell>(); };
    grid->initReuseItem(8);
    list = std::make_shared<CListBase>("cards");
    list->setScrollBox(grid);
    // The screen's own records, in ascending order ids; races 3 and 5 (one of them a second race).
    full = rt::Value::array({card(1, 10011, 1, 3), card(2, 10021, 4, 5), card(3, 10031, 2, 3, 5), card(4, 10041, 3, 1),
                             card(5, 10051, 5, 5)});
    // Keeps the record pointers apart from full, which a filter can reorder: own[4] stays the
    // record with order id 5 whatever happens to the array.
    own = {at(full, 0), at(full, 1), at(full, 2), at(full, 3), at(full, 4)};
  }
  void TearDown() override {
    grid->destroy();
    SortFilterTest::TearDown();
  }
  // The grid reuses a fixed set of cells, so the rows on show are the visible ones, not all that
  // exist.
  size_t rowsShown() const {
    size_t n = 0;
    for (const auto& u : grid->units()) n += u->visible() ? 1 : 0;
    return n;
  }
  // Compares pointers, not contents, so a copy with equal fields does not count.
  bool isOwn(const std::shared_ptr<UserCardData>& c) const {
    for (const auto& o : own)
      if (o == c) return true;
    return false;
  }

  std::shared_ptr<CReuseScrollGrid> grid;
  std::shared_ptr<CListBase> list;
  rt::Value full;
  std::vector<std::shared_ptr<UserCardData>> own;
};

TEST_F(SelectSortUtilTest, UnderSortElevenAFilterReordersTheFullArrayAndTheShownAreTheScreensRecords) {
  SelectSortUtil util(full, list, Codes::SSLIST_SORT_ORDERID_HL);
  util.orderidHLSort(nullptr, true);
  EXPECT_EQ(orderIds(grid->dataProvider), (std::vector<double>{5, 4, 3, 2, 1}));
  EXPECT_EQ(rowsShown(), 5u);
  EXPECT_EQ(orderIds(full), (std::vector<double>{1, 2, 3, 4, 5}));  // the first sort filtered a new array
  // Sorting by this code reverses full itself before the race test runs, so cards 3 and 1 come out
  // in descending order.
  util.selectRaceByGroupId(3);
  EXPECT_EQ(orderIds(full), (std::vector<double>{5, 4, 3, 2, 1}));  // the full array itself
  EXPECT_EQ(orderIds(grid->dataProvider), (std::vector<double>{3, 1}));
  EXPECT_TRUE(isOwn(at(grid->dataProvider, 0)));
  EXPECT_EQ(util.filterRaceValue(), 3);
  EXPECT_EQ(util.curSortType(), Codes::SSLIST_SORT_ORDERID_HL);
}

TEST_F(SelectSortUtilTest, ALevelSortShowsCopiesAndFiltersStartAgainFromTheFullArray) {
  SelectSortUtil util(full, list);
  // The code is set separately because levelHLSort does not store it, and the filters below sort
  // by the stored code.
  util.curSortType(Codes::SSLIST_SORT_LEVEL_HL);
  util.levelHLSort();
  // The levels are 1, 4, 2, 3, 5 for order ids 1 to 5, which gives 5, 2, 4, 3, 1 from high to low.
  EXPECT_EQ(orderIds(grid->dataProvider), (std::vector<double>{5, 2, 4, 3, 1}));
  auto shown = at(grid->dataProvider, 0);
  EXPECT_FALSE(isOwn(shown));
  // A mark set on a shown copy does not reach the screen's own record.
  shown->isSelected(true);
  EXPECT_FALSE(own[4]->isSelected());
  util.selectRaceByGroupId(3);
  EXPECT_EQ(orderIds(grid->dataProvider), (std::vector<double>{3, 1}));
  util.selectRaceByGroupId(5);  // every race-5 card, the two-race one included
  EXPECT_EQ(orderIds(grid->dataProvider), (std::vector<double>{5, 2, 3}));
  // The race chosen before stays active: of the race 5 cards only card 2 has level 4.
  util.selectLevelByValue(4);
  EXPECT_EQ(orderIds(grid->dataProvider), (std::vector<double>{2}));
  // update sorts and filters without storing or showing.
  rt::Value shownBefore = util.selListContentArray();
  // The result is handed back to the caller only; the grid must still hold the array it had
  // before.
  rt::Value updated = util.update();
  EXPECT_EQ(orderIds(updated), (std::vector<double>{2}));
  EXPECT_TRUE(grid->dataProvider.sameReference(shownBefore));
  // No match: no rows.
  util.selectLevelByValue(9);
  EXPECT_EQ(grid->dataProvider.size(), 0u);
  EXPECT_EQ(rowsShown(), 0u);
  // A code no sort handles changes nothing; the sort methods never change the code.
  util.levelLHSort();
  EXPECT_EQ(util.curSortType(), Codes::SSLIST_SORT_LEVEL_HL);
  // Taken after the low-first sort, so it is that result which the two unhandled codes must leave
  // in place.
  rt::Value before = util.selListContentArray();
  util._sortSelListItemByType(Codes::SSLIST_SORT_ORDERID_LH, full);
  util._sortSelListItemByType(NAN, full);
  EXPECT_TRUE(util.selListContentArray().sameReference(before));
}

TEST_F(SortFilterTest, TheStandardListsAreBuiltOnceAndTheRaceListIsCompletedOnFirstOpening) {
  // Checked at compile time, so a changed code stops the build instead of failing a run.
  static_assert(Codes::SSLIST_SORT_POWER_LH == 29 && Codes::SSLIST_SORT_POWER_HL == 27 && Codes::SSLIST_RARITY == 60);
  CardSelectorLists lists = CardSelectorLists::build();
  ASSERT_EQ(lists.sort.size(), 9u);
  EXPECT_EQ(lists.sort[0]["type"].toNumber(), 11);
  EXPECT_TRUE(lists.sort[0]["isSelected"].asBool());
  EXPECT_EQ(lists.sort[8]["type"].toNumber(), 29);
  EXPECT_EQ(lists.sort[8]["text"].toString(), "战力从低到高");
  ASSERT_EQ(lists.level.size(), 6u);
  EXPECT_EQ(lists.level[5]["value"].toNumber(), 5);
  EXPECT_EQ(lists.rarity[0]["text"].toString(), "全部稀有度");
  // Before the first opening the list holds just the entry with groupid 0, the value that turns
  // the race test off in the filter.
  ASSERT_EQ(lists.race.size(), 1u);
  EXPECT_EQ(lists.race[0]["groupid"].toNumber(), 0);
  const rt::Value& race = lists.openRace();
  // Races 1 to 4 of the sample tables, each with its name.
  ASSERT_EQ(race.size(), 5u);
  EXPECT_EQ(race[1]["groupid"].toNumber(), 1);
  EXPECT_EQ(race[3]["text"].toString(), "精灵");
  EXPECT_EQ(race[4]["text"].toString(), "龙族");
  EXPECT_EQ(race[3]["type"].toNumber(), Codes::SSLIST_RACE);
  // The mark is set through the returned value and read back through lists.race, so both must
  // share the same entries.
  race[3].set("isSelected", true);
  // A second opening adds nothing: the count stays at the first entry plus four races.
  EXPECT_EQ(lists.openRace().size(), 5u);
  EXPECT_TRUE(lists.race[3]["isSelected"].asBool());  // the selector's mark stays
  EXPECT_EQ(lists.openAttr().size(), 4u);
  EXPECT_EQ(lists.attr[1]["elementalid"].toNumber(), 1);
}

}  // namespace
