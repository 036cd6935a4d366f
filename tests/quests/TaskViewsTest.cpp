// The task screen: row placement, the rows' texts and rewards, the countdowns and the reset.
#include <string>
#include <vector>

#include "TaskFixture.h"
#include "common/QuestionBox.h"
#include "fl/Filters.h"
#include "kernel/TaskTimer.h"
#include "rt/Loop.h"
#include "rt/System.h"

namespace {

using Texts = std::vector<std::string>;

// These tests go through the real entry of the module: open answers the list request and hands
// back the screen, and the helpers read or click the named children of a row's art.
class TaskViewsTest : public TaskTest {
 protected:
  // Question boxes hang on the above layer of the shared root node and the wall clock override is
  // global, so both are undone here before the base fixture takes the stage apart.
  void TearDown() override {
    // questions() returns its own list, so taking boxes off the layer does not disturb the loop.
    for (auto& q : questions()) q->removeFromParent(true);
    rt::setWallClock(nullptr);
    TaskTest::TearDown();
  }
  // Enters the module and answers its list with json.
  std::shared_ptr<TaskMainView> open(const char* json) {
    // The short advance after the entry lets the list request go out, since answer fails unless
    // that request is the latest one; the second lets the reply build the screen. The result can
    // be null, and because a function that returns a value cannot use ASSERT, each caller checks
    // it.
    CEngine::enterModule(CModuleTask::NAME);
    advance(10);
    EXPECT_TRUE(answer("main.dailyHandler.requireTasks", json));
    advance(10);
    return tasks()->mainView();
  }
  static std::string text(const std::shared_ptr<TaskItem>& row, const char* name) {
    auto field = row->ui()->getChild<fl::TextField>(name);
    return field ? field->text() : "<none>";
  }
  // A child that does not exist counts as not shown, so a false result alone does not prove that
  // the art has a child of that name.
  static bool shown(const std::shared_ptr<TaskItem>& row, const char* name) {
    auto child = row->ui()->getChildByName(name);
    return child && child->visible();
  }
  // Boxes come in the child order of the layer and closed ones are left out, so back() is the
  // topmost open box. The tests use it when an earlier question may still be open.
  static std::vector<std::shared_ptr<QuestionBox>> questions() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) out.push_back(q);
    return out;
  }
  // The event goes straight to the target without any hit test, so a covered or hidden button
  // would get it too. A failed ASSERT leaves only this helper, not the test that called it.
  static void click(const std::shared_ptr<fl::DisplayObject>& target) {
    ASSERT_TRUE(target);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    target->dispatchEvent(e);
  }
};

