// What game initialisation uses of its neighbours: the bounty tasks' fetch, the activity tasks'
// preparation and the VIP listener.
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "kernel/CEventConsts.h"
#include "quests/QuestsModules.h"
#include "shop/ShopModules.h"

namespace {

constexpr const char* kTasks = "main.dailyHandler.getTasks";
constexpr const char* kVip = "main.vipHandler.isUserVip";

class NeighboursTest : public GuideTest {
 protected:
  template <class M>
  static std::shared_ptr<M> module(const char* name) {
    // The cast gives null when the registered module is of another type, so tests assert the
    // result before they use it.
    return std::dynamic_pointer_cast<M>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
};

// The replies go to one module, so its lists carry over from row to row: the third row's task is
// appended to the second's. The errcode 203 and a newTasks that isn't an array append nothing,
// while a missing errcode counts as success. The callback gets the reply unchanged in each case.
TEST_F(NeighboursTest, DailyTasksAppendOnSuccessAndAlwaysCallBack) {
  auto tasks = module<CModuleTask>("CModuleTask");
  ASSERT_NE(tasks, nullptr);
  struct Case {
    const char* reply;
    const char* newTasks;
    bool hasNew;
  } cases[] = {
      {R"({"errcode": 0, "newTasks": []})", "[]", false},
      {R"({"newTasks": [{"taskid": 3}]})", R"([{"taskid":3}])", true},
      {R"({"newTasks": [{"taskid": 3}]})", R"([{"taskid":3},{"taskid":3}])", true},
      {R"({"errcode": 203, "newTasks": [{"taskid": 4}]})", R"([{"taskid":3},{"taskid":3}])", true},
      {R"({"newTasks": 5})", R"([{"taskid":3},{"taskid":3}])", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    // The first task must run before the reply callback, which the order of the entries in got
    // checks.
    tasks->addFirstTask([&] { got.push_back("first"); });
    tasks->getDailyTask([&](const rt::Value& reply) { got.push_back(rt::JSON::stringify(reply)); });
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(answer(kTasks, c.reply));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(got, (std::vector<std::string>{"first", rt::JSON::stringify(rt::JSON::parse(c.reply))}))
        << c.reply;
    EXPECT_EQ(rt::JSON::stringify(tasks->newTasks()), c.newTasks) << c.reply;
    EXPECT_EQ(rt::JSON::stringify(tasks->currentTasks()), c.newTasks) << c.reply;
    EXPECT_EQ(tasks->mhasNewTask(), c.hasNew) << c.reply;
  }
  // initData empties both lists but leaves the new-task flag set.
  tasks->initData();
  EXPECT_TRUE(tasks->newTasks().empty() && tasks->currentTasks().empty());
  EXPECT_TRUE(tasks->mhasNewTask());
}

// The callback waits for the reply and then runs for a failure as for a success, so a caller that
// chains its next step on it goes on either way.
TEST_F(NeighboursTest, ActiveTasksCallBackOnceWhateverTheReply) {
  auto active = module<CModuleActiveTask>("CModuleActiveTask");
  ASSERT_NE(active, nullptr);
  for (const char* reply : {R"({"errcode": 0})", R"({"errcode": 9, "err": "x"})", "{}"}) {
    int calls = 0;
    active->initActiveTask([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(answer("main.activeTaskHandler.initTasks", reply));
    EXPECT_EQ(calls, 1) << reply;
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
  }
  EXPECT_TRUE(logged("初始化活跃人物成功"));
  EXPECT_TRUE(logged("初始化活跃任务失败. err:x"));
}

TEST_F(NeighboursTest, TheVipListenerKeepsTheLevelCurrent) {
  // The level is read back from this data module, so it is entered before the listener that keeps
  // it current.
  CEngine::enterDataModule("CDataUserVipInfo");
  CEngine::enterModule("CModuleVipListener");
  auto level = [] { return rt::JSON::stringify(CEngine::getData("CDataUserVipInfo").get("viplevel")); };
  ASSERT_TRUE(answer(kVip, R"({"status": 200, "viplevel": 2, "deltaNext": 3600000})"));
  EXPECT_EQ(level(), "2");
  // A push with status -1 sets the level to 0 but doesn't cancel the query armed by the first
  // reply.
  session->push("onUserBuyVipSuccess", rt::JSON::parse(R"({"status": -1})"));
  EXPECT_EQ(level(), "0");
  // deltaNext counts milliseconds: nothing is sent at 3599999, and the query goes out at 3600000.
  advance(3599999);
  EXPECT_EQ(sentTo(kVip).size(), 1u);
  advance(1);
  ASSERT_EQ(sentTo(kVip).size(), 2u);  // the re-query, armed by the status 200 reply
  ASSERT_TRUE(answer(kVip, R"({"errcode": 203})"));
  EXPECT_EQ(level(), "0");
  advance(7200000);
  EXPECT_EQ(sentTo(kVip).size(), 2u);  // a failed reply arms nothing

  CEngine::exitModule("CModuleVipListener");
  session->push("onUserBuyVipSuccess", rt::JSON::parse(R"({"status": 200, "viplevel": 3})"));
  EXPECT_EQ(level(), "0");  // pushes are taken only while entered
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer);
  ASSERT_EQ(sentTo(kVip).size(), 3u);  // reconnections still ask
  // The status decides, not the level sent with it: -1 gives 0 although viplevel is 3.
  ASSERT_TRUE(answer(kVip, R"({"status": -1, "viplevel": 3})"));
  EXPECT_EQ(level(), "0");
}

TEST_F(NeighboursTest, TheVipListenerEnteredTwiceAsksAgainAndOneLeaveEndsItsPushes) {
  CEngine::enterDataModule("CDataUserVipInfo");
  auto level = [] { return rt::JSON::stringify(CEngine::getData("CDataUserVipInfo").get("viplevel")); };
  CEngine::enterModule("CModuleVipListener");
  ASSERT_TRUE(answer(kVip, R"({"status": -1, "viplevel": 0})"));
  // Each enter sends its own query, which is why a second answer is accepted, but the push handler
  // isn't stacked: a single exit removes it. The level is 0 before the last push, so a handler
  // left behind would show up as 3.
  CEngine::enterModule("CModuleVipListener");  // the game initialisation run again
  ASSERT_TRUE(answer(kVip, R"({"status": -1, "viplevel": 0})"));
  CEngine::exitModule("CModuleVipListener");
  session->push("onUserBuyVipSuccess", rt::JSON::parse(R"({"status": 200, "viplevel": 3})"));
  EXPECT_EQ(level(), "0");
}

}  // namespace
