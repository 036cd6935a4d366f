// The PvP hall end to end: the kestrove program run headless against the local test server over real
// sockets, checked on its screenshots. As "pvp-veteran" the globe's fight button opens the hall with its
// three modes unlocked; the free lobby shows the day's count, its start sends the join, the waiting
// dialog stands until the server finds the opponent and the battle starts; the ladder lobby's score bar
// is filled up to the player's score. As "pvp-novice" the ladder and arena modes are grey.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class PvpRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("pvp", "home.json"); }
  // Runs the program as device from start-up to the hall (the globe's fight button), then args.
  int run(const std::string& device, const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient("--set deviceId=" + device + " --set clock.start=10:00 --run-for 60000"
                     " --at on:loginInByMobileButton:tap:loginInByMobileButton"
                     " --at on:MainSceneStarling:tap:287,397 --screenshot on:freeButton:" + shot("hall") + " " + args);
  }
  // Pixels of exactly that colour in the rectangle [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  static bool grey(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
  }
  // The sample art: the mode pictures (free, ladder, arena; a corner away from their labels), the free
  // lobby's count text, the waiting dialog's cancel button, the battle's opponent panel, the bar's circle
  // and fill.
  static constexpr uint32_t kFree = 0x3A9A50, kLadder = 0xC08020, kArena = 0x8040C0, kCountText = 0xFFD040,
                              kCancel = 0xC05030, kOpponentPanel = 0x482828,
                              kWhite = 0xFFFFFF, kBarFill = 0xF0B020;

  std::string routes() const {
    std::string all;
    const rt::Value received = server->sessionReceived();
    for (const auto& p : received.items())
      if (p["type"].toString() == "data") all += p["route"].toString() + "\n";
    return all;
  }
};

TEST_F(PvpRunTest, TheFreeLobbyStartsAMatchThatReachesTheBattle) {
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:freeButton --screenshot on:text@progressText:" + shot("free") +
                                   " --at +300:tap:startButton --screenshot on:cancelButton:" + shot("wait") +
                                   " --screenshot on:CModuleBattle:" + shot("found") + " --screenshot +3000:" +
                                   shot("battle") + " --at +100:close"),
            0)
      << err << out;
  auto hall = fl::BitmapData::loadPng(shot("hall")), free = fl::BitmapData::loadPng(shot("free")),
       wait = fl::BitmapData::loadPng(shot("wait")), battle = fl::BitmapData::loadPng(shot("battle"));
  ASSERT_TRUE(hall && free && wait && battle);
  // The three modes in their own colours, no lock badge under them: all unlocked.
  EXPECT_EQ(hall->getPixel(180, 300), kFree) << std::hex << hall->getPixel(180, 300);
  EXPECT_EQ(hall->getPixel(480, 300), kLadder) << std::hex << hall->getPixel(480, 300);
  EXPECT_EQ(hall->getPixel(780, 300), kArena) << std::hex << hall->getPixel(780, 300);
  EXPECT_EQ(count(*hall, kCountText, 0, 490, 960, 560), 0);
  // The lobby's "3/5"; the waiting dialog over it, with its cancel button; the battle's opponent panel.
  EXPECT_GT(count(*free, kCountText, 170, 420, 370, 460), 20);
  EXPECT_EQ(count(*free, kCancel, 420, 380, 540, 400), 0);
  EXPECT_EQ(count(*wait, kCancel, 420, 380, 540, 400), 120 * 20);
  EXPECT_EQ(battle->getPixel(305, 60), kOpponentPanel) << std::hex << battle->getPixel(305, 60);
  EXPECT_EQ(count(*battle, kCancel, 420, 380, 540, 400), 0);  // the waiting dialog is gone
  const std::string sent = routes();
  EXPECT_NE(sent.find("main.battleHandler.getFreeBattleTimes"), std::string::npos) << sent;
  EXPECT_NE(sent.find("hall.hallHandler.joinFreeBattle"), std::string::npos) << sent;
  EXPECT_NE(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
}

// The ladder lobby's score bar (at 120 + progressBar 0, 470 on the stage) for the score 200 between the
// entries 100 and 300: the fill, and the white circle centred on its end, reach 222.625; a tap on the
// first box claims it.
TEST_F(PvpRunTest, TheLadderLobbyFillsItsBarUpToTheScore) {
  ASSERT_EQ(run("pvp-veteran", "--at +500:tap:ladderButton --screenshot on:text@myScoreText:" + shot("shown") +
                                   " --screenshot +500:" + shot("ladder") + " --at +100:tap:box1 --at +1500:close"),
            0)
      << err << out;
  auto ladder = fl::BitmapData::loadPng(shot("ladder"));
  ASSERT_TRUE(ladder);
  int first = -1, last = -1;
  for (int x = 120; x < 750; ++x)
    if (ladder->getPixel(x, 480) == kWhite) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_NEAR((first + last + 1) / 2.0, 120 + 222.625, 1.0) << first << " " << last;
  EXPECT_EQ(ladder->getPixel(200, 480), kBarFill) << std::hex << ladder->getPixel(200, 480);
  EXPECT_NE(ladder->getPixel(400, 480), kBarFill) << std::hex << ladder->getPixel(400, 480);
  const std::string sent = routes();
  for (const char* route : {"main.ladderHandler.getTopPlayers", "main.ladderHandler.getMyScore",
                            "main.ladderHandler.getDenyGroup", "main.ladderHandler.getUserScoreReward"})
    EXPECT_NE(sent.find(route), std::string::npos) << route;
  // The first box (100, reached) claimed.
  int claims = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString() == "main.ladderHandler.acceptUserScoreReward") {
      ++claims;
      EXPECT_EQ(p["msg"]["rewardid"].toInt(), 1);
    }
  EXPECT_EQ(claims, 1);
  EXPECT_EQ(out.find("the claim failed"), std::string::npos) << out;
}

TEST_F(PvpRunTest, TheNovicesLadderAndArenaAreGrey) {
  ASSERT_EQ(run("pvp-novice", "--at +500:close"), 0) << err << out;
  auto hall = fl::BitmapData::loadPng(shot("hall"));
  ASSERT_TRUE(hall);
  EXPECT_EQ(hall->getPixel(180, 300), kFree) << std::hex << hall->getPixel(180, 300);
  EXPECT_TRUE(grey(hall->getPixel(480, 300))) << std::hex << hall->getPixel(480, 300);
  EXPECT_TRUE(grey(hall->getPixel(780, 300))) << std::hex << hall->getPixel(780, 300);
  // The lock badges with the levels of the two rows (8 and 16), in the lock's text colour.
  EXPECT_GT(count(*hall, kCountText, 420, 500, 540, 545), 10);
  EXPECT_GT(count(*hall, kCountText, 720, 500, 840, 545), 10);
}

}  // namespace
