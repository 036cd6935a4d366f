// The bounty module: its three lists and their shared records, the entry and exit of the task screen,
// the completion pushes and the "dailytask" index.
#include <string>
#include <vector>

#include "TaskFixture.h"
#include "rt/Error.h"

namespace {

constexpr const char* kRequire = "main.dailyHandler.requireTasks";
constexpr const char* kGet = "main.dailyHandler.getTasks";

class TaskModuleTest : public TaskTest {};

TEST_F(TaskModuleTest, ListsFollowTheirRepliesAndShareTheirRecords) {
  auto m = tasks();
  // requireTasks: a copy of the list without the 21 nearest its end; the earlier 21 stays.
  int calls = 0;
  m->requireTasks([&] { ++calls; });
  EXPECT_TRUE(overlay());
  ASSERT_TRUE(answer(kRequire, R"([{"taskid": 21, "o": 1}, {"taskid": 3}, {"taskid": "21", "o": 2}, {"taskid": 4}])"));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ids(m->currentTasks()), "21,3,4");
  EXPECT_EQ(m->currentTasks().at(0).get("o").toString(), "1");

  // getDailyTask twice with the same task: both copies kept, in both lists, the same records.
  m->getDailyTask(nullptr);
  ASSERT_TRUE(answer(kGet, R"({"errcode": 0, "newTasks": [{"taskid": 5, "copy": "a"}]})"));
  m->getDailyTask(nullptr);
  ASSERT_TRUE(answer(kGet, R"({"errcode": 0, "newTasks": [{"taskid": "5", "copy": "b"}]})"));
  EXPECT_EQ(ids(m->newTasks()), "5,5");
  EXPECT_EQ(ids(m->currentTasks()), "21,3,4,5,5");
  EXPECT_TRUE(m->newTasks().at(1).sameReference(m->currentTasks().at(4)));
  EXPECT_TRUE(m->hasNewTask());
  EXPECT_TRUE(m->mhasNewTask());

  // showNewTask marks every published record new (seen through the current list too) and shows the
  // later copy once.
  m->showNewTask(nullptr);
  EXPECT_TRUE(m->newTasks().empty());
  EXPECT_TRUE(m->currentTasks().at(3).get("isNew").asBool());
  auto dialog = shownDialog<TaskNewView2>();
  ASSERT_TRUE(dialog);
  ASSERT_EQ(dialog->data().size(), 1u);
  EXPECT_EQ(dialog->data().at(0).get("copy").toString(), "b");
}

