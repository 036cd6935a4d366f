// The bounty and activity tasks end to end: the kestrove program run headless as "tasks-new" against the
// local test server over real sockets, checked on its screenshots and on the server's records. The home's
// check-in (already taken today) runs its chain into the new-task dialog: the two older tasks stand at
// once (the one with 1 s left counts down to 00 and stays), the published task slides in after them with
// its new mark, and a tap closes the dialog. The globe's task button opens the task screen, which
// shows its rows; a reset (question confirmed) puts the replacing task's picture and card reward
// in the row, and the server swaps the task under the same orderid. The activity panel (the player given
// 55 points, box 30 taken, the noon window open) fills its bar, shows its boxes by state, claims box 50
// with the claim button, and the free-energy row's claim turns its button grey. A task completed on the
// server (its push) brings the dimmed completion dialog with the task's coins, then the reward box.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class TasksRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("tasks", "tasks.json"); }
  // The sample art (tools/make-task-art.py, tools/make-activetask-art.py): the rows' background, the
  // pictures of tasks 2 and 4, the card reward; the points bar's fill and track, the boxes' colours,
  // the claim button of the free-energy row.
  static constexpr uint32_t kRow = 0x1F6F6A, kPicture2 = 0x40A040, kPicture4 = 0xC0A030, kCard = 0x8040E0,
                            kFill = 0xF08020, kTrack = 0x303030, kBox30 = 0x40A0F0,
                            kBox70 = 0xF08040, kClaim = 0xE08020, kPanel = 0x14302A;
  // The new-task dialog's band, the picture of task 6 and the new mark; the completion dialog's plate and
  // its coin (TaskMoney frame 1); the reward box's coin icon.
  static constexpr uint32_t kBand = 0x1F303E, kPicture6 = 0xA040C0, kNew = 0xE02020, kPlate = 0x6030A0,
                            kMoneyCoin = 0xF0C020, kBoxCoin = 0xD0B020;
  // The globe's task button (content/art/mainSceneStarling_day.json).
  static constexpr uint32_t kTaskButton = 0xA040C0;
  // Whether two pictures agree on every pixel of [x0, x1) x [y0, y1).
  static bool same(const fl::BitmapData& a, const fl::BitmapData& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
    return true;
  }
  // Whether the picture has at least n pixels of exactly that colour in [x0, x1) x [y0, y1).
  static bool has(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1, int n) {
    int found = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) found += shot.getPixel(x, y) == colour;
    return found >= n;
  }
};

