/*
 * Runs the card use counter through entries, exits, uploads and restarts, on a clock the tests
 * move by hand and a session whose replies they give. The state is one object for each player,
 * with "lastUploadTime" and a count for each card order id, stored under a key that ends in the
 * uid. The login therefore has to come before the module is entered. Entry creates the record or
 * sends one that is a day old, and a good reply takes away the counts that were sent. Between
 * those two moments uses can still be added, and the player can change.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/CDataCardStatistics.h"
#include "data/DataManagers.h"
#include "rt/Loop.h"

namespace {

// A day in milliseconds: 24 * 60 * 60 * 1000 = 86400000.
constexpr double kDay = 86400000;
constexpr const char* kRoute = "main.cardHandler.updateCardStatsticInfo";

class CardStatisticsTest : public DataSessionTest {
 protected:
  void configure() override {
    DataSessionTest::configure();
    // The wall clock is the test clock plus a base, so advance() moves both. The lambda reads
    // wallBase at each call, so a later change of the base takes effect at once.
    rt::setWallClock([this] { return wallBase + clock->now(); });
    // Days pass here: a frame a minute keeps them quick (nothing here draws).
    rt::Loop::main().setFrameRate(1.0 / 60);
    CEngine::enterDataModule("CDataAuth");
    login("u1");
  }
  static void login(const std::string& uid) {
    CEngine::setData("CDataAuth", rt::Value::object({{"uid", uid}, {"token", "t"}}));
  }
  double now() const { return wallBase + clock->now(); }
  // A restart keeps the wall clock going.
  void restartKeepingTime() {
    // The time is read before the restart and the base is worked out again after it. If the clock
    // stood at 50 over a base of 100 and came back at 0, the base becomes 150 and now() is still
    // 150.
    double t = now();
    restart();
    wallBase = t - clock->now();
  }
  static void store(const std::string& uid, const std::string& json) {
    CToolDataStore::o()->saveData(rt::JSON::parse(json), std::string("user_card_statistics_") + uid);
  }
  static rt::Value stored(const std::string& uid) {
    return CToolDataStore::o()->loadData(std::string("user_card_statistics_") + uid);
  }
  std::string payload(size_t i) const {
    auto sent = sentTo(kRoute);
    // An upload that was not made gives "none", so a comparison fails with readable text instead
    // of an access past the end.
    return i < sent.size() ? rt::JSON::stringify(sent[i].msg) : "none";
  }
  std::shared_ptr<CDataCardStatistics> module() const {
    // The cast is not checked at run time, so the name in the lookup and the type here must stay
    // in step.
    return std::static_pointer_cast<CDataCardStatistics>(
        CEngine::sharedEngine()->dataManager()->getDataModule("CDataCardStatistics"));
  }

  double wallBase = 1.7e12;
};

TEST_F(CardStatisticsTest, TheFirstEntrySavesANewRecordAndUploadsExactlyADayLater) {
  CEngine::enterDataModule("CDataCardStatistics");
  EXPECT_EQ(rt::JSON::stringify(stored("u1")), rt::JSON::stringify(rt::Value::object({{"lastUploadTime", now()}})));
  EXPECT_NE(module()->timerId(), 0u);
  // One millisecond short of the day nothing may go out, and the next one triggers the upload. It
  // is sent even with no counts, as two empty arrays.
  advance(kDay - 1);
  EXPECT_EQ(sentTo(kRoute).size(), 0u);
  advance(1);
  EXPECT_EQ(payload(0), R"({"cardorderids":[],"usedtimes":[]})");
}

// The day is the wall clock's: at a clock rate of 4 the upload comes after four days of the loop's clock.
TEST_F(CardStatisticsTest, AtAClockRateTheUploadWaitsADayOfTheWallClock) {
  rt::Loop::main().setClockRate(4);
  CEngine::enterDataModule("CDataCardStatistics");
  advance(4 * kDay - 1);
  EXPECT_EQ(sentTo(kRoute).size(), 0u);
  advance(1);
  EXPECT_EQ(payload(0), R"({"cardorderids":[],"usedtimes":[]})");
}

// The limit is inclusive: an age of exactly kDay uploads, one millisecond less does not. None of
// the three entries starts a timer.
TEST_F(CardStatisticsTest, AStoredRecordADayOldGoesUpAtEntryAndAYoungerOneWaitsWithoutATimer) {
  struct Case {
    double age;
    size_t uploads;
  } cases[] = {{kDay, 1}, {kDay + 5000, 1}, {kDay - 1, 0}};
  for (const auto& c : cases) {
    store("u1", R"({"lastUploadTime": )" + rt::Value(now() - c.age).toString() + R"(, "512": 3})");
    // The list of sent messages grows over the cases, so each case counts only what its own entry
    // added.
    size_t before = sentTo(kRoute).size();
    CEngine::enterDataModule("CDataCardStatistics");
    EXPECT_EQ(sentTo(kRoute).size() - before, c.uploads) << c.age;
    EXPECT_EQ(module()->timerId(), 0u) << c.age;
    // Leaving makes the next case's entry read the record that store() writes for it.
    CEngine::exitDataModule("CDataCardStatistics");
  }
  advance(2 * kDay);
  // The two uploads are those of the first two cases. Two more days add none, as no timer is
  // running.
  EXPECT_EQ(sentTo(kRoute).size(), 2u);
}

TEST_F(CardStatisticsTest, CountsGoUpAsParallelArraysInTheRecordsOrder) {
  store("u1", R"({"lastUploadTime": 1, "512": 3, "977": 1})");
  CEngine::enterDataModule("CDataCardStatistics");
  // The arrays belong together by position: "512" goes with 3 and "977" with 1. "lastUploadTime"
  // is not among the ids.
  EXPECT_EQ(payload(0), R"({"cardorderids":["512","977"],"usedtimes":[3,1]})");
  session->replyLast(rt::Value::object());
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataCardStatistics")),
            rt::JSON::stringify(rt::Value::object({{"lastUploadTime", now()}})));
  // The good reply has also started the timer, which the entry with a stored record did not.
  EXPECT_NE(module()->timerId(), 0u);
  restartKeepingTime();
  EXPECT_EQ(stored("u1")["512"].isUndefined(), true);
}

TEST_F(CardStatisticsTest, AFailedUploadKeepsTheRecordAndTheNextEntrySendsTheSameCounts) {
  store("u1", R"({"lastUploadTime": 1, "512": 3})");
  CEngine::enterDataModule("CDataCardStatistics");
  session->replyLast(rt::JSON::parse(R"({"errcode": 500})"));
  // "lastUploadTime" stays at 1, so the record is still due and the next entry sends it again.
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataCardStatistics")), R"({"lastUploadTime":1,"512":3})");
  EXPECT_EQ(module()->timerId(), 0u);
  CEngine::exitDataModule("CDataCardStatistics");
  restartKeepingTime();
  login("u1");
  CEngine::enterDataModule("CDataCardStatistics");
  EXPECT_EQ(payload(0), R"({"cardorderids":["512"],"usedtimes":[3]})");
}

TEST_F(CardStatisticsTest, AUseDuringTheRoundTripSurvivesTheUpload) {
  store("u1", R"({"lastUploadTime": 1, "512": 3, "977": 1})");
  CEngine::enterDataModule("CDataCardStatistics");
  CardStatsitcManager::IncreseCardUsedTimes(rt::Value::array({512, 40}));
  session->replyLast(rt::Value::object());
  // The reply takes off what was sent, not what is there now: 512 had 3, rose to 4 and keeps 1.
  // The 977 falls to 0 and its key goes, and 40 was never sent, so it stays.
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataCardStatistics")),
            R"({"lastUploadTime":)" + rt::Value(now()).toString() + R"(,"512":1,"40":1})");
}

TEST_F(CardStatisticsTest, AReplyAfterLeavingChangesTheStoredRecordOfItsPlayer) {
  store("u1", R"({"lastUploadTime": 1, "512": 3})");
  CEngine::enterDataModule("CDataCardStatistics");
  // The id is kept so that the reply can be given to this request after the second player has
  // entered.
  int inFlight = session->sent.back().id;
  CardStatsitcManager::IncreseCardUsedTimes(rt::Value::array({512}));
  CEngine::exitDataModule("CDataCardStatistics");
  login("u2");
  CEngine::enterDataModule("CDataCardStatistics");
  session->reply(inFlight, rt::Value::object());
  // The count is 3 + 1 - 3 = 1, applied to the first player's stored record while the second one's
  // is loaded.
  EXPECT_EQ(rt::JSON::stringify(stored("u1")), R"({"lastUploadTime":)" + rt::Value(now()).toString() + R"(,"512":1})");
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataCardStatistics")),
            rt::JSON::stringify(rt::Value::object({{"lastUploadTime", now()}})));
}

TEST_F(CardStatisticsTest, PlayerBNeverSendsTheCountsOfPlayerA) {
  CEngine::enterDataModule("CDataCardStatistics");
  CardStatsitcManager::IncreseCardUsedTimes(rt::Value::array({512}));
  CEngine::exitDataModule("CDataCardStatistics");
  login("u2");
  // Half a day passes before the second player enters. The full day after that runs past the
  // moment the first player's timer would have fired, so the single upload shows that leaving
  // stopped it.
  advance(kDay / 2);
  CEngine::enterDataModule("CDataCardStatistics");
  advance(kDay);
  ASSERT_EQ(sentTo(kRoute).size(), 1u);
  EXPECT_EQ(payload(0), R"({"cardorderids":[],"usedtimes":[]})");
  EXPECT_EQ(stored("u1")["512"], rt::Value(1));
}

TEST_F(CardStatisticsTest, TheUidReachesTheFileNameOnlyThroughTheStoresKeyEncoding) {
  login("../x");
  CEngine::enterDataModule("CDataCardStatistics");
  // Writes the store out first, since the search below looks at real files.
  CToolDataStore::o()->flushData();
  std::string encoded = CToolDataStore::fileNameOf("user_card_statistics_../x");
  EXPECT_EQ(encoded.find('/'), std::string::npos);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(storage))
    if (entry.path().filename().string().find("user_card_statistics_") != std::string::npos)
      files.push_back(std::filesystem::relative(entry.path(), storage).string());
  // The paths are relative to the storage folder, so this also shows that the file lies directly
  // in it and that there is just one.
  EXPECT_EQ(files, std::vector<std::string>{encoded});
}

TEST_F(CardStatisticsTest, UsesCountPerListedIdAndWithoutARecordNothingIsWritten) {
  CardStatsitcManager::IncreseCardUsedTimes(rt::Value::array({5}));  // the module was not entered
  EXPECT_TRUE(logged("CardStatsitcManager.IncreseCardUsedTimes: no \"CDataCardStatistics\" record; nothing written"));
  CEngine::enterDataModule("CDataCardStatistics");
  CEngine::setData("CDataCardStatistics", rt::Value::object());
  // An id listed twice counts twice. The result is read back from the store without leaving the
  // module, so the call itself saves.
  CardStatsitcManager::IncreseCardUsedTimes(rt::Value::array({5, 5, 9}));
  EXPECT_EQ(rt::JSON::stringify(stored("u1")), R"({"5":2,"9":1})");
}

}  // namespace