TEST_F(TaskModuleTest, CurrentTasksAreNewByTheirParsedIdsAmongThePublished) {
  auto m = tasks();
  m->newTasks(rt::JSON::parse(R"([null, {"taskid": "3"}, {"taskid": 7}])"));
  m->requireTasks(nullptr);
  ASSERT_TRUE(answer(kRequire, R"([{"taskid": 3}, {"taskid": "7"}, {"taskid": 2}, {"taskid": 2, "late": true}])"));
  int calls = 0;
  m->showCurrentTaskFromLocal([&] { ++calls; });
  EXPECT_TRUE(m->currentTasks().empty());
  EXPECT_EQ(ids(m->newTasks()), "undefined,3,7") << "the published list is kept";
  auto dialog = shownDialog<TaskNewView2>();
  ASSERT_TRUE(dialog);
  // De-duplicated from the end (2 once, the later copy), then not-new before new, each in list order.
  EXPECT_EQ(ids(dialog->data()), "2,7,3");
  EXPECT_TRUE(dialog->data().at(0).get("late").asBool());
  EXPECT_FALSE(dialog->data().at(0).get("isNew").asBool());
  EXPECT_TRUE(dialog->data().at(1).get("isNew").asBool());
  // Nothing left: the next call calls back at once and opens nothing.
  m->showCurrentTaskFromLocal([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 0u);
}

TEST_F(TaskModuleTest, EveryCallbackRunsAfterAFailureAndTheListsStay) {
  auto m = tasks();
  m->newTasks(rt::JSON::parse(R"([{"taskid": 4}])"));
  struct Case {
    const char* route;
    std::function<void(int&)> call;
  } cases[] = {
      {kGet, [&](int& n) { m->getDailyTask([&n](const rt::Value& r) { n += r.get("errcode").toInt() == 203; }); }},
      {kRequire, [&](int& n) { m->requireTasks([&n] { ++n; }); }},
      {"main.dailyHandler.publishFirstTask", [&](int& n) { m->giveFirstTask([&n] { ++n; }); }},
      {"main.dailyHandler.publishQISHITask", [&](int& n) { m->giveQISHITask([&n] { ++n; }); }},
  };
  for (const auto& c : cases) {
    int calls = 0;
    c.call(calls);
    ASSERT_TRUE(answer(c.route, R"({"errcode": 203})"));
    EXPECT_EQ(calls, 1) << c.route;
    EXPECT_FALSE(overlay()) << c.route;
    EXPECT_EQ(ids(m->newTasks()), "4") << c.route;
    EXPECT_TRUE(m->currentTasks().empty()) << c.route;
  }
  // A publish replaces the published list with the reply's task alone.
  int calls = 0;
  m->giveQISHITask([&] { ++calls; });
  ASSERT_TRUE(answer("main.dailyHandler.publishQISHITask", R"({"errcode": 0, "task": {"taskid": 9}})"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ids(m->newTasks()), "9");
  EXPECT_TRUE(m->currentTasks().empty());
  // Emptied before a login; the flags stay.
  m->initData();
  EXPECT_TRUE(m->newTasks().empty());
}

TEST_F(TaskModuleTest, TheScreenShowsTheListWithoutItsLast21) {
  CEngine::enterModule(CModuleTask::NAME);
  EXPECT_TRUE(overlay());
  advance(10);
  ASSERT_TRUE(answer(kRequire, R"([{"taskid": 21, "orderid": "a", "now": "2026-01-01T00:00:00Z",
      "deadline": "2026-01-01T01:00:00Z"}, {"taskid": 2, "orderid": "b"}, {"taskid": 21, "orderid": "c"}])"));
  EXPECT_FALSE(overlay());
  advance(1000);
  auto view = tasks()->mainView();
  ASSERT_TRUE(view);
  EXPECT_NE(VUXDirector::o()->runningScene(), base);
  EXPECT_TRUE(view->stage());
  EXPECT_EQ(ids(view->data()), "21,2");
  EXPECT_EQ(view->data().at(0).get("orderid").toString(), "a");
  EXPECT_TRUE(tasks()->currentTasks().empty()) << "the entry leaves the current list alone";
  EXPECT_TRUE(tasks()->enterParam().isObject());
  CEngine::exitModule(CModuleTask::NAME);
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_FALSE(tasks()->mainView());
}

TEST_F(TaskModuleTest, AFailedOrLeftEntryShowsNothingAndPopsNothing) {
  size_t scenes = VUXDirector::o()->sceneStack().size();
  // A failure: the module leaves, the message shows, the scene below stays.
  CEngine::enterModule(CModuleTask::NAME);
  advance(10);
  ASSERT_TRUE(answer(kRequire, R"({"errcode": 500, "errmsg": "<b>busy</b>"})"));
  advance(1000);
  EXPECT_FALSE(entered(CModuleTask::NAME));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"<b>busy</b>"}));
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);

  // Left before the reply: the late reply builds nothing.
  CEngine::enterModule(CModuleTask::NAME);
  advance(10);
  CEngine::exitModule(CModuleTask::NAME);
  ASSERT_TRUE(answer(kRequire, R"([{"taskid": 2}])"));
  advance(1000);
  EXPECT_FALSE(overlay());
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), scenes);
}

