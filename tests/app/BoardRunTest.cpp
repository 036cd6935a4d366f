// The notice board end to end: the kestrove program run headless as "board-reader" against the local test
// server over real sockets. The home's notice button opens the activities (the server's pictures); the
// announcements show newest first with the unread ones marked, and a tap on the newest opens its panel
// and tells the server; the check-in tab shows the map over the board, and under it March 2016's rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class BoardRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("board", "board.json"); }
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (size_t p = out.find(line); p != std::string::npos; p = out.find(line, p + 1)) ++n;
    return n;
  }
  // The sample pictures and art (content/media/activity_1.json, tools/make-board-art.py).
  static constexpr uint32_t kActivity1 = 0xA04080, kNewMark = 0xFF4040, kRowBg = 0x34495E, kCoin = 0xF0C020,
                            kPanelClose = 0xC04040, kMap = 0x2E4A2E;
};

TEST_F(BoardRunTest, ActivitiesAnnouncementsAndTheCheckInMap) {
  ASSERT_EQ(
      runClient("--set deviceId=board-reader --set clock.start=10:00 --run-for 90000" + kTapLogin +
                " --at on:spr_ms_notice1:tap:spr_ms_notice1 --at on:BoardView:move:0,0 --screenshot +2000:" +
                shot("activities") + " --at +100:tap:announceBtn --screenshot +1500:" + shot("news") +
                " --at +100:tap:350,165 --screenshot +1000:" + shot("panel") +
                " --at +100:tap:closeButton --at +500:tap:checkinBtn --screenshot +1500:" + shot("map") +
                " --at +100:tap:480,600 --screenshot +1000:" + shot("checkin") + " --at +100:close"),
      0)
      << err << out;
  EXPECT_EQ(count("进入模块 CModuleBoard\n"), 1u) << out;
  auto activities = fl::BitmapData::loadPng(shot("activities")), news = fl::BitmapData::loadPng(shot("news"));
  auto panel = fl::BitmapData::loadPng(shot("panel")), map = fl::BitmapData::loadPng(shot("map"));
  auto checkin = fl::BitmapData::loadPng(shot("checkin"));
  ASSERT_TRUE(activities && news && panel && map && checkin) << out;
  // The first activity's picture under its frame (grid at (7.5, 110), picture at (16, 5) in the row).
  EXPECT_EQ(activities->getPixel(60, 140), kActivity1) << std::hex << activities->getPixel(60, 140);
  // Newest first: 10 (unread, marked), then 7 (read), then 3 (unread); rows 111 high, 10 apart.
  EXPECT_EQ(news->getPixel(650, 125), kNewMark) << std::hex << news->getPixel(650, 125);
  EXPECT_EQ(news->getPixel(650, 125 + 121), kRowBg) << std::hex << news->getPixel(650, 125 + 121);
  EXPECT_EQ(news->getPixel(650, 125 + 242), kNewMark) << std::hex << news->getPixel(650, 125 + 242);
  // The newest announcement's panel over the board; the server has it read.
  EXPECT_EQ(panel->getPixel(900, 150), kPanelClose) << std::hex << panel->getPixel(900, 150);
  std::ifstream in(dir / "players.json");
  rt::Value state;
  ASSERT_TRUE(rt::JSON::tryParse(std::string(std::istreambuf_iterator<char>(in), {}), state));
  rt::Value board = state.get("players").get("2871").get("board");
  EXPECT_EQ(rt::JSON::stringify(board.get("read")), "[7,10]");
  EXPECT_FALSE(board.get("newActivity").truthy());
  // The check-in map over the board, then the rows from y 160, 125 apart: day 1 pays coins.
  EXPECT_EQ(map->getPixel(20, 620), kMap) << std::hex << map->getPixel(20, 620);
  EXPECT_EQ(checkin->getPixel(40, 200), kCoin) << std::hex << checkin->getPixel(40, 200);
}

}  // namespace
