// The battle's root module and the duel loading: entry objects, backgrounds, analytics, failed and late
// duel replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowFixture.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "flow/CModuleBattle.h"
#include "kernel/CRemoteCall.h"

namespace {

// Runs the battle's entry and duel fetch without art. Entering publishes the parameters and sends
// getDuel before enterModule returns, so a test can look at both straight away and then answer the
// request, refuse it or leave it open.
class FlowRootTest : public FlowTest {
 protected:
  // Analytics is served on Android only; the art is not loaded here.
  void beforeEngine() override { rt::Settings::o().set("platform", "Android"); }
  std::vector<std::string> levelStarts() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const auto& line : analytics())
      if (line.rfind("startLevel ", 0) == 0) out.push_back(line);
    return out;
  }
  // Enters the battle with params, then leaves it while the duel is still asked for.
  rt::Value enterAndLeave(const rt::Value& params) {
    CEngine::enterModule("CModuleBattle", params);
    // Taken before the exit, which clears BattleParams. The value still refers to the published
    // object, so callers can compare its identity and read the fields the entry added.
    rt::Value published = BattleParams::params();
    CEngine::exitModule("CModuleBattle");
    return published;
  }
};

TEST_F(FlowRootTest, EntryPublishesTheCallersObjectPicksTheBackgroundAndReportsLooseSingleOrGuideLevels) {
  UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
  struct Case {
    const char* params;
    // A bgid without a row, here 99, and null parameters both fall back to a random row, so only
    // the name's prefix can be checked for them.
    const char* image;  // "" for a random row
    const char* anim;
    // The two cases with a level, battle type 1 and the string "7", each report one start; the
    // cases without a level report none.
    std::vector<std::string> starts;
  } cases[] = {
      {R"({"battleType": 1, "level": "1-3-1", "bgid": 2})",
       "battleground_2_0.atf",
       "B_bg_2",
       {R"(startLevel ["1-3-1"])"}},
      {R"({"battleType": "7", "level": "0-1-0", "bgid": 1})",
       "battleground_1_0.atf",
       "B_bg_1",
       {R"(startLevel ["0-1-0"])"}},
      {R"({"battleType": 5, "bgid": 3})", "battleground_3_0.atf", "B_bg_3", {}},
      {R"({"battleType": 2, "bgid": 99})", "", "", {}},
      {R"(null)", "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // Each case starts from an empty analytics log, so starts of earlier cases are not counted
    // again.
    std::filesystem::remove(dir / "analytics.jsonl");
    rt::Value params = rt::JSON::parse(c.params);
    rt::Value published = enterAndLeave(params);
    // Null parameters give no caller's object to compare with.
    if (params.isObject()) {
      EXPECT_TRUE(published.sameReference(params)) << "the caller's own object";
    }
    if (*c.image) {
      EXPECT_EQ(published["bgImageName"].toString(), c.image);
      EXPECT_EQ(published["animBgName"].toString(), c.anim);
    } else {
      EXPECT_EQ(published["bgImageName"].toString().rfind("battleground_", 0), 0u);
      EXPECT_EQ(published["animBgName"].toString().rfind("B_bg_", 0), 0u);
    }
    EXPECT_EQ(levelStarts(), c.starts);
    EXPECT_TRUE(BattleParams::params().isNullish()) << "cleared between battles";
    // The request count runs on through the cases, one per entry: the third case has index 2 and
    // expects 3.
    EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), size_t(&c - cases + 1));
  }
}

TEST_F(FlowRootTest, TheTimeOfDayPicksTheNightPartBeforeSixAndAfterFiveInTheAfternoon) {
  struct Case {
    int hour, minute;
    // The last digit is the part of the day, 0 for day and 1 for night. Day runs from 6:00 to
    // 17:59, so the cases sit on both sides of each change.
    const char* image;
  } cases[] = {{5, 59, "battleground_1_1.atf"},
               {6, 0, "battleground_1_0.atf"},
               {17, 59, "battleground_1_0.atf"},
               {18, 0, "battleground_1_1.atf"}};
  for (const auto& c : cases) {
    setLocalTime(2026, 4, 11, c.hour, c.minute, 0);
    EXPECT_EQ(enterAndLeave(rt::Value::object({{"bgid", 1}}))["bgImageName"].toString(), c.image) << c.hour;
  }
}