TEST_F(TasksRunTest, NewTaskDialogTaskScreenResetActivityPanelClaimsAndACompletion) {
  server->control("/__activity", rt::JSON::parse(R"({"uid": "2811", "active": 55, "awardFlag": [30], "noon": true})"));
  int code = -2;
  std::atomic<bool> ended{false};
  std::thread client([&] {
    code = runClient(
        "--set deviceId=tasks-new --set clock.start=10:00 --run-for 60000" + kTapLogin +
        // The check-in chain's new-task dialog: before the slide and after it; a tap closes it.
        " --screenshot on:taskItem0:" + shot("dialog0") + " --screenshot +1500:" + shot("dialog") +
        " --screenshot +1200:" + shot("dialog2") + " --at +100:tap:480,320 --screenshot +800:" + shot("home") +
        // The globe's task button (the violet plate at the screen's left edge) opens the task screen.
        " --at +100:tap:30,380 --screenshot on:taskItem0:" + shot("screen") +
        " --at +100:tap:resetBtn --at +800:tap:confirmBtn --screenshot +1000:" + shot("reset") +
        " --at +100:tap:closeBtn --at +1500:enter:CModuleActiveTask --screenshot on:CActiveTaskMain:" +
        shot("active") + " --at +500:tap:850,68 --screenshot +1500:" + shot("award") +
        " --at +100:tap:480,320 --at +1000:tap:getBtn --screenshot +1500:" + shot("energy") +
        // The server completes task 2 once "energy" is written: the completion dialog, then the reward box.
        " --screenshot +2500:" + shot("complete") + " --at +100:tap:480,320 --screenshot +1500:" + shot("paid") +
        " --at +100:close");
    ended = true;
  });
  while (!ended && !fs::exists(shot("energy"))) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const bool energyShown = fs::exists(shot("energy"));
  if (energyShown) server->control("/__tasks", rt::JSON::parse(R"({"uid": "2811", "complete": 2})"));
  client.join();
  ASSERT_TRUE(energyShown) << err << out;
  ASSERT_EQ(code, 0) << err << out;
  auto dialog0 = fl::BitmapData::loadPng(shot("dialog0")), dialog = fl::BitmapData::loadPng(shot("dialog")),
       complete = fl::BitmapData::loadPng(shot("complete")), paid = fl::BitmapData::loadPng(shot("paid"));
  auto dialog2 = fl::BitmapData::loadPng(shot("dialog2"));
  auto home = fl::BitmapData::loadPng(shot("home"));
  ASSERT_TRUE(dialog0 && dialog && dialog2 && complete && paid && home);
  EXPECT_EQ(home->getPixel(30, 380), kTaskButton) << std::hex << home->getPixel(30, 380);
  // Four tasks, three rows centred on the three (at x 1, 329 and 657; centred on all four the first was
  // cut at the left edge): tasks 4 and 2 stand at once, task 6 (published) comes in third with its mark.
  EXPECT_EQ(dialog0->getPixel(464, 400), kRow) << std::hex << dialog0->getPixel(464, 400);
  EXPECT_EQ(dialog0->getPixel(644, 200), kBand) << std::hex << dialog0->getPixel(644, 200);
  EXPECT_EQ(dialog->getPixel(464, 400), kRow) << std::hex << dialog->getPixel(464, 400);
  EXPECT_EQ(dialog->getPixel(804, 200), kPicture6) << std::hex << dialog->getPixel(804, 200);
  EXPECT_TRUE(has(*dialog, kNew, 884, 115, 954, 145, 200));
  EXPECT_FALSE(has(*dialog0, kNew, 0, 0, 960, 640, 200));
  // Task 2 had 1 s left: its seconds tick once (01, then 00) and then stay; its hours and minutes never move.
  EXPECT_TRUE(same(*dialog0, *dialog, 479, 448, 554, 474));
  EXPECT_FALSE(same(*dialog0, *dialog, 574, 448, 604, 474));
  EXPECT_TRUE(same(*dialog, *dialog2, 479, 448, 604, 474));
  // The completion: the screen below dimmed (black at 0.6) around the plate, task 2's coins; then the
  // reward box's coins.
  auto energyShot = fl::BitmapData::loadPng(shot("energy"));
  ASSERT_TRUE(energyShot);
  uint32_t brightest = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t before = (energyShot->getPixel(100, 600) >> shift) & 0xFF, after = (complete->getPixel(100, 600) >> shift) & 0xFF;
    EXPECT_NEAR(after, before * 0.4, 3.0) << std::hex << energyShot->getPixel(100, 600) << " " << complete->getPixel(100, 600);
    brightest = std::max(brightest, before);
  }
  EXPECT_GE(brightest, 0x30u) << "a point that shows the dimming";
  EXPECT_TRUE(has(*complete, kPlate, 240, 170, 720, 470, 50000)) << std::hex << complete->getPixel(480, 200);
  EXPECT_TRUE(has(*complete, kMoneyCoin, 420, 320, 456, 356, 500)) << std::hex << complete->getPixel(438, 338);
  EXPECT_TRUE(has(*paid, kBoxCoin, 352, 292, 408, 348, 1000)) << std::hex << paid->getPixel(380, 320);
  EXPECT_FALSE(has(*paid, kPlate, 240, 170, 720, 470, 5000));
  auto screen = fl::BitmapData::loadPng(shot("screen")), reset = fl::BitmapData::loadPng(shot("reset")),
       active = fl::BitmapData::loadPng(shot("active")), energy = fl::BitmapData::loadPng(shot("energy"));
  ASSERT_TRUE(screen && reset && active && energy);
  // Four tasks: the three rows shown centred on the three, the first whole at the left edge; the third
  // row the task 3 before its reset.
  EXPECT_EQ(screen->getPixel(2, 400), kRow) << std::hex << screen->getPixel(2, 400);
  EXPECT_EQ(screen->getPixel(624, 400), kRow) << std::hex << screen->getPixel(624, 400);
  EXPECT_EQ(screen->getPixel(952, 400), kRow) << std::hex << screen->getPixel(952, 400);
  EXPECT_NE(screen->getPixel(804, 200), kPicture4);
  EXPECT_EQ(reset->getPixel(804, 200), kPicture4) << std::hex << reset->getPixel(804, 200);
  EXPECT_EQ(reset->getPixel(694, 480), kCard) << std::hex << reset->getPixel(694, 480);
  rt::Value tasks = server->getJson("/__tasks?uid=2811");
  bool swapped = false;
  for (const auto& t : tasks["current"].items()) swapped = swapped || (t["orderid"].toString() == "o3" && t["taskid"].toInt() == 5);
  EXPECT_TRUE(swapped) << rt::JSON::stringify(tasks);
  EXPECT_EQ(tasks["diamond"].toInt(), 100 - 10 + 10) << "the reset takes 10 diamonds, box 50 gives 10";
  // 55 of 100 points: the bar filled to x 150 + 315.7; box 30 opened (its lower half), 50 active, 70 closed.
  EXPECT_EQ(active->getPixel(440, 72), kFill) << std::hex << active->getPixel(440, 72);
  EXPECT_EQ(active->getPixel(500, 72), kTrack) << std::hex << active->getPixel(500, 72);
  EXPECT_EQ(active->getPixel(322, 135), kBox30) << std::hex << active->getPixel(322, 135);
  EXPECT_NE(active->getPixel(322, 105), kBox30);
  // Box 50 plays its two frames (full and faded green) and glows; box 70 does neither.
  auto green = [](uint32_t p) { return (p >> 8) & 0xFF; };
  EXPECT_GE(green(active->getPixel(437, 110)), 0xA0u) << std::hex << active->getPixel(437, 110);
  EXPECT_NE(active->getPixel(437, 96), kPanel) << std::hex << active->getPixel(437, 96);
  EXPECT_EQ(active->getPixel(551, 110), kBox70) << std::hex << active->getPixel(551, 110);
  EXPECT_EQ(active->getPixel(551, 96), kPanel) << std::hex << active->getPixel(551, 96);
  EXPECT_EQ(active->getPixel(800, 245), kClaim) << std::hex << active->getPixel(800, 245);
  // Box 50 claimed; the free energy claimed once, its button grey.
  EXPECT_LT(green(energy->getPixel(437, 110)), 0x90u) << "box 50 opened: its upper half gone";
  EXPECT_NE(energy->getPixel(800, 245), kClaim);
  rt::Value activity = server->getJson("/__activity?uid=2811");
  EXPECT_EQ(rt::JSON::stringify(activity["awardFlag"]), "[30,50]");
  EXPECT_EQ(activity["received"].toInt(), 1);
}

}  // namespace
