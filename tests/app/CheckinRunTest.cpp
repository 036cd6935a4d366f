// The monthly check-in end to end: the kestrove program run headless as "checkin-open" (12 April 2016
// open, three check-ins this month) against the local test server over real sockets. The home screen
// enters the check-in, the map shows the month's cells with the piece on day3; the check-in tap moves
// the piece to day4.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "support/ClientRun.h"

namespace {

class CheckinRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("checkin", "home.json"); }
  size_t entries(const std::string& line) const {
    size_t n = 0;
    for (size_t p = out.find(line); p != std::string::npos; p = out.find(line, p + 1)) ++n;
    return n;
  }
  // The sample art (tools/make-checkin-art.py): cells 90 x 90, eight to a row from (40, 130), 110 apart;
  // the plate's colour and the piece's (a disc 40 across at the cell's corner, hopping up to 30 higher).
  static constexpr uint32_t kCell = 0xE8E0C8, kPiece = 0xE02020;
  static int cellX(int i) { return 40 + 110 * (i % 8); }
  static int cellY(int i) { return 130 + 110 * (i / 8); }
};

TEST_F(CheckinRunTest, TheHomeOpensTheMapAndTheCheckInMovesThePiece) {
  ASSERT_EQ(runClient("--set deviceId=checkin-open --set clock.start=10:00 --run-for 60000"
                      " --at on:loginInByMobileButton:tap:loginInByMobileButton"
                      " --screenshot on:CheckinView:" + shot("map") + " --at +1500:tap:checkinBtn --screenshot +1200:" +
                      shot("moved") + " --at +100:close"),
            0)
      << err << out;
  auto map = fl::BitmapData::loadPng(shot("map")), moved = fl::BitmapData::loadPng(shot("moved"));
  ASSERT_TRUE(map && moved) << out;
  EXPECT_EQ(entries("进入模块 CModuleCheckin\n"), 1u) << out;
  // April 1's cell shows its plate (its block lifted for the coins); the piece stands on day3.
  EXPECT_EQ(map->getPixel(cellX(1) + 80, cellY(1) + 80), kCell) << std::hex << map->getPixel(cellX(1) + 80, cellY(1) + 80);
  EXPECT_EQ(map->getPixel(cellX(3) + 20, cellY(3) + 10), kPiece) << std::hex << map->getPixel(cellX(3) + 20, cellY(3) + 10);
  EXPECT_NE(map->getPixel(cellX(4) + 20, cellY(4) + 10), kPiece);
  // After the check-in the piece stands on day4.
  EXPECT_EQ(moved->getPixel(cellX(4) + 20, cellY(4) + 10), kPiece) << std::hex << moved->getPixel(cellX(4) + 20, cellY(4) + 10);
  EXPECT_NE(moved->getPixel(cellX(3) + 20, cellY(3) + 10), kPiece);
}

}  // namespace
