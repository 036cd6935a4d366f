// The monthly check-in end to end: the kestrove program run headless as "checkin-open" (12 April 2016
// open, three check-ins this month) against the local test server over real sockets. The home screen
// enters the check-in, the map shows the month's cells with the piece on day3; the check-in tap moves
// the piece to day4, the reward box shows April 4's diamonds, the server counts four check-ins and the
// ladder reminders are scheduled. Closing the map runs the chain: the tasks are asked for, then the
// new-activity notice shows and a tap takes it away. An achievement completed on the server brings the
// congratulation box and the menu's badge; the box's confirm starts the achievement guide, whose tap
// is let through; the achievement screen (tab 0, the banner at 1 of 13) lists the completed row first
// with its claim button, and the claim brings the reward box (its coins and ticket) and the row's
// complete mark.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class CheckinRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("checkin", "home.json"); }
  size_t entries(const std::string& line) const {
    size_t n = 0;
    for (size_t p = out.find(line); p != std::string::npos; p = out.find(line, p + 1)) ++n;
    return n;
  }
  // The session routes the server received, one a line with its body, oldest first.
  std::string routes() const {
    std::string all;
    const rt::Value received = server->sessionReceived();
    for (const auto& p : received.items())
      if (p["type"].toString() == "data") all += p["route"].toString() + " " + rt::JSON::stringify(p["msg"]) + "\n";
    return all;
  }
  // Waits (polling) until ready() or the client has ended; answers ready().
  template <class Ready>
  static bool await(const std::atomic<bool>& ended, Ready ready) {
    while (!ended && !ready()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ready();
  }
  // Whether the picture has at least n dark pixels (each channel below 0x50) in [x0, x1) x [y0, y1).
  static bool dark(const fl::BitmapData& shot, int x0, int y0, int x1, int y1, int n) {
    int found = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = shot.getPixel(x, y);
        found += ((p >> 16) & 0xFF) < 0x50 && ((p >> 8) & 0xFF) < 0x50 && (p & 0xFF) < 0x50;
      }
    return found >= n;
  }
  // Whether the picture has at least n pixels of exactly that colour in [x0, x1) x [y0, y1).
  static bool has(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1, int n = 20) {
    int found = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) found += shot.getPixel(x, y) == colour;
    return found >= n;
  }
  // The sample art (tools/make-checkin-art.py): cells 90 x 90, eight to a row from (40, 130), 110 apart;
  // the plate's colour and the piece's (a disc 40 across at the cell's corner, hopping up to 30 higher).
  // The sample plate, piece and head picture of card 10011 (card_head_1001.png).
  static constexpr uint32_t kCell = 0xE8E0C8, kPiece = 0xE02020, kCardHead = 0xD85656;
  static int cellX(int i) { return 40 + 110 * (i % 8); }
  static int cellY(int i) { return 130 + 110 * (i / 8); }
  // The reward boxes' diamond, coin and ticket icons; the notice's plate ("guide5"); the menu's badge;
  // the achievement guide's plate ("cardupgrade"); the achievement screen (tools/make-achievement-art.py):
  // the chosen tab's cover, the banner bar's fill and track, the shining ground of a completed row, the grey ground of an open one, the claim button, the
  // complete mark, the big coin icon in colour.
  static constexpr uint32_t kDiamond = 0x40A0E0, kBoxCoin = 0xD0B020, kBoxTicket = 0xC0C0C0, kNotice = 0x3050A0,
                            kBadge = 0xFF2020, kGuide = 0xF0B070, kShine = 0xA07818, kGrey = 0x6A6A6A,
                            kClaim = 0x30C040, kComplete = 0x2050D0, kCoin = 0xF0B000, kCover = 0xF0C040,
                            kBarFill = 0x40D060, kBarTrack = 0x101010;
};

