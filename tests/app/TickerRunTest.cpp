// The kestrove program run headless against the local test server over real sockets, as the seeded
// home player "home-low": the news ticker's welcome text, broadcasts that slide in (pictures 2.2 s and
// 3 s into their turns) and a tap on the ticker that opens the card detail; and the server's
// broadcasts and common message after the home entry (scenario "ticker-pushes").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class TickerRunTest : public ClientRunTest {
 protected:
  int run(const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runAs("home-low", args);
  }
  // The white pixels of the text in the ticker's band (stage x 150..740, y 504..532).
  static int textPixels(const fl::BitmapData& shot) {
    int n = 0;
    for (int y = 504; y < 532; ++y)
      for (int x = 150; x < 740; ++x) {
        const uint32_t p = shot.getPixel(x, y);
        n += ((p >> 16) & 0xFF) > 0xF0 && ((p >> 8) & 0xFF) > 0xF0 && (p & 0xFF) > 0xF0;
      }
    return n;
  }
  // The lowest band row with a white text pixel (0 without one).
  static int lowestTextRow(const fl::BitmapData& shot) {
    for (int y = 531; y >= 504; --y)
      for (int x = 150; x < 740; ++x) {
        const uint32_t p = shot.getPixel(x, y);
        if (((p >> 16) & 0xFF) > 0xF0 && ((p >> 8) & 0xFF) > 0xF0 && (p & 0xFF) > 0xF0) return y;
      }
    return 0;
  }
};

// The chat listener entered again at 20 s of the run (as a reconnection does) asks for the history; its
// answer brings two broadcasts, which arrive within a frame or two. The welcome text has gone by then:
// the first news turns the ticker visible 2.5 s after it came and is in by 3 s; it holds to 9 s, then the
// second follows: 2.25 s later the first is on its way up out of the band, at 3 s the second is in.
TEST_F(TickerRunTest, BroadcastsSlideInOneAfterTheOtherAndATapOnTheTickerOpensTheCardDetail) {
  startServer("ticker", "home.json");
  server->session("script", rt::JSON::parse(R"([
    {"route": "main.chatHandler.queryOldMsg", "times": 1, "reply": {"msg": []}},
    {"route": "main.chatHandler.queryOldMsg", "reply": {"msg": []},
     "push": [{"route": "onRemoteNonSystemMessage", "delay": 0,
               "body": {"playername": "小明", "type": 1, "cardid": 10011}},
              {"route": "onRemoteNonSystemMessage", "delay": 100,
               "body": {"playername": "Bob", "type": 0, "cardid": 10021}}]}])"));
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("welcome") + " --screenshot 19500:" + shot("before") +
                " --at 20000:enter:CModuleChatListener --screenshot 22200:" + shot("out") +
                " --screenshot 23000:" + shot("in") + " --screenshot 31250:" + shot("out2") +
                " --screenshot 32000:" + shot("in2") + " --at 33000:tap:400,516 --at on:CModuleCardShow:close"),
            0)
      << err << out;
  auto [welcome, before, out1, in1, out2, in2] = loadShots("welcome", "before", "out", "in", "out2", "in2");
  EXPECT_GT(textPixels(*welcome), 40);  // the welcome text
  EXPECT_EQ(textPixels(*before), 0);    // hidden 5 s later
  EXPECT_EQ(textPixels(*out1), 0);      // not yet visible at 2.2 s
  EXPECT_GT(textPixels(*in1), 40);      // in by 3 s
  // The first news 2.25 s into the second's turn: about 15 units up (less by the push's way), its lower
  // rows gone.
  EXPECT_GT(textPixels(*out2), 10);
  EXPECT_LE(lowestTextRow(*out2), lowestTextRow(*in1) - 3);
  EXPECT_GT(textPixels(*in2), 40);
  EXPECT_NEAR(lowestTextRow(*in2), lowestTextRow(*in1), 2);
  EXPECT_NE(textPixels(*in2), textPixels(*in1));  // another text
  EXPECT_NE(out.find("进入模块 CModuleCardShow"), std::string::npos) << out;
}

TEST_F(TickerRunTest, TheServersBroadcastsAndCommonMessageAfterTheHomeEntry) {
  startServer("ticker", "ticker-pushes.json");
  ASSERT_EQ(run("--screenshot on:MessageBox:" + shot("box") + " --at 1000:close"), 0) << err << out;
  EXPECT_TRUE(fs::exists(shot("box")));
  EXPECT_NE(out.find("ticker: playername: a text longer than 32 units: cut"), std::string::npos) << out;
}

}  // namespace
