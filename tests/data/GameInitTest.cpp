/*
 * Runs the game's initialisation state from its start to the state that follows. A test enters
 * CStateGameInit, answers the seven requests from a table of route and reply, and reads the
 * current state: it may move on only when the seventh answer has come. The tests vary the order of
 * the answers, make some fail, leave the state halfway and refresh the daily data later, and check
 * each time that no answer is counted twice or carried into another start.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "data/GuideService.h"
#include "home/CModuleMainSceneStarling.h"
#include "kernel/CModuleManager.h"
#include "quests/QuestsModules.h"
#include "shop/ShopModules.h"
#include "startup/CModuleGameInit.h"
#include "support/RegisteredModules.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kUser = "main.userAccountHandler.getMyAccountAndEx";
constexpr const char* kGuides = "main.guideHandler.getGuideInfo";
constexpr const char* kAward = "main.storyHandler.getDailyAward";
constexpr const char* kTasks = "main.dailyHandler.getTasks";
constexpr const char* kActive = "main.activeTaskHandler.initTasks";
constexpr const char* kTips = "main.shopHandler.getMainMenuTip";
constexpr const char* kBoard = "main.guideHandler.hasBoardNewEvent";

class GameInitTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    // The opening that a new player's first state starts is recorded: these tests end where it begins.
    RegisteredModules::record("CModuleFirstGuide");
    // The ladder row at level 8 and the account's level 9 below belong together: the ladder flag
    // is open once the flags have been computed from both.
    table("xdata", R"([{}, {}, {"id": "ladder", "level": 8}])");
    replies = {{kUser, R"({"accountInfo": {"uid": 1, "level": 9}})"},
               {kGuides, R"({"guides": [{"guideName": "guide0", "step": 1}]})"},
               {kAward, R"({})"},
               {kTasks, R"({"newTasks": [{"taskid": 3}]})"},
               {kActive, R"({"errcode": 0})"},
               {kTips, R"({"payback": 1})"},
               {kBoard, R"({"hasNewMission": true})"}};
  }
  // Changes to the game-initialisation state and lets its libraries load.
  void start() {
    // The libraries must have loaded before the requests can be answered, hence the step of the
    // clock.
    CEngine::changeState("CStateGameInit");
    advance(10);
  }
  void answerAll(const Strings& routes) {
    // A failed assertion leaves only this helper and the calling test runs on. A route has to be a
    // key of the table, since the lookup would add an empty reply for an unknown one.
    for (const auto& r : routes) ASSERT_TRUE(answer(r, replies[r])) << r;
  }
  std::string state() const { return CEngine::sharedEngine()->stateManager()->currentStateName(); }
  // Counts whole log lines, so a name that merely begins with the given one does not match. Tests
  // clear the log first when they want the entries from a certain point on.
  long entries(const std::string& name) const {
    auto m = messages();
    return std::count(m.begin(), m.end(), "进入模块 " + name);
  }
  // The waiting overlay is up for something other than the home screen's art (which holds it until
  // its library has loaded).
  bool overlayLeftUp() const {
    auto home = std::dynamic_pointer_cast<CModuleMainSceneStarling>(
        CEngine::sharedEngine()->moduleManager()->getModule(CModuleMainSceneStarling::NAME));
    // The home screen counts as loading while it is entered but has no view yet; the null check
    // covers a module that is not of the expected type.
    const bool homeLoading = home && home->isEnter() && !home->starlingView();
    return entered("CModuleNetworkLoading") && !homeLoading;
  }
  static CModuleGameInit& gameInit() {
    return static_cast<CModuleGameInit&>(
        *CEngine::sharedEngine()->moduleManager()->getModule("CModuleGameInit"));
  }

  std::map<std::string, std::string> replies;
  // The order matters to the tests that hold back the last route or leave one out; the board
  // request is the last one.
  const Strings all = {kUser, kGuides, kAward, kTasks, kActive, kTips, kBoard};
};

TEST_F(GameInitTest, SevenAnswersInAnyOrderCompleteOnce) {
  // The orders end with the board, the user and the guides in turn, so completion must not hang on
  // one particular answer being last.
  const Strings orders[] = {
      all, Strings(all.rbegin(), all.rend()), {kTasks, kBoard, kUser, kTips, kActive, kAward, kGuides}};
  for (const auto& order : orders) {
    start();
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    EXPECT_TRUE(entered("CModuleVipListener"));
    EXPECT_TRUE(entered("CModuleAchListener"));
    lines.clear();
    // Six of seven answers: the state must still be waiting.
    answerAll(Strings(order.begin(), order.end() - 1));
    EXPECT_EQ(state(), "CStateGameInit") << order.back();
    answerAll({order.back()});
    EXPECT_EQ(state(), "CStateGaming") << order.back();
    EXPECT_EQ(entries("CStateGaming"), 1) << order.back();
    EXPECT_FALSE(overlayLeftUp());
    // Shows that the flags were computed from the answered account and table by the time the state
    // was left.
    EXPECT_TRUE(ButtonService::inst()->ladderFightUnlocked());
  }
}

TEST_F(GameInitTest, GuideZeroChoosesTheNextState) {
  // Only the first guide0 entry decides: step 3 followed by a second entry with step 0 still leads
  // to the game. A missing entry and step 0 both lead to the first guide.
  struct Case {
    const char* guides;
    const char* state;
  } cases[] = {
      {R"({"guides": [{"guideName": "guide0", "step": 1}]})", "CStateGaming"},
      {R"({"guides": [{"guideName": "guide0", "step": 3}, {"guideName": "guide0", "step": 0}]})",
       "CStateGaming"},
      {R"({"guides": []})", "CStateFirstGuide"},
      {R"({"guides": [{"guideName": "guide0", "step": 0}]})", "CStateFirstGuide"},
  };
  for (const auto& c : cases) {
    // Login is entered and sound left on purpose, so that the checks below see what the start does
    // to them: login is closed only on the way to the first guide, and sound is entered on both
    // ways.
    CEngine::enterModule("CModuleLogin");
    CEngine::exitModule("CModuleSound");
    replies[kGuides] = c.guides;
    start();
    answerAll(all);
    EXPECT_EQ(state(), c.state) << c.guides;
    bool firstGuide = std::string(c.state) == "CStateFirstGuide";
    EXPECT_EQ(entered("CModuleLogin"), !firstGuide) << c.guides;
    EXPECT_TRUE(entered("CModuleSound")) << c.guides;
    EXPECT_FALSE(overlayLeftUp()) << c.guides;
  }
}

TEST_F(GameInitTest, FailedTipsAndBoardRepliesCountButStoreNothing) {
  // The rows build on each other: the first finds nothing stored and stores nothing, the second
  // stores its replies, and the third fails and must leave the second's values. Changing their
  // order changes the expected results.
  struct Case {
    const char* tips;
    const char* board;
    const char* storedTips;
    const char* storedBoard;
  } cases[] = {
      {R"({"errcode": 0, "payback": 1})", R"({"errcode": 0, "hasNewMission": true})", "null", "null"},
      {R"({"payback": 1})", R"({"hasNewActivity": true})", R"({"payback":1})", R"({"hasNewActivity":true})"},
      {R"({"errcode": 203})", R"({"errcode": 203})", R"({"payback":1})", R"({"hasNewActivity":true})"},
  };
  for (const auto& c : cases) {
    replies[kTips] = c.tips;
    replies[kBoard] = c.board;
    start();
    answerAll(all);
    // A failed tips or board reply still counts as one of the seven, or the state would not be
    // left.
    EXPECT_EQ(state(), "CStateGaming") << c.tips;
    EXPECT_EQ(rt::JSON::stringify(ShopMainMenuTip::data()), c.storedTips);
    EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataBoard")), c.storedBoard);
  }
}

TEST_F(GameInitTest, TheDailyRefreshNeverCompletesNorChangesTheFlags) {
  start();
  answerAll(all);
  ASSERT_EQ(state(), "CStateGaming");
  // This flag is a probe: a fresh init of the flags would close it.
  ButtonService::inst()->storyUnLocked(true);
  // Taken before the refresh, so that a guide request sent by it would show as a difference.
  size_t guideLoads = sentTo(kGuides).size();
  lines.clear();
  gameInit().reInitGameData();
  answerAll({kAward, kTasks, kActive});
  EXPECT_EQ(state(), "CStateGaming");
  // The log was cleared after the first completion, so a refresh that completed the start again
  // would be counted here.
  EXPECT_EQ(entries("CStateGaming"), 0);
  EXPECT_TRUE(ButtonService::inst()->storyUnLocked());
  EXPECT_EQ(sentTo(kGuides).size(), guideLoads);
  EXPECT_TRUE(sentTo(kUser).size() == 1 && sentTo(kTips).size() == 1);
}

TEST_F(GameInitTest, AFailedStartIsLeftAndConfirmingStartsAgainWithOneCountPerAnswer) {
  struct Case {
    const char* route;
    const char* reply;
    const char* text;
  } cases[] = {
      {kUser, R"({"errcode": 500})", "LOGIN_CONNECT_FAIL"},
      {kGuides, R"({"errcode": 2, "errmsg": "维护中"})", "维护中"},
  };
  for (const auto& c : cases) {
    start();
    Strings first = all;
    // With the failing route removed six routes remain; five are answered now and the sixth, the
    // board, is held back.
    first.erase(std::find(first.begin(), first.end(), c.route));
    answerAll(Strings(first.begin(), first.end() - 1));  // one answer of the first start comes late
    // The id is kept because the second start sends the route again, and answering by route would
    // then reach the newer request.
    int late = sentTo(first.back()).back().id;
    ASSERT_TRUE(answer(c.route, c.reply));
    EXPECT_FALSE(entered("CModuleNetworkLoading")) << c.route;
    EXPECT_EQ(state(), "CStateGameInit") << c.route;
    std::string text = boxText();
    // The user failure text may be shown translated, so any text that is not empty passes; the
    // guide failure must show the server's own message.
    EXPECT_TRUE(text == c.text || (std::string(c.text) == "LOGIN_CONNECT_FAIL" && !text.empty())) << text;
    lines.clear();
    confirmBox();
    // Confirming must enter the initialisation exactly once; a second entry would send and count
    // requests twice.
    EXPECT_EQ(entries("CModuleGameInit"), 1) << c.route;
    advance(10);
    ASSERT_TRUE(session->reply(late, rt::JSON::parse(replies[first.back()])));  // counts for nothing
    answerAll(Strings(all.begin(), all.end() - 1));
    // If the late answer had counted, it and these six would make seven and the state would
    // already be left.
    EXPECT_EQ(state(), "CStateGameInit") << c.route;
    answerAll({all.back()});
    EXPECT_EQ(state(), "CStateGaming") << c.route;
  }
}

TEST_F(GameInitTest, LeavingMidStartDropsTheRecordListenersAndTheNextStartCountsEachAnswerOnce) {
  start();
  CEngine::changeState("CStateNotLogin");  // left mid-start, the record still unanswered
  for (const char* e : {"KDataUserInfoRemoteData", "KDataUserInfoGetRemoteError"})
    EXPECT_FALSE(CEventBus::sharedBus()->hasEventListener(e)) << e;
  start();
  answerAll(Strings(all.begin(), all.end() - 1));
  // A record listener left over from the first start would count the account twice, and six
  // answers would then make seven.
  EXPECT_EQ(state(), "CStateGameInit");
  answerAll({all.back()});
  EXPECT_EQ(state(), "CStateGaming");
}

}  // namespace
