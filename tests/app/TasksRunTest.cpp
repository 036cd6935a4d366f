// The bounty and activity tasks end to end: the kestrove program run headless as "tasks-new" against the
// local test server over real sockets, checked on its screenshots and on the server's records. The task
// screen shows its rows; a reset (question confirmed) puts the replacing task's picture and card reward
// in the row, and the server swaps the task under the same orderid. The activity panel (the player given
// 55 points, box 30 taken, the noon window open) fills its bar, shows its boxes by state, claims box 50
// with the claim button, and the free-energy row's claim turns its button grey.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
};

TEST_F(TasksRunTest, TaskScreenResetAndActivityPanelClaims) {
  server->control("/__activity", rt::JSON::parse(R"({"uid": "2811", "active": 55, "awardFlag": [30], "noon": true})"));
  ASSERT_EQ(runClient("--set deviceId=tasks-new --set clock.start=10:00 --run-for 60000"
                      " --at on:loginInByMobileButton:tap:loginInByMobileButton"
                      " --at on:MainSceneStarling:enter:CModuleTask --screenshot on:taskItem0:" + shot("screen") +
                      " --at +100:tap:resetBtn --at +800:tap:confirmBtn --screenshot +1000:" + shot("reset") +
                      " --at +100:tap:closeBtn --at +1500:enter:CModuleActiveTask --screenshot on:CActiveTaskMain:" +
                      shot("active") + " --at +500:tap:850,68 --screenshot +1500:" + shot("award") +
                      " --at +100:tap:480,320 --at +1000:tap:getBtn --screenshot +1500:" + shot("energy") +
                      " --at +100:close"),
            0)
      << err << out;
  auto screen = fl::BitmapData::loadPng(shot("screen")), reset = fl::BitmapData::loadPng(shot("reset")),
       active = fl::BitmapData::loadPng(shot("active")), energy = fl::BitmapData::loadPng(shot("energy"));
  ASSERT_TRUE(screen && reset && active && energy);
  // Four tasks: the rows centred on all four, the third row the task 3 before its reset.
  EXPECT_EQ(screen->getPixel(460, 400), kRow) << std::hex << screen->getPixel(460, 400);
  EXPECT_EQ(screen->getPixel(788, 400), kRow) << std::hex << screen->getPixel(788, 400);
  EXPECT_NE(screen->getPixel(640, 200), kPicture4);
  EXPECT_EQ(reset->getPixel(640, 200), kPicture4) << std::hex << reset->getPixel(640, 200);
  EXPECT_EQ(reset->getPixel(530, 480), kCard) << std::hex << reset->getPixel(530, 480);
  rt::Value tasks = server->getJson("/__tasks?uid=2811");
  bool swapped = false;
  for (const auto& t : tasks["current"].items()) swapped = swapped || (t["orderid"].toString() == "o3" && t["taskid"].toInt() == 5);
  EXPECT_TRUE(swapped) << rt::JSON::stringify(tasks);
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
