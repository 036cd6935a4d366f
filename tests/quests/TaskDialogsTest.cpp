// The new-task dialog (standing and sliding rows, the tap that closes it) and the completion dialog with
// its reward box and the first task's follow-up.
#include <string>
#include <vector>

#include "TaskFixture.h"
#include "common/RewardBoxMsg.h"
#include "fl/Bitmap.h"

namespace {

// Tests pop a dialog directly or through the task module, move time with advance and click
// whatever the queue shows through tapDialog.
class TaskDialogsTest : public TaskTest {
 protected:
  // The callback counts into calls by reference, so the caller's counter must stay in scope for as
  // long as the dialog can be tapped.
  std::shared_ptr<TaskNewView2> pop(const char* list, int& calls) {
    return TaskNewView2::popWithData(rt::JSON::parse(list), TaskNewView2::newArt(), [&calls] { ++calls; });
  }
  static std::vector<double> xs(const std::shared_ptr<TaskNewView2>& d) {
    std::vector<double> out;
    // Rows still waiting for their slide-in are hidden, so the length of the result is the number
    // of rows on screen.
    for (const auto& row : d->rows())
      if (row->visible()) out.push_back(row->x());
    return out;
  }
};

TEST_F(TaskDialogsTest, NewRowsSlideInThenATapClosesOnceAndStopsTheRows) {
  int calls = 0;
  auto d = pop(R"([{"taskid": 2, "isNew": true, "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T01:00:00Z"},
                   {"taskid": 3, "isNew": true, "now": "2026-01-01T00:00:00Z", "deadline": "2026-01-01T01:00:00Z"}])",
               calls);
  // Only new rows: the first slides in at once from x 1000; the second waits for it.
  EXPECT_EQ(xs(d), std::vector<double>{1000});
  advance(100);
  tapDialog();
  EXPECT_EQ(calls, 0) << "a tap during the slide-in does nothing";
  EXPECT_FALSE(d->listening());
  advance(2000);
  // Rows stand 328 apart and are 302 wide: two span 630 and start at (960 - 630) / 2 = 165, the
  // second at 165 + 328 = 493.
  EXPECT_EQ(xs(d), (std::vector<double>{165, 493}));
  EXPECT_TRUE(d->listening());
  EXPECT_TRUE(d->rows()[0]->timer().running());
  tapDialog();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(d->parent());
  EXPECT_FALSE(VUXDialogQueue::o()->currentDialog());
  for (const auto& row : d->rows()) EXPECT_FALSE(row->timer().running());
  // The queue has let go of the dialog, so tapDialog would fail here; the click goes straight to
  // the object, which d keeps alive.
  fl::MouseEvent again(fl::MouseEvent::CLICK);
  d->dispatchEvent(again);
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskDialogsTest, SeenRowsStandAndTheTapWaitsForTheEmptySlideIn) {
  int calls = 0;
  auto d = pop(R"([{"taskid": 4}, {"taskid": 2}])", calls);
  EXPECT_EQ(xs(d), (std::vector<double>{165, 493}));
  // No row is new, yet the tap is still refused at 400 ms and taken at 600 ms.
  advance(400);
  tapDialog();
  EXPECT_EQ(calls, 0);
  advance(200);
  EXPECT_TRUE(d->listening());
  tapDialog();
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskDialogsTest, SeenRowsComeFirstAndAWaitingDialogHasMovedItsRows) {
  // Another dialog holds the queue.
  RewardBoxMsg::popWithData(rt::Value("first"));
  int calls = 0;
  auto d = pop(R"([{"taskid": 2, "isNew": true}, {"taskid": 3}, {"taskid": 4, "isNew": true}, {"taskid": 5}])", calls);
  // Seen tasks 3 and 5 move ahead of new tasks 2 and 4; each pair keeps its list order.
  EXPECT_EQ(ids(d->data()), "3,5,2,4");
  EXPECT_NE(VUXDialogQueue::o()->currentDialog(), d);
  advance(3000);
  // Three rows shown of four tasks: centred on the three, the first not cut at the left edge.
  EXPECT_EQ(xs(d), (std::vector<double>{1, 329, 657}));
  EXPECT_TRUE(d->listening());
}

