// The kestrove program run headless against the local test server over real sockets, as the seeded
// home player "home-low": the news ticker's welcome text, a broadcast that slides in (pictures 2.2 s
// and 3 s after it arrived) and a tap on the ticker that opens the card detail; and the server's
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
    return runClient("--set deviceId=home-low --set clock.start=10:00 --run-for 60000"
                     " --at on:loginInByMobileButton:tap:loginInByMobileButton " + args);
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
};

// The chat listener entered again at 20 s of the run (as a reconnection does) asks for the history; its
// answer brings one broadcast, which arrives within a frame or two. The welcome text has gone by then.
TEST_F(TickerRunTest, ABroadcastSlidesInAndATapOnTheTickerOpensTheCardDetail) {
  startServer("ticker", "home.json");
  server->session("script", rt::JSON::parse(R"([
    {"route": "main.chatHandler.queryOldMsg", "times": 1, "reply": {"msg": []}},
    {"route": "main.chatHandler.queryOldMsg", "reply": {"msg": []},
     "push": [{"route": "onRemoteNonSystemMessage", "delay": 0,
               "body": {"playername": "小明", "type": 1, "cardid": 10011}}]}])"));
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("welcome") + " --screenshot 19500:" + shot("before") +
                " --at 20000:enter:CModuleChatListener --screenshot 22200:" + shot("out") +
                " --screenshot 23000:" + shot("in") + " --at 24000:tap:400,516 --at on:CModuleCardShow:close"),
            0)
      << err << out;
  auto welcome = fl::BitmapData::loadPng(shot("welcome")), before = fl::BitmapData::loadPng(shot("before")),
       out22 = fl::BitmapData::loadPng(shot("out")), in30 = fl::BitmapData::loadPng(shot("in"));
  ASSERT_TRUE(welcome && before && out22 && in30);
  EXPECT_GT(textPixels(*welcome), 40);  // the welcome text
  EXPECT_EQ(textPixels(*before), 0);    // hidden 5 s later
  EXPECT_EQ(textPixels(*out22), 0);     // the ticker turns visible with the news, 2.5 s after it came
  EXPECT_GT(textPixels(*in30), 40);     // in by 3 s
  EXPECT_NE(out.find("进入模块 CModuleCardShow"), std::string::npos) << out;
}

TEST_F(TickerRunTest, TheServersBroadcastsAndCommonMessageAfterTheHomeEntry) {
  startServer("ticker", "ticker-pushes.json");
  ASSERT_EQ(run("--screenshot on:MessageBox:" + shot("box") + " --at 1000:close"), 0) << err << out;
  EXPECT_TRUE(fs::exists(shot("box")));
  EXPECT_NE(out.find("ticker: playername: a text longer than 32 units: cut"), std::string::npos) << out;
}

}  // namespace