TEST_F(FlowRootTest, TheBackgroundRowsAreTakenOnceAndAnEmptyTableGivesTheDefault) {
  EXPECT_EQ(enterAndLeave(rt::Value::object({{"bgid", 2}}))["bgImageName"].toString(),
            "battleground_2_0.atf");
  // The replacement has the same bgid but other day and night values, so reading the table again
  // would change the image name.
  CEngine::assetManager()->addObject("battlebg",
                                     rt::JSON::parse(R"([{"bgid": 2, "day": 7, "night": 7, "battle": 9}])"));
  EXPECT_EQ(enterAndLeave(rt::Value::object({{"bgid", 2}}))["bgImageName"].toString(), "battleground_2_0.atf")
      << "the rows of the first entry";
  CEngine::assetManager()->addObject("battlebg", rt::Value::array());
  // With an empty table the default image is used even though earlier entries had found rows, and
  // no animBgName is added to the parameters.
  rt::Value published = enterAndLeave(rt::Value::object({{"bgid", 5}}));
  EXPECT_EQ(published["bgImageName"].toString(), CModuleBattle::DEFAULT_BG);
  EXPECT_FALSE(published.has("animBgName"));
  EXPECT_NE(allLines().find("battlebg has no rows"), std::string::npos);
}

// The player sees nothing when a battle is given up; the log says why, at warning level.
TEST_F(FlowRootTest, AnAbandonedDuelFetchAndAnEmptyBackgroundTableAreLoggedAsWarnings) {
  struct Case {
    // The code is logged as it came, text included. Code 0 without a duel is no error code but
    // still ends the battle, with a message of its own.
    const char* reply;
    const char* line;
  } cases[] = {
      {R"({"errcode": 500})",
       "[WARN] CModuleBattleLoading: getDuel failed with 500; the battle is abandoned"},
      {R"({"errcode": "abc"})",
       "[WARN] CModuleBattleLoading: getDuel failed with abc; the battle is abandoned"},
      {R"({"errcode": 0})", "[WARN] CModuleBattleLoading: getDuel answered no duel; the battle is abandoned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Cleared for each case, so a line logged by an earlier one can't satisfy the search.
    lines.clear();
    CEngine::enterModule("CModuleBattle", rt::Value::object({{"bgid", 1}}));
    ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::JSON::parse(c.reply)));
    // The battle is left within the reply itself, with no frame run in between.
    EXPECT_FALSE(entered("CModuleBattle"));
    EXPECT_NE(allLines().find(c.line), std::string::npos) << allLines();
  }
  CEngine::assetManager()->addObject("battlebg", rt::Value::array());
  lines.clear();
  enterAndLeave(rt::Value::object({{"bgid", 5}}));
  EXPECT_NE(allLines().find("[WARN] CModuleBattle: battlebg has no rows; the background is "),
            std::string::npos)
      << allLines();
}

TEST_F(FlowRootTest, AFailedDuelFetchAbandonsTheBattleWithNothingShownOrSent) {
  // Three error codes, a reply with neither code nor duel, and a success whose duel is a number
  // instead of an object.
  const char* replies[] = {R"({"errcode": 500})", R"({"errcode": 202})", R"({"errcode": 203})", R"({})",
                           R"({"errcode": 0, "duel": 5})"};
  // The scene stack before any battle; each abandoned entry has to come back to exactly this
  // height.
  size_t scenes = sceneCount();
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    events.clear();
    CEngine::enterModule("CModuleBattle", rt::Value::object({{"bgid", 1}}));
    // Shown while the duel is awaited. It must go together with the battle on failure, or it would
    // stay over the scene the player returns to.
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::JSON::parse(reply)));
    EXPECT_FALSE(entered("CModuleBattle"));
    EXPECT_FALSE(entered("CModuleBattleLoading"));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(CDataModuleDuel::current(), nullptr) << "the duel module is left";
    EXPECT_EQ(sceneCount(), scenes);
    EXPECT_TRUE(events.empty());
    // About 1350 ms at 33.8 ms a frame, so a ready module opened by a delayed step would be
    // noticed.
    frames(40);
    EXPECT_FALSE(entered("CModuleBattleReady"));
  }
}

TEST_F(FlowRootTest, ARequestRefusedAtOnceLeavesTheBattleToo) {
  CRemoteCall::o()->disconnect(false);  // requests now fail at once (201)
  // The refusal arrives while the battle is still being entered, so the modules have to cope with
  // being left from inside their own entry. All of it is over when this call returns.
  CEngine::enterModule("CModuleBattle", rt::Value::object({{"bgid", 1}}));
  EXPECT_FALSE(entered("CModuleBattle"));
  EXPECT_FALSE(entered("CModuleBattleLoading"));
  EXPECT_TRUE(BattleParams::params().isNullish());
}

TEST_F(FlowRootTest, ADuelReplyAfterTheBattleWasLeftDoesNothing) {
  // A late reply that still built the battle would push a scene or leave a current duel behind.
  size_t scenes = sceneCount();
  CEngine::enterModule("CModuleBattle", rt::Value::object({{"bgid", 1}}));
  CEngine::exitModule("CModuleBattle");
  // The request outlives the module that made it, so the reply is delivered with a valid duel, and
  // it is the callback that has to notice the battle is gone.
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  EXPECT_EQ(sceneCount(), scenes);
  EXPECT_EQ(CDataModuleDuel::current(), nullptr);
  frames(40);
  EXPECT_FALSE(entered("CModuleBattleReady"));
  // A callback that used the left modules could also fail by throwing, which would be recorded
  // here.
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