TEST_F(TaskDialogsTest, TheCompletionDialogDimsTheStageAndShowsTheFirstPositiveAmount) {
  // Coin 0 is passed over, the string "30" counts as a number and wins, and the positive ldticket
  // is not shown.
  auto d = TaskCompleteView::popWithData(rt::JSON::parse(R"({"taskid": 6, "coin": 0, "diamond": "30", "ldticket": 4})"),
                                         nullptr);
  ASSERT_EQ(shownDialog<TaskCompleteView>(), d);
  auto dim = std::dynamic_pointer_cast<fl::Bitmap>(d->getChildAt(0));
  ASSERT_TRUE(dim);
  EXPECT_DOUBLE_EQ(dim->alpha(), 0.6);
  // The bitmap itself is opaque black; the dimming comes from the alpha of the display object.
  EXPECT_EQ(dim->bitmapData()->getPixel32(5, 5), 0xFF000000u);
  EXPECT_EQ(d->getChildAt(1), d->msgboxMC());
  EXPECT_EQ(d->nameTxt()->text(), "晶钻猎人");
  EXPECT_EQ(d->money()->moneyTxt()->text(), "x 30");
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 1u) << "its reward box";
}

TEST_F(TaskDialogsTest, TheFirstTaskLeadsToTheNewTasksAndThenTheContinuation) {
  auto m = tasks();
  int confirmed = 0;
  m->completeTasks().push(rt::JSON::parse(R"({"taskid": 1, "coin": 100})"));
  m->showCompleteTask([&] { ++confirmed; });
  ASSERT_TRUE(shownDialog<TaskCompleteView>());
  advance(1000);
  // The taps must follow the order of the dialogs, with time between them for the next one to come
  // up.
  tapDialog();  // the completion dialog
  advance(1000);
  tapDialog();  // its reward box
  advance(1000);
  auto msg = shownDialog<RewardBoxMsg>();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->shownText(), "开启悬赏系统");
  tapDialog();
  advance(1000);
  // answer accepts only the latest request, so this also proves that the chain asked for the new
  // tasks.
  ASSERT_TRUE(answer("main.dailyHandler.getTasks",
                     R"({"errcode": 0, "newTasks": [{"taskid": 1}, {"taskid": 2}, {"taskid": "1"}, {"taskid": 3}]})"));
  auto news = shownDialog<TaskNewView2>();
  ASSERT_TRUE(news);
  // Read from the end the reply gives 3, "1", 2, 1; task 1 is dropped as number and as string,
  // which leaves 3,2.
  EXPECT_EQ(ids(news->data()), "3,2");
  EXPECT_EQ(confirmed, 0);
  advance(3000);
  tapDialog();
  EXPECT_EQ(confirmed, 1);
}

TEST_F(TaskDialogsTest, AFirstTaskWithoutAmountShowsOnlyItsDialog) {
  auto m = tasks();
  int confirmed = 0;
  // With all three amounts 0 the chain ends at the completion dialog: no request for new tasks and
  // no callback, although the task is 1.
  m->completeTasks().push(rt::JSON::parse(R"({"taskid": 1, "coin": 0, "diamond": 0, "ldticket": 0})"));
  m->showCompleteTask([&] { ++confirmed; });
  EXPECT_EQ(VUXDialogQueue::o()->waiting(), 0u) << "no reward box";
  advance(1000);
  tapDialog();
  advance(3000);
  EXPECT_FALSE(VUXDialogQueue::o()->currentDialog());
  EXPECT_TRUE(sentTo("main.dailyHandler.getTasks").empty());
  EXPECT_EQ(confirmed, 0);
}

}  // namespace