TEST_F(TaskModuleTest, AnEntryFailureWithoutTextShowsTheFailureTextAndIsLogged) {
  // A reply that is no task list (an empty success, a number) is a failure as well.
  const char* const connect = "连接服务器失败，请检查网络后重试。";
  const char* const general = "未知错误";
  for (auto [reply, told] : {std::pair{R"({"errcode": 203})", connect}, std::pair{R"({"errcode": 202, "errmsg": ""})", connect},
                             std::pair{R"({"errcode": 500})", general}, std::pair{"{}", general},
                             std::pair{R"({"errcode": 0})", general}, std::pair{"7", general}}) {
    SCOPED_TRACE(reply);
    lines.clear();
    CEngine::enterModule(CModuleTask::NAME);
    advance(10);
    ASSERT_TRUE(answer(kRequire, reply));
    advance(1000);
    EXPECT_FALSE(entered(CModuleTask::NAME));
    EXPECT_EQ(boxes(), (std::vector<std::string>{told}));
    bool warned = false;
    for (const auto& l : lines) warned |= l.find("[WARN]") != std::string::npos && l.find(kRequire) != std::string::npos;
    EXPECT_TRUE(warned);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
}

TEST_F(TaskModuleTest, CompletionsShowNewestFirstAndTask21OpensTheHeroChoice) {
  auto m = tasks();
  auto hero = RegisteredModules::record("CModuleChooseHero");
  session->push(CModuleTask::COMPLETE_PUSH, rt::JSON::parse(R"({"taskid": 21, "coin": 5})"));
  ASSERT_EQ(hero->entered.size(), 1u);
  EXPECT_TRUE(hero->entered[0].isObject());
  EXPECT_FALSE(hero->entered[0].has("cb"));
  EXPECT_FALSE(VUXDialogQueue::o()->currentDialog());

  // Two waiting completions: the newest is taken first; its reward box follows its dialog.
  auto pending = rt::JSON::parse(R"([{"taskid": 2, "coin": 10}, {"taskid": 3, "diamond": 20}])");
  for (const rt::Value& p : pending.items()) m->completeTasks().push(p);
  int calls = 0;
  m->showCompleteTask([&] { ++calls; });
  auto first = shownDialog<TaskCompleteView>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->nameTxt()->text(), "天梯挑战");
  EXPECT_EQ(ids(m->completeTasks()), "2");
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 1u) << "the reward box";
  advance(1000);
  tapDialog();
  advance(1000);
  EXPECT_FALSE(shownDialog<TaskCompleteView>());
  ASSERT_TRUE(VUXDialogQueue::o()->currentDialog());
  tapDialog();
  advance(1000);
  EXPECT_FALSE(VUXDialogQueue::o()->currentDialog());
  EXPECT_EQ(calls, 0);

  // Two pushes in a row: each shows its own dialog and reward box, the second pair waiting.
  session->push(CModuleTask::COMPLETE_PUSH, rt::JSON::parse(R"({"taskid": 4, "ldticket": 2})"));
  session->push(CModuleTask::COMPLETE_PUSH, rt::JSON::parse(R"({"taskid": 7, "coin": 300})"));
  auto shown = shownDialog<TaskCompleteView>();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->nameTxt()->text(), "卡牌收藏家");
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 3u);
  EXPECT_EQ(ids(m->completeTasks()), "2");
}

TEST_F(TaskModuleTest, TheDefinitionIndexKeepsTheLaterRowAndIsOne) {
  CEngine::assetManager()->addObject(
      "dailytask", rt::JSON::parse(R"([{"taskid": 4, "name": "a"}, {"taskid": "4", "name": "b"}, {"name": "x"}])"));
  TaskConfigHelper::resetInstance();
  EXPECT_EQ(TaskConfigHelper::inst().getTaskByid("4").get("name").toString(), "b");
  EXPECT_TRUE(TaskConfigHelper::inst().getTaskByid("5").isNull());
  try {
    TaskConfigHelper second;
    FAIL() << "a second index was made";
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "s error");
  }
}

}  // namespace