// 3725000 ms is 1 h, 2 min and 5 s, so it reads 01, 02, 05. Hours are not wrapped into days and
// may take three digits, and a part of a second is cut off: 59999 ms shows 59, not 60.
TEST_F(TaskViewsTest, FormatPadsEachNumberUpToNine) {
  struct Case {
    double ms;
    Texts want;
  } cases[] = {
      {3600000 + 2 * 60000 + 5000, {"01", "02", "05"}},
      {100.0 * 3600000, {"100", "00", "00"}},
      {0, {"00", "00", "00"}},
      {59999, {"00", "00", "59"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TaskTimer::format(c.ms), c.want) << c.ms;
  TaskTimer timer;
  // setData takes now first and the deadline second. A difference of zero or below, such as 5000 -
  // 6000, reads as zeros and never as negative numbers.
  timer.setData(rt::Value(5000.0), rt::Value(5000.0));
  EXPECT_EQ(timer.getLeftTimeStr(), (Texts{"00", "00", "00"})) << "a deadline equal to now";
  timer.setData(rt::Value(6000.0), rt::Value(5000.0));
  EXPECT_EQ(timer.getLeftTimeStr(), (Texts{"00", "00", "00"})) << "a deadline before now";
}

// The deadline is the server's, which keeps to the wall clock: at a clock rate of 4 the countdown still
// ticks once a second of the wall clock (four of the loop's).
TEST_F(TaskViewsTest, AtAClockRateTheCountdownTicksOnceAWallClockSecond) {
  rt::Loop::main().setClockRate(4);
  TaskTimer timer;
  timer.setData(rt::Value(0.0), rt::Value(3000.0));
  timer.start();
  // 3999 ms of the loop at rate 4 are 999.75 ms of the wall clock, just short of the first tick,
  // so the full 3 seconds still show; the one millisecond after it completes the second.
  advance(3999);
  EXPECT_EQ(timer.getLeftTimeStr(), (Texts{"00", "00", "03"}));
  advance(1);
  EXPECT_EQ(timer.getLeftTimeStr(), (Texts{"00", "00", "02"}));
  advance(4000);
  EXPECT_EQ(timer.getLeftTimeStr(), (Texts{"00", "00", "01"}));
  timer.stop();
}

// With rows 302 wide and 328 apart, three span 2 * 328 + 302 = 958 and start at (960 - 958) / 2 =
// 1. Counting a fourth task would give (960 - 1286) / 2 = -163 and push the first row off the left
// edge.
TEST_F(TaskViewsTest, RowsAreCentredByTheTasksShown) {
  struct Case {
    const char* list;
    std::vector<double> xs;
    bool noTask;
  } cases[] = {
      {"[]", {}, true},
      {R"([{"taskid": 2}])", {(960 - 302) / 2.0}, false},
      {R"([{"taskid": 2}, {"taskid": 3}, {"taskid": 4}])", {1, 329, 657}, false},
      // Four tasks, three rows shown: centred on the rows shown, the first not cut at the left edge.
      {R"([{"taskid": 2}, {"taskid": 3}, {"taskid": 4}, {"taskid": 5}])", {1, 329, 657}, false},
      // A task without a "dailytask" row is left out and not counted.
      {R"([{"taskid": 2}, {"taskid": 77}])", {(960 - 302) / 2.0}, false},
  };
  for (const auto& c : cases) {
    auto view = open(c.list);
    ASSERT_TRUE(view) << c.list;
    std::vector<double> xs;
    for (const auto& row : view->rows())
      if (row->visible()) xs.push_back(row->x());
    EXPECT_EQ(xs, c.xs) << c.list;
    EXPECT_EQ(view->noTaskMC()->visible(), c.noTask) << c.list;
    // Each case needs a fresh entry, so the module is left and given a second to take its screen
    // down before the next list is requested.
    CEngine::exitModule(CModuleTask::NAME);
    advance(1000);
  }
}

// One list per case holds a single task, so its row is always the first. The amount shown is the
// first positive one, and its kind picks the frame of the money art; a task without an amount
// shows the card picture instead.
TEST_F(TaskViewsTest, RowsShowTheirDefinitionAndReward) {
  struct Case {
    int taskid;
    const char* name;
    int moneyFrame;  // 0: the card picture
    const char* amount;
    const char* star;
  } cases[] = {
      {2, "小试牛刀", 1, "x 200", "1"},
      {3, "天梯挑战", 2, "x 20", "2"},
      {4, "卡牌收藏家", 3, "x 2", "3"},
      {5, "神秘奖赏", 0, "", "4"},
      {6, "晶钻猎人", 2, "x 30", "5"},  // coin "0" counts as 0
  };
  for (const auto& c : cases) {
    std::string list = R"([{"taskid": )" + std::to_string(c.taskid) +
                       R"(, "progress": 2, "isNew": true, "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T00:00:01Z"}])";
    auto view = open(list.c_str());
    ASSERT_TRUE(view);
    auto row = view->rows()[0];
    EXPECT_EQ(text(row, "taskNameTxt"), c.name);
    auto money = row->money()->ui();
    if (c.moneyFrame) {
      EXPECT_TRUE(money->visible()) << c.taskid;
      EXPECT_FALSE(shown(row, "cardMC")) << c.taskid;
      EXPECT_EQ(money->getChild<fl::MovieClip>("moneyMC")->currentFrame(), c.moneyFrame) << c.taskid;
      EXPECT_EQ(row->money()->moneyTxt()->text(), c.amount) << c.taskid;
      auto filters = row->money()->moneyTxt()->filters();
      ASSERT_EQ(filters.size(), 1u);
      auto glow = std::dynamic_pointer_cast<fl::GlowFilter>(filters[0]);
      ASSERT_TRUE(glow);
      // Frames count from 1, so the glow colour of frame 2 is the second entry.
      const uint32_t glows[] = {0x4D4207, 0x28490D, 0x240B1D};
      EXPECT_EQ(glow->color, glows[c.moneyFrame - 1]) << c.taskid;
    } else {
      EXPECT_FALSE(money->visible());
      EXPECT_TRUE(shown(row, "cardMC"));
    }
    EXPECT_EQ(std::to_string(row->ui()->getChild<fl::MovieClip>("starMC")->currentFrame()), c.star);
    // Only the start is compared, because the total after the slash differs from task to task.
    EXPECT_EQ(text(row, "progressTxt").substr(0, 2), "2/");
    EXPECT_TRUE(shown(row, "newTaskFlag"));
    // rfind with position 0 matches only at the start, so this tests the prefix of the picture
    // path and leaves its number open.
    EXPECT_EQ(row->picture().rfind("task/taskhead", 0), 0u);
    CEngine::exitModule(CModuleTask::NAME);
    advance(1000);
  }
}

TEST_F(TaskViewsTest, OnlyAOneLineFirstDescriptionIsCentred) {
  auto view = open(R"([{"taskid": 2}, {"taskid": 3}])");
  ASSERT_TRUE(view);
  auto one = view->rows()[0]->ui()->getChild<fl::TextField>("descTxt1");
  auto two = view->rows()[1]->ui()->getChild<fl::TextField>("descTxt1");
  // The two line counts are the ground of this test: if the sample texts or the font changed so
  // that both fitted on one line, the alignment checks below would no longer compare the two
  // cases.
  ASSERT_EQ(one->numLines(), 1);
  ASSERT_GT(two->numLines(), 1);
  EXPECT_EQ(one->getTextFormat().align.value_or(""), "center");
  EXPECT_EQ(two->getTextFormat().align.value_or(""), "left");
}

TEST_F(TaskViewsTest, CountdownsTickOnTheirOwnAndStopWithTheRow) {
  rt::setWallClock([] { return 0.0; });
  // The last 21 is taken out of the list before the rows are made, and the string "21" at the
  // front counts as the same id but stays. That leaves rows for 21, 2 and 1, of which only the
  // middle one has a countdown, although the others carry five hours.
  auto view = open(R"([{"taskid": "21", "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T05:00:00Z"},
                       {"taskid": 2, "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T00:00:01Z"},
                       {"taskid": 1, "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T05:00:00Z"},
                       {"taskid": 21}])");
  ASSERT_TRUE(view);
  auto timed = view->rows()[1];
  EXPECT_EQ(timed->timeTexts(), (Texts{"00", "00", "01"}));
  EXPECT_TRUE(timed->timer().running());
  // The wall clock jumps a day: the countdown does not care.
  rt::setWallClock([] { return 86400000.0; });
  advance(1000);
  EXPECT_EQ(timed->timeTexts(), (Texts{"00", "00", "00"}));
  // Three more seconds past the deadline leave the text at zeros, since the time left is held at
  // 0.
  advance(3000);
  EXPECT_EQ(timed->timeTexts(), (Texts{"00", "00", "00"}));
  EXPECT_TRUE(timed->timer().running()) << "it keeps ticking past the deadline";
  for (int i : {0, 2}) {
    auto row = view->rows()[static_cast<size_t>(i)];
    EXPECT_FALSE(row->timer().running()) << i;
    EXPECT_FALSE(shown(row, "resetBtn")) << i;
    EXPECT_FALSE(shown(row, "leftTimeTxtH")) << i;
    EXPECT_FALSE(shown(row, "leftTimeLabel1")) << i;
  }
  // No date: 00 x 3 and no ticking.
  timed->setData(rt::JSON::parse(R"({"taskid": 2, "now": "yesterday", "deadline": "2026-01-01T00:00:01Z"})"));
  timed->show();
  EXPECT_EQ(timed->timeTexts(), (Texts{"00", "00", "00"}));
  EXPECT_FALSE(timed->timer().running());
  EXPECT_TRUE(logged("TaskTimer: a task's now or deadline is no date; its countdown stays at 00:00:00"));
  timed->hide();
  EXPECT_FALSE(timed->timer().running());
}

// A reset runs from the button through a question box to the request, and the reply names the
// replacing task by its id alone. The row keeps its record, so orderid, the new flag and both
// dates survive while the definition changes and progress returns to 0.
TEST_F(TaskViewsTest, AResetKeepsTheRecordAndIsNotSentTwice) {
  auto view = open(R"([{"taskid": 2, "orderid": "o-1", "progress": 2, "isNew": true,
                        "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T01:00:00Z"}])");
  ASSERT_TRUE(view);
  auto row = view->rows()[0];
  // The entry's own list request is dropped, so what is recorded from here on comes from the row.
  session->sent.clear();
  click(row->ui()->getChildByName("resetBtn"));
  ASSERT_EQ(questions().size(), 1u);
  click(questions()[0]->confirmBtn());
  ASSERT_EQ(sentTo("main.dailyHandler.resetTask").size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"orderid":"o-1"})");
  // A second confirmation while the first is out sends nothing.
  click(row->ui()->getChildByName("resetBtn"));
  click(questions().back()->confirmBtn());
  EXPECT_EQ(sentTo("main.dailyHandler.resetTask").size(), 1u);
  // newTasks is a plain id here, not a list as in the reply to getTasks.
  ASSERT_TRUE(answer("main.dailyHandler.resetTask", R"({"errcode": 0, "newTasks": 4})"));
  EXPECT_EQ(text(row, "taskNameTxt"), "卡牌收藏家");
  EXPECT_EQ(text(row, "progressTxt"), "0/5");
  EXPECT_EQ(row->money()->moneyTxt()->text(), "x 2");
  EXPECT_EQ(row->ui()->getChild<fl::MovieClip>("starMC")->currentFrame(), 3);
  EXPECT_EQ(row->picture(), "task/taskhead3.png");
  EXPECT_TRUE(shown(row, "newTaskFlag"));
  // The dates of the record still lie one hour apart, so the countdown reads a full hour after the
  // reset.
  EXPECT_EQ(row->timeTexts(), (Texts{"01", "00", "00"}));
  // The next reset sends the same orderid; a refusal shows its text and leaves the row.
  click(row->ui()->getChildByName("resetBtn"));
  click(questions().back()->confirmBtn());
  ASSERT_EQ(sentTo("main.dailyHandler.resetTask").size(), 2u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"orderid":"o-1"})");
  ASSERT_TRUE(answer("main.dailyHandler.resetTask", R"({"errcode": 2002, "errmsg": "晶钻不足"})"));
  EXPECT_EQ(boxes(), (Texts{"晶钻不足"}));
  EXPECT_EQ(text(row, "taskNameTxt"), "卡牌收藏家");
  // The pending mark must clear on a refusal too, or the row could not send another reset.
  EXPECT_FALSE(row->resetPending());
}

