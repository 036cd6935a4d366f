// The tutorial battle's root and loading: the battle parameters it writes, its analytics, its modules in
// and out, its callback, and a level without a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowFixture.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "tutorial/CModuleBattleGuide.h"

namespace {

// Drives "CModuleBattleGuide" through the engine's enter and exit calls and checks what that
// leaves behind: the shared battle parameters, the duel data, the analytics lines and the
// callback. Set-up empties the analytics file, so a test can compare its whole content. Entry and
// exit take effect within the call, so the tests run no frames between them. The battle parameters
// outlive a module, so tear-down leaves the module if a test is still in it and then clears them.
class TutorialRootTest : public FlowTest {
 protected:
  // Analytics is served on Android only; on another platform the lists compared below would come
  // out empty.
  void beforeEngine() override { rt::Settings::o().set("platform", "Android"); }
  void SetUp() override {
    FlowTest::SetUp();
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    // Drops whatever the set-up itself recorded, since the tests expect either an empty list or an
    // exact one.
    std::filesystem::remove(dir / "analytics.jsonl");
  }
  void TearDown() override {
    if (entered("CModuleBattleGuide")) CEngine::exitModule("CModuleBattleGuide");
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  rt::Value withCallback(rt::Value params, int& calls) {
    // The function holds references to the counter and the fixture, so both must outlive the last
    // call the module can make.
    params.set("callback", rt::Value::function([this, &calls](const rt::ValueList&) {
                 ++calls;
                 // Sampled at the moment of the call. It also stays false when the callback has
                 // not run, so the tests check the count beside it.
                 calledWhileEntered = entered("CModuleBattleGuide") || entered("CModuleBattleGuideLoading");
                 return rt::Value();
               }));
    return params;
  }
  bool calledWhileEntered = false;
};

TEST_F(TutorialRootTest, EntryWritesOnlyTheTutorialsFourParametersByTheTimeOfDay) {
  // Two rows, so that taking the wrong one shows: the expected images end in 3 by day and 4 by
  // night and the animation in 5, which are the second row's values.
  CEngine::assetManager()->addObject(
      "battlebg", rt::JSON::parse(R"([{"bgid": 1, "day": 0, "night": 1, "battle": "1"},
                                      {"bgid": 2, "day": 3, "night": 4, "battle": "5"}])"));
  // The level comes once as the text "1", which must give the same "0-1" as the number 1.
  struct Case {
    int hour;
    rt::Value level;
    const char* image;
    const char* levelText;
    const char* event;
  } cases[] = {{11, 1, "battleground_2_3.atf", "0-1", "EVENT_BATTLE_GUIDE_1_1"},
               {20, "1", "battleground_2_4.atf", "0-1", "EVENT_BATTLE_GUIDE_1_1"},
               {11, 2, "battleground_2_3.atf", "0-2", "EVENT_BATTLE_GUIDE_2_1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levelText + std::string(" at ") + std::to_string(c.hour));
    std::filesystem::remove(dir / "analytics.jsonl");
    setLocalTime(2026, 4, 11, c.hour, 0, 0);
    // Two of these entries must be overwritten (battleType 1 becomes 6, level becomes the case's
    // text) and two must survive untouched (recovery and bgid 9).
    rt::Value earlier = rt::Value::object({{"recovery", true}, {"bgid", 9}, {"battleType", 1}, {"level", "1-1-1"}});
    BattleParams::params(earlier);
    CEngine::enterModule("CModuleBattleGuide", rt::Value::object({{"level", c.level}}));
    rt::Value p = BattleParams::params();
    EXPECT_TRUE(p.sameReference(earlier)) << "the object an earlier battle left is reused";
    EXPECT_EQ(p["bgImageName"].toString(), c.image);
    EXPECT_EQ(p["animBgName"].toString(), "B_bg_5");
    EXPECT_EQ(p["battleType"].toNumber(), 6);
    EXPECT_EQ(p["level"].toString(), c.levelText);
    EXPECT_TRUE(p["recovery"].truthy());
    EXPECT_EQ(p["bgid"].toNumber(), 9);
    EXPECT_TRUE(CDataModuleDuel::current());
    EXPECT_TRUE(entered("CModuleBattleGuideLoading"));
    EXPECT_FALSE(entered("CModuleNetworkLoading")) << "the wait overlay is left in the same step";
    CEngine::exitModule("CModuleBattleGuide");
    EXPECT_FALSE(entered("CModuleBattleGuideLoading"));
    EXPECT_FALSE(CDataModuleDuel::current());
    std::string level = std::string("[\"") + c.levelText + "\"]";
    // Compared as a whole, so an extra, missing or reordered line fails too.
    EXPECT_EQ(analytics(), (std::vector<std::string>{"startLevel " + level,
                                                     std::string("event [\"") + c.event + "\"]",
                                                     "finishLevel " + level}));
  }
  BattleParams::params(nullptr);
  // Left entered on purpose for tear-down to leave.
  CEngine::enterModule("CModuleBattleGuide", rt::Value::object({{"level", 1}}));
  EXPECT_TRUE(BattleParams::params().isObject()) << "made when there was none";
}

TEST_F(TutorialRootTest, TheCallbackRunsOnceAfterLeavingAndALeaveWhileNotEnteredDoesNothing) {
  int calls = 0;
  CEngine::exitModule("CModuleBattleGuide", rt::Value::object());
  EXPECT_TRUE(analytics().empty());
  CEngine::enterModule("CModuleBattleGuide", withCallback(rt::Value::object({{"level", 1}}), calls));
  EXPECT_EQ(calls, 0);
  CEngine::exitModule("CModuleBattleGuide");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(calledWhileEntered);
  size_t reported = analytics().size();
  CEngine::exitModule("CModuleBattleGuide");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(analytics().size(), reported) << "no second level finish";
  CEngine::enterModule("CModuleBattleGuide", rt::Value::object({{"level", 1}}));
  CEngine::exitModule("CModuleBattleGuide");  // without a callback nothing is called
  EXPECT_EQ(calls, 1);
}

TEST_F(TutorialRootTest, ALevelWithoutAScriptLeavesAtOnceWithNothingBuilt) {
  // Only levels 1 and 2 are scripted; these are a number above, a number below and a text that is
  // no number.
  for (rt::Value level : {rt::Value(3), rt::Value(0), rt::Value("two")}) {
    SCOPED_TRACE(level.toString());
    int calls = 0;
    size_t scenes = sceneCount();
    // Cleared first, so that the nullish check below proves the entry wrote no parameters.
    BattleParams::params(nullptr);
    CEngine::enterModule("CModuleBattleGuide", withCallback(rt::Value::object({{"level", level}}), calls));
    // The callback has already run when the entry returns; no exit call is made here.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(calledWhileEntered);
    EXPECT_FALSE(entered("CModuleBattleGuide"));
    EXPECT_FALSE(entered("CModuleBattleGuideLoading"));
    EXPECT_FALSE(CDataModuleDuel::current());
    EXPECT_EQ(sceneCount(), scenes);
    EXPECT_TRUE(BattleParams::params().isNullish());
    EXPECT_TRUE(analytics().empty());
  }
}

}  // namespace
