/*
 * Runs the lookups over the achievement, check-in, daily task and card tables against small JSON
 * tables and compares the answers. The achievement map lives in static state and is filled by the
 * first call that needs it, so the fixture resets the managers before a test runs. The handbook
 * tests build on the same fixture with a generated card table: they make a book from a record of
 * owned cards, ask it for pages, and then read the counters and the ownership marks that paging
 * left on the shared card rows.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "common/BreakFruitManager.h"
#include "data/AchDataManager.h"
#include "data/CardDataManager.h"
#include "data/HandBookData.h"
#include "data/HeroCardDataManager.h"
#include "kernel/CToolLanguage.h"
#include "rt/System.h"
#include "support/ContentTables.h"

namespace {

class QuestTablesTest : public DataTest {
 protected:
  void configure() override {
    // The managers' state is static and outlives a test object. Without the resets below, maps and
    // counters filled by an earlier test would answer here.
    DataTest::configure();
    AchDataManager::_reset();
    CardDataManager::_reset();
    HandBookData::_reset();
    BreakFruitManager::isValid = false;
  }
  void TearDown() override {
    // Cleared here as well as in configure, because a test may leave the switch on and other
    // suites in the same process would then see it.
    BreakFruitManager::isValid = false;
    DataTest::TearDown();
  }
  static void achievements() {
    // Ids and types deliberately mix numbers and texts. Rows 124 and 164 are the two that stay
    // hidden while the switch is false, and 150 carries its type as a number.
    table("achievement", R"([{"achievementid": 101, "type": "0"}, {"achievementid": 124, "type": "3"},
        {"achievementid": 164, "type": "3"}, {"achievementid": 150, "type": 0}, {"achievementid": "170", "type": "2"}])");
  }
};

TEST_F(QuestTablesTest, TheFirstFillingOperationDecidesOnTheHiddenAchievements) {
  achievements();
  rt::Value all = AchDataManager::GetAllAchievement();
  // Five rows less the hidden 124 and 164 leave three. The text id "170" becomes a key just like
  // the numeric ids.
  EXPECT_EQ(all.keys(), (std::vector<std::string>{"101", "150", "170"}));
  EXPECT_EQ(all["101"]["isDone"], rt::Value(false));
  EXPECT_EQ(all["101"]["dispatched"], rt::Value(0));
  EXPECT_TRUE(AchDataManager::GetAchievementInfoById(124).isNull());
  EXPECT_TRUE(AchDataManager::GetAchievementTypeById(124).isNull());
  // The total counts table rows, so the two hidden achievements are part of the 5 although the map
  // above holds 3.
  EXPECT_EQ(AchDataManager::GetAchievementTotalNumber(), 5u);

  // After this reset the type lookup is the first to fill the map, and it fills it without hiding
  // anything. GetAllAchievement then returns that same map, with 5 entries where it gave 3 before.
  AchDataManager::_reset();
  EXPECT_EQ(AchDataManager::GetAchievementTypeById(124), rt::Value("3"));
  EXPECT_EQ(AchDataManager::GetAllAchievement().size(), 5u);  // kept for the run
}

TEST_F(QuestTablesTest, AchievementsByTypeTakeOnlyTheTypeTexts) {
  achievements();
  rt::Value maps = AchDataManager::GetAchievementInfoByType();
  // The answer has one slot for each of the types "0" to "3", also when a slot stays empty.
  ASSERT_EQ(maps.size(), 4u);
  EXPECT_EQ(maps[0].keys(), std::vector<std::string>{"101"});  // 150 has the number 0: in no category
  EXPECT_TRUE(maps[1].empty());
  EXPECT_EQ(maps[2].keys(), std::vector<std::string>{"170"});
  EXPECT_TRUE(maps[3].empty());  // 124 and 164 out while the switch is false
  // No reset stands between the two calls by type, so the switch is looked at again on the second
  // call and slot 3 goes from empty to the rows 124 and 164.
  BreakFruitManager::isValid = true;
  EXPECT_EQ(AchDataManager::GetAchievementInfoByType()[3].size(), 2u);
  EXPECT_TRUE(AchDataManager::GetAllAchievement().has("124"));
  AchDataManager::hasNewAch(true);
  EXPECT_TRUE(AchDataManager::hasNewAch());
}

TEST_F(QuestTablesTest, CheckinMonthsInLocalTime) {
  ASSERT_TRUE(loadContentTable("checkin"));
  // localTimeMs counts months from 0, while the table's dates and GetMonth count from 1: (2016, 0,
  // 10) belongs to the row "2016%1%10".
  double jan3 = rt::localTimeMs(2016, 0, 3), jan4 = rt::localTimeMs(2016, 0, 4);
  EXPECT_EQ(CheckinDataManager::GetRewardInfoLength(jan3), 28);
  EXPECT_EQ(CheckinDataManager::GetTotalDaysOfMonth(jan3), 31);
  // January has 31 days and 28 rewards, a difference of 3. The 3rd is therefore the last day that
  // passes, and the 4th fails.
  EXPECT_TRUE(CheckinDataManager::CanOverCheckin(jan3));
  EXPECT_FALSE(CheckinDataManager::CanOverCheckin(jan4));
  EXPECT_EQ(CheckinDataManager::GetAllRewardInfoByDate(jan3).size(), 28u);
  rt::Value from10 = CheckinDataManager::GetAllRewardInfoByDate(jan3, 10);
  // The starting day is included: days 10 to 28 make 28 - 10 + 1 = 19 rows.
  ASSERT_EQ(from10.size(), 19u);
  EXPECT_EQ(from10[0]["date"], rt::Value("2016%1%10"));
  // 2016 is a leap year, so the 29th exists and the month must have 29 days.
  double feb = rt::localTimeMs(2016, 1, 29);
  EXPECT_EQ(CheckinDataManager::GetTotalDaysOfMonth(feb), 29);
  EXPECT_EQ(CheckinDataManager::GetRewardInfoLength(feb), 29);
  // One minute before the new year in local time. A reading in another time zone could already
  // land in January.
  double dec = rt::localTimeMs(2015, 11, 31, 23, 59);
  EXPECT_EQ(CheckinDataManager::GetMonth(dec), "12");
  EXPECT_EQ(CheckinDataManager::GetTotalDaysOfMonth(dec), 31);
  EXPECT_EQ(CheckinDataManager::GetMonth(rt::localTimeMs(2016, 2, 1)), "3");
  EXPECT_TRUE(CheckinDataManager::IsSameMonth(jan3, jan4));
  EXPECT_FALSE(CheckinDataManager::IsSameMonth(jan3, feb));
  // The replaced table is read without a reset. The padded month "03" still counts as March, and
  // the 2017 row is left out by its year, which gives 1.
  table("checkin", R"([{"date": "2016%03%7"}, {"date": "2017%3%7"}])");
  EXPECT_EQ(CheckinDataManager::GetRewardInfoLength(rt::localTimeMs(2016, 2, 1)), 1);
  // The day is padded to two digits. A date that does not split into exactly three parts at the %
  // signs gives "EE".
  EXPECT_EQ(CheckinDataManager::GetDay("2015%3%7"), "07");
  EXPECT_EQ(CheckinDataManager::GetDay("2015%3%17"), "17");
  EXPECT_EQ(CheckinDataManager::GetDay("2015%3"), "EE");
  EXPECT_EQ(CheckinDataManager::GetDay("2015%3%7%1"), "EE");
}

TEST_F(QuestTablesTest, TasksSortByTheirRowsIndexAndUnknownTasksGoLast) {
  // Ids and indexes are again mixed, so task 1 has to find the row "1", and the index "1" has to
  // sort as a number.
  table("dailyActiveTask", R"([{"taskid": "1", "index": 3}, {"taskid": "2", "index": "1"}, {"taskid": 3, "index": 2}])");
  rt::Value tasks = rt::JSON::parse(R"([{"taskid": 1}, {"taskid": 99}, {"taskid": "2"}, {"taskid": 98}, {"taskid": 3}])");
  rt::Value sorted = ActiveTaskData::inst().sortByIndex(tasks);
  // The sort works in place on the caller's array and returns that array, not a copy.
  EXPECT_TRUE(sorted.sameReference(tasks));
  std::vector<std::string> order;
  for (const auto& t : sorted.items()) order.push_back(t["taskid"].toString());
  // The rows give task 2 index 1, task 3 index 2 and task 1 index 3. Tasks 99 and 98 have no row
  // and follow in the order they came in.
  EXPECT_EQ(order, (std::vector<std::string>{"2", "3", "1", "99", "98"}));
  // The index is written into the task itself, and the row's text "1" arrives there as a number.
  EXPECT_EQ(sorted[0]["index"], rt::Value(1));
  EXPECT_TRUE(logged("ActiveTaskData.sortByIndex: no \"dailyActiveTask\" row for task 99"));
  EXPECT_TRUE(ActiveTaskData::inst().getTaskInfo("7").isNull());
  EXPECT_EQ(ActiveTaskData::inst().getMaxActive(), 0);
  try {
    // inst() has already made the one instance, so constructing another directly must throw.
    ActiveTaskData second;
    ADD_FAILURE() << "a second instance";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "singleton error");
  }
}

TEST_F(QuestTablesTest, MissingTablesAreNamedAnswerEmptyAndCountOnceAdded) {
  EXPECT_TRUE(AchDataManager::GetAllAchievement().empty());
  EXPECT_TRUE(logged("AchDataManager: no table \"achievement\""));
  EXPECT_EQ(CheckinDataManager::GetRewardInfoLength(rt::localTimeMs(2016, 0, 3)), 0);
  EXPECT_TRUE(logged("CheckinDataManager: no table \"checkin\""));
  EXPECT_TRUE(ActiveTaskData::inst().getTaskInfo("1").isNull());
  EXPECT_TRUE(logged("ActiveTaskData: no table \"dailyActiveTask\""));
  // The empty answers above must not be kept: the same managers have to find the tables once they
  // are added, with no reset in between.
  achievements();
  table("dailyActiveTask", R"([{"taskid": "1", "index": 3}])");
  EXPECT_EQ(AchDataManager::GetAllAchievement().size(), 3u);
  EXPECT_EQ(ActiveTaskData::inst().getTaskInfo("1")["index"], rt::Value(3));
}

// Adds a card table whose ids, races and rarities follow from the type number, so expected pages
// can be worked out by hand.
class HandBookTest : public QuestTablesTest {
 protected:
  // 26 card types of races 1 to 3: type T has the ids T*10+1 and T*10+2; type 101 is the hero's.
  static void generated() {
    rt::Value rows = rt::Value::array();
    // Types 1000 to 1024 at two levels make 50 rows. Type 1003, for example, gets the ids 10031
    // and 10032, rarity 1 + 3 = 4 and race 1 + 1 = 2, and it alone has a second race, 3.
    for (int t = 1000; t < 1025; ++t)
      for (int level = 1; level <= 2; ++level)
        rows.push(rt::Value::object({{"cardid", t * 10 + level}, {"cardtype", t}, {"level", level}, {"rarity", 1 + t % 5},
                                     {"groupid", 1 + t % 3}, {"groupid2", t == 1003 ? 3 : 0}, {"showinbook", 1}}));
    rows.push(rt::Value::object({{"cardid", 1011}, {"cardtype", 101}, {"level", 1}, {"rarity", 3}, {"groupid", 1}, {"showinbook", 1}}));
    CEngine::assetManager()->addObject("cardbase", rows);
  }
  static std::vector<size_t> sizes(const rt::Value& pages) {
    std::vector<size_t> out;
    for (const auto& p : pages.items()) out.push_back(p.size());
    return out;
  }
};

TEST_F(HandBookTest, PagesOfTwelveOwnedCardsAndTheCounters) {
  generated();
  // The member "cards" is itself a JSON text that maps a card type to the list of owned ids, so it
  // is parsed a second time.
  HandBookData book(rt::Value::object({{"cards", R"({"1001": [10011, 10012], "1004": [10041]})"}}));
  EXPECT_EQ(HandBookData::totalCardInHandBook(), 0);
  rt::Value filtered = book.getAllCard(0, 3);
  EXPECT_EQ(HandBookData::totalCardInHandBook(), 0);  // only the unfiltered call counts
  bool twoRace = false;
  for (const auto& page : filtered.items())
    for (const auto& row : page.items()) twoRace = twoRace || row["cardid"] == rt::Value(10031);
  EXPECT_TRUE(twoRace);  // groupid2 3 matches the race filter
  rt::Value pages = book.getAllCard();
  // Each of the 25 types appears once, whatever its number of levels, and the hero's type is left
  // out: 12 + 12 + 1.
  EXPECT_EQ(sizes(pages), (std::vector<size_t>{12, 12, 1}));
  EXPECT_EQ(HandBookData::totalCardInHandBook(), 25);
  // Owned types are counted, not owned cards: three ids of two types give 2.
  EXPECT_EQ(HandBookData::gettedCardInHandBook(), 2);
  // For an owned type the book shows the highest owned card, here 10012, and marks its row in
  // CardDataManager. The unowned type 1002 is shown by 10021, marked false. Row 10011 is not
  // shown, so it has no mark at all.
  rt::Value shown = CardDataManager::getCardBaseInfoByCardID(10012);
  EXPECT_EQ(shown["isOwn"], rt::Value(true));
  EXPECT_EQ(CardDataManager::getCardBaseInfoByCardID(10021)["isOwn"], rt::Value(false));
  EXPECT_TRUE(CardDataManager::getCardBaseInfoByCardID(10011)["isOwn"].isUndefined());
  // Sorted: groupid rising, then rarity falling as text, then cardid rising.
  const auto& first = pages[0];
  for (size_t i = 1; i < first.size(); ++i) {
    double ga = first[i - 1]["groupid"].toNumber(), gb = first[i]["groupid"].toNumber();
    EXPECT_LE(ga, gb);
    if (ga == gb) {
      // The rarities here are single digits from 1 to 5, so comparing them as texts gives the same
      // order as comparing numbers.
      EXPECT_GE(first[i - 1]["rarity"].toString(), first[i]["rarity"].toString());
    }
  }
  for (const auto& page : pages.items()) {
    for (const auto& row : page.items()) {
      EXPECT_NE(row["cardid"], rt::Value(1011));
    }
  }
  // The lowest id among the type's rows. A type without rows gives 2147483647, the largest 32-bit
  // signed integer, so callers must not take the result for a card id unchecked.
  EXPECT_EQ(HandBookData::getSmallCardIdInOneType("1005"), 10051);
  EXPECT_EQ(HandBookData::getSmallCardIdInOneType("7"), 2147483647);
  book.getAllCard(2, 0);
  EXPECT_EQ(HandBookData::totalCardInHandBook(), 25);
}

TEST_F(HandBookTest, AHandbookRecordThatCannotBeReadRaises) {
  // In turn: no "cards" member, a text that is not JSON, a JSON array in place of an object, and a
  // type whose value is not a list.
  for (const char* bad : {R"({})", R"({"cards": "not json"})", R"({"cards": "[1]"})", R"({"cards": "{\"1001\": 10011}"})"})
    EXPECT_THROW(HandBookData(rt::JSON::parse(bad)), rt::Error) << bad;
  EXPECT_THROW(HandBookData(nullptr), rt::Error);
}

TEST_F(HandBookTest, TheSampleTablesMakeAHandbook) {
  rt::Settings::o().set("debug", "true");
  for (const char* name : {"cardbase", "achievement", "checkin", "dailyActiveTask", "lang_cn"}) loadContentTable(name);
  CToolLanguage::o()->init();
  HandBookData book(rt::Value::object({{"cards", R"({"1001": [10011, 10012]})"}}));
  rt::Value pages = book.getAllCard();
  // eighteen types less the hero and the three kept out of the book (1008, 501, 5011)
  EXPECT_EQ(sizes(pages), (std::vector<size_t>{12, 2}));
  EXPECT_EQ(HandBookData::gettedCardInHandBook(), 1);
  EXPECT_EQ(AchDataManager::GetAllAchievement().size(), 11u);
  EXPECT_EQ(AchDataManager::GetAchievementTotalNumber(), 13u);
  EXPECT_EQ(ActiveTaskData::inst().sortByIndex(rt::JSON::parse(R"([{"taskid": 2}, {"taskid": "3"}])"))[0]["taskid"],
            rt::Value("3"));
  EXPECT_EQ(CheckinDataManager::GetRewardInfoLength(rt::localTimeMs(2016, 1, 1)), 29);
}

}  // namespace