TEST_F(TaskViewsTest, AResetFailureWithoutTextShowsTheFailureTextAndIsLogged) {
  auto view = open(R"([{"taskid": 2, "orderid": "o-1", "progress": 2,
                        "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T01:00:00Z"}])");
  ASSERT_TRUE(view);
  auto row = view->rows()[0];
  // The log is emptied first, so a warning found below can only come from this reset.
  lines.clear();
  click(row->ui()->getChildByName("resetBtn"));
  click(questions().back()->confirmBtn());
  ASSERT_TRUE(answer("main.dailyHandler.resetTask", R"({"errcode": 203})"));
  EXPECT_EQ(boxes(), (Texts{"连接服务器失败，请检查网络后重试。"}));
  EXPECT_FALSE(row->resetPending());
  bool warned = false;
  for (const auto& l : lines)
    warned |= l.find("[WARN]") != std::string::npos && l.find("main.dailyHandler.resetTask") != std::string::npos;
  EXPECT_TRUE(warned);
  // Open message boxes stay on the layer, and boxes() would list them again in the checks that
  // follow.
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  // A success without the replacing task's id (or with one that is no number) reset nothing: it says so.
  const std::string name = text(row, "taskNameTxt");
  EXPECT_EQ(name, "小试牛刀");
  // The cases cover a missing errcode, a missing id, an id that is text and a null id; after each
  // one the row must show its old name and be free for the next reset.
  for (const char* failure : {"{}", R"({"errcode": 0})", R"({"errcode": 0, "newTasks": "x4"})", R"({"newTasks": null})"}) {
    SCOPED_TRACE(failure);
    lines.clear();
    click(row->ui()->getChildByName("resetBtn"));
    click(questions().back()->confirmBtn());
    ASSERT_TRUE(answer("main.dailyHandler.resetTask", failure));
    EXPECT_EQ(boxes(), (Texts{"未知错误"}));
    EXPECT_EQ(text(row, "taskNameTxt"), name);
    EXPECT_FALSE(row->resetPending());
    bool told = false;
    for (const auto& l : lines)
      told |= l.find("[WARN]") != std::string::npos && l.find("main.dailyHandler.resetTask") != std::string::npos;
    EXPECT_TRUE(told);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
}

}  // namespace