TEST_F(CheckinRunTest, TheHomeOpensTheMapTheCheckInRunsItsChainAndAnAchievementIsClaimed) {
  int code = -2;
  std::atomic<bool> ended{false};
  std::thread client([&] {
    code = runClient(
        "--set deviceId=checkin-open --set clock.start=10:00 --run-for 90000" + kTapLogin +
        // The map, the check-in, its reward box; the box and then the map closed by taps.
        " --screenshot on:CheckinView:" + shot("map") + " --screenshot +1400:" + shot("loaded") +
        " --at +100:tap:checkinBtn --screenshot on:didCheckinLabel:" + shot("checked") + " --screenshot +700:" +
        shot("moved") + " --screenshot +800:" + shot("box") + " --at +100:tap:480,320 --at +1000:tap:480,320" +
        // The chain's notice, tapped away; the server completes an achievement once "home" is written.
        " --screenshot +1000:" + shot("notice") + " --at +100:tap:480,320 --screenshot +800:" + shot("home") +
        " --screenshot on:text@msg:" + shot("unlocked0") + " --screenshot +1500:" + shot("unlocked") +
        // The box confirmed: the guide's plate, tapped through; the achievement screen and its claim.
        " --at +100:tap:480,320 --screenshot +1000:" + shot("guide") + " --at +100:tap:480,320" +
        " --at +800:enter:CModuleAchViewerStarling --screenshot +1500:" + shot("ach") +
        " --at +100:tap:rewardBtn --screenshot +1500:" + shot("reward") + " --at +100:tap:480,320 --screenshot +1500:" +
        shot("claimed") + " --at +100:close");
    ended = true;
  });
  const bool home = await(ended, [&] { return fs::exists(shot("home")); });
  if (home) server->control("/__achievements", rt::JSON::parse(R"({"uid": "2821", "aid": 102})"));
  client.join();
  ASSERT_TRUE(home) << err << out;
  ASSERT_EQ(code, 0) << err << out;
  const char* names[] = {"map", "loaded", "moved", "box", "notice", "home", "unlocked", "guide", "ach", "reward", "claimed"};
  std::map<std::string, std::shared_ptr<fl::BitmapData>> s;
  for (const char* name : names) {
    s[name] = fl::BitmapData::loadPng(shot(name));
    ASSERT_TRUE(s[name]) << name << "\n" << out;
  }
  EXPECT_EQ(entries("进入模块 CModuleCheckin\n"), 1u) << out;
  // April 1's cell shows its plate (its block lifted for the coins); the piece stands on day3.
  const auto& map = *s["map"];
  EXPECT_EQ(map.getPixel(cellX(1) + 80, cellY(1) + 80), kCell) << std::hex << map.getPixel(cellX(1) + 80, cellY(1) + 80);
  EXPECT_EQ(map.getPixel(cellX(3) + 20, cellY(3) + 10), kPiece) << std::hex << map.getPixel(cellX(3) + 20, cellY(3) + 10);
  EXPECT_NE(map.getPixel(cellX(4) + 20, cellY(4) + 10), kPiece);
  // April 3's card: once its head picture has loaded, the picture fills day3's cell and reaches over
  // neither the gap to its right nor the one below (where it covered day4's and day11's numbers).
  const auto& loaded = *s["loaded"];
  EXPECT_EQ(loaded.getPixel(cellX(3) + 45, cellY(3) + 60), kCardHead)
      << std::hex << loaded.getPixel(cellX(3) + 45, cellY(3) + 60);
  EXPECT_NE(loaded.getPixel(cellX(3) + 100, cellY(3) + 45), kCardHead);
  EXPECT_NE(loaded.getPixel(cellX(3) + 45, cellY(3) + 100), kCardHead);
  // After the check-in (its reply shows the checked-in label and starts the piece's half-second move) the
  // piece stands on day4, hopping: 5 px below the cell's top lies inside the disc at any height of its hop.
  const auto& moved = *s["moved"];
  EXPECT_EQ(moved.getPixel(cellX(4) + 20, cellY(4) + 5), kPiece) << std::hex << moved.getPixel(cellX(4) + 20, cellY(4) + 5);
  EXPECT_NE(moved.getPixel(cellX(3) + 20, cellY(3) + 5), kPiece);
  // The reward box over the map with the day's diamonds; the server holds four check-ins.
  EXPECT_TRUE(has(*s["box"], kDiamond, 350, 290, 410, 350, 400)) << std::hex << s["box"]->getPixel(380, 320);
  EXPECT_EQ(server->getJson("/__checkin?uid=2821")["checkin"]["days"].toInt(), 4);
  // The ladder unlocked on iOS: the three days' A and B reminders.
  const rt::Value notices = rt::JSON::parse(read(dir / "storage" / "notifications.json"))["notices"];
  ASSERT_EQ(notices.size(), 6u) << rt::JSON::stringify(notices);
  for (int i = 0; i < 3; ++i)
    for (int ab = 0; ab < 2; ++ab)
      EXPECT_EQ(notices.at(i * 2 + ab)["code"].toString(),
                "NOTIFICATION_CODE_" + std::to_string(i) + (ab ? "_B" : "_A") + "_LEAGUEBATTLE");
  // The chain: the tasks asked for, then the new-activity query; its notice shown, then tapped away.
  const std::string sent = routes();
  const size_t tasks = sent.find("main.dailyHandler.requireTasks"),
               query = sent.find("main.mediaHandler.hasUserNewActivity");
  ASSERT_NE(query, std::string::npos) << sent;
  EXPECT_LT(tasks, query) << sent;
  // The notice's 560 x 240 plate lies in the middle of the stage (it lay at the top-left corner).
  EXPECT_TRUE(has(*s["notice"], kNotice, 200, 250, 760, 440, 50000)) << std::hex << s["notice"]->getPixel(480, 400);
  EXPECT_FALSE(has(*s["notice"], kNotice, 0, 0, 200, 200, 100)) << std::hex << s["notice"]->getPixel(100, 100);
  EXPECT_FALSE(has(*s["home"], kNotice, 200, 200, 760, 440, 10000));
  EXPECT_FALSE(has(*s["home"], kBadge, 910, 450, 940, 475));
  // The unlock: the congratulation box and the menu's badge; its confirm shows the guide's plate.
  EXPECT_FALSE(dark(*s["home"], 560, 200, 700, 440, 2000));
  EXPECT_TRUE(dark(*s["unlocked"], 560, 200, 700, 440, 20000)) << std::hex << s["unlocked"]->getPixel(650, 300);
  EXPECT_TRUE(has(*s["unlocked"], kBadge, 910, 450, 940, 475)) << std::hex << s["unlocked"]->getPixel(925, 460);
  // The achievement guide's 400 x 84 plate, in the middle of the stage too (not at the top-left corner).
  EXPECT_TRUE(has(*s["guide"], kGuide, 280, 290, 680, 362, 20000)) << std::hex << s["guide"]->getPixel(480, 340);
  EXPECT_FALSE(has(*s["guide"], kGuide, 0, 0, 280, 200, 100)) << std::hex << s["guide"]->getPixel(100, 40);
  // The screen: the completed row first, shining, its coin icon in colour and its claim button; the
  // next rows grey. The claim: the reward box, then the row's button gone.
  const auto& ach = *s["ach"];
  // Tab 0 chosen (its cover shown), the four others as buttons; the banner's bar at 1 of 13 (a 400-wide
  // fill from x 262: about 31).
  EXPECT_TRUE(has(ach, kCover, 20, 110, 190, 166, 5000)) << std::hex << ach.getPixel(40, 150);
  for (int tab = 1; tab < 5; ++tab) EXPECT_FALSE(has(ach, kCover, 20 + 180 * tab, 110, 190 + 180 * tab, 166, 100)) << tab;
  EXPECT_EQ(ach.getPixel(288, 48), kBarFill) << std::hex << ach.getPixel(288, 48);
  EXPECT_EQ(ach.getPixel(296, 48), kBarTrack) << std::hex << ach.getPixel(296, 48);
  EXPECT_TRUE(has(ach, kShine, 10, 185, 510, 280, 5000)) << std::hex << ach.getPixel(300, 270);
  EXPECT_TRUE(has(ach, kCoin, 18, 193, 96, 270, 2000)) << std::hex << ach.getPixel(57, 232);
  EXPECT_TRUE(has(ach, kClaim, 806, 206, 924, 258, 2000)) << std::hex << ach.getPixel(865, 240);
  EXPECT_TRUE(has(ach, kGrey, 10, 310, 510, 405, 5000)) << std::hex << ach.getPixel(300, 395);
  EXPECT_NE(routes().find("main.userAchievementHandler.getAchReward {\"aid\":102}"), std::string::npos) << routes();
  EXPECT_TRUE(has(*s["reward"], kBoxCoin, 252, 292, 308, 348, 1000)) << std::hex << s["reward"]->getPixel(280, 330);
  EXPECT_TRUE(has(*s["reward"], kBoxTicket, 632, 292, 688, 348, 1000)) << std::hex << s["reward"]->getPixel(660, 330);
  EXPECT_FALSE(has(*s["claimed"], kClaim, 806, 206, 924, 258, 200));
  EXPECT_TRUE(has(*s["claimed"], kComplete, 818, 206, 912, 258, 2000)) << std::hex << s["claimed"]->getPixel(865, 240);
  EXPECT_TRUE(has(*s["claimed"], kShine, 10, 185, 510, 280, 5000));
}

}  // namespace
