// The world chat end to end: the kestrove program run headless as "home-full" against the local test
// server over real sockets, checked on its screenshots. The home's chat strip shows the history's last
// message; a tap on it opens the window (the home darkened behind it, the history's lines); text typed
// into the input and sent goes out filtered, comes back as the server's push and adds a line. With the
// "chat-pushes" scenario two system messages show their alert strips over the top of the screen and the
// pushed chat messages reach the strip. A send the server refuses leaves the strip's line as it was and
// the typed text in the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class ChatRunTest : public ClientRunTest {
 protected:
  int run(const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient(
        "--set deviceId=home-full --set clock.start=10:00 --run-for 60000" + kTapLogin + " " +
        args);
  }
  // Pixels of exactly that colour in the rectangle [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  // Whether each channel of darker is the part alpha of that of lighter (within 3).
  static bool scaled(uint32_t lighter, uint32_t darker, double part) {
    for (int shift : {0, 8, 16}) {
      const double l = (lighter >> shift) & 0xFF, d = (darker >> shift) & 0xFF;
      if (d < l * part - 3 || d > l * part + 3) return false;
    }
    return true;
  }
};

// The sample art's colours: the strip's text, the window's own and other players' texts, the nickname.
constexpr uint32_t kWhite = 0xFFFFFF, kOwnText = 0xA0F0A0, kNickname = 0xF0D040;

TEST_F(ChatRunTest, TheStripOpensTheWindowAndASentLineComesBackFiltered) {
  startServer("chat", "home.json");
  // Chat unlocks with the card-upgrade feature.
  server->control("/__guides", rt::JSON::parse(R"({"uid": "2004", "guides": {"gudie_card_up_unlock": 1}})"));
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " --screenshot +4000:" + shot("strip") +
                " --at +100:tap:100,595 --screenshot +2000:" + shot("open") + " --at +100:tap:inputField" +
                " --at +100:type:你好傻瓜 --at +100:tap:sendBtn --screenshot +2000:" + shot("sent") +
                " --at +100:close"),
            0)
      << err << out;
  auto home = fl::BitmapData::loadPng(shot("home")), strip = fl::BitmapData::loadPng(shot("strip")),
       open = fl::BitmapData::loadPng(shot("open")), sent = fl::BitmapData::loadPng(shot("sent"));
  ASSERT_TRUE(home && strip && open && sent);
  // The strip shows the history's last message (the only one yet).
  EXPECT_GT(count(*strip, kWhite, 60, 590, 352, 616), 20);
  // The window: the home half dark right of the panel, the history's lines in the list.
  EXPECT_NE(out.find("进入模块 CModuleChat"), std::string::npos) << out;
  EXPECT_TRUE(scaled(strip->getPixel(940, 130), open->getPixel(940, 130), 0.5))
      << std::hex << strip->getPixel(940, 130) << " " << open->getPixel(940, 130);
  EXPECT_GT(count(*open, kOwnText, 0, 90, 738, 490), 20);
  EXPECT_GT(count(*open, kNickname, 0, 90, 738, 490), 20);
  EXPECT_GT(count(*open, kWhite, 0, 90, 738, 490), 20);
  // The send went out filtered and the server's push added the player's own line.
  std::string sentText;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString() == "main.chatHandler.sendMsg") sentText = p["msg"]["msgTxt"].toString();
  EXPECT_EQ(sentText, "你好**");
  // Three history lines of 100 fill the list to 390; the pushed line comes fourth.
  EXPECT_EQ(count(*open, kOwnText, 0, 390, 738, 490), 0);
  EXPECT_GT(count(*sent, kOwnText, 0, 390, 738, 490), 20);
}

TEST_F(ChatRunTest, ARefusedSendKeepsTheStripAsItWasAndTheTextInTheInput) {
  startServer("chatrefused", "home.json");
  server->control("/__guides", rt::JSON::parse(R"({"uid": "2004", "guides": {"gudie_card_up_unlock": 1}})"));
  server->session("script", rt::JSON::parse(
                                R"({"route": "main.chatHandler.sendMsg", "reply": {"errcode": 7, "errmsg": "发言太频繁"}})"));
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " --screenshot +4000:" + shot("strip") +
                " --at +100:tap:100,595 --screenshot +2000:" + shot("open") + " --at +100:tap:inputField" +
                " --at +100:type:你好 --at +100:tap:sendBtn --screenshot +1500:" + shot("refused") +
                " --at +100:tap:closeBtn --screenshot +1500:" + shot("closed") + " --at +100:close"),
            0)
      << err << out;
  auto strip = fl::BitmapData::loadPng(shot("strip")), open = fl::BitmapData::loadPng(shot("open")),
       refused = fl::BitmapData::loadPng(shot("refused")), closed = fl::BitmapData::loadPng(shot("closed"));
  ASSERT_TRUE(strip && open && refused && closed);
  // The send went out and was refused.
  size_t sends = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) sends += p["route"].toString() == "main.chatHandler.sendMsg";
  EXPECT_EQ(sends, 1u);
  EXPECT_NE(out.find("the message was refused (errcode 7)"), std::string::npos) << out;
  // The input (the art's dark text, 24..586 x 524..564) still holds the typed text under the tip.
  constexpr uint32_t kInputText = 0x202020;
  EXPECT_EQ(count(*open, kInputText, 24, 524, 586, 564), 0);
  EXPECT_GT(count(*refused, kInputText, 24, 524, 586, 564), 20);
  // Back home, the strip shows the history's line as before: no "我:" line of the refused message.
  EXPECT_NE(out.find("退出模块 CModuleChat"), std::string::npos) << out;
  int changed = 0;
  for (int y = 590; y < 616; ++y)
    for (int x = 60; x < 352; ++x) changed += strip->getPixel(x, y) != closed->getPixel(x, y);
  EXPECT_EQ(changed, 0);
}

TEST_F(ChatRunTest, ASystemMessageShowsItsAlertStrip) {
  startServer("chatalert", "chat-pushes.json");
  // The second alert comes last of the pushes (after the 25 chat messages): its strip, the topmost "msg",
  // slides in for 0.5 s and stays 2 s, the first one's 5 s; the shot is taken once it is in place.
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " --screenshot on:text@msg:" +
                shot("first") + " --at on:text@msg=活动1分钟后开始:texts --screenshot +700:" + shot("alert") +
                " --at +100:close"),
            0)
      << err << out;
  auto home = fl::BitmapData::loadPng(shot("home")), alert = fl::BitmapData::loadPng(shot("alert"));
  ASSERT_TRUE(home && alert);
  // The two alerts' strips (the full width, 80 high, 60 % black each), one over the other at the top of
  // the screen, with their white texts; the chat strip shows the last of the 25 pushed messages. The
  // strips are read over the sky, which stands still: the top row's buttons beside it may still be
  // taking their places in home's first frame.
  EXPECT_TRUE(scaled(home->getPixel(700, 60), alert->getPixel(700, 60), 0.4 * 0.4))
      << std::hex << home->getPixel(700, 60) << " " << alert->getPixel(700, 60);
  EXPECT_GT(count(*alert, kWhite, 240, 10, 720, 70), 20);
  EXPECT_GT(count(*alert, kWhite, 60, 590, 352, 616), 20);
  int changed = 0;
  for (int y = 590; y < 616; ++y)
    for (int x = 60; x < 352; ++x) changed += home->getPixel(x, y) != alert->getPixel(x, y);
  EXPECT_GT(changed, 20);
}

}  // namespace
