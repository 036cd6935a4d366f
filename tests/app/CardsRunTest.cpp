// The card screens end to end: the kestrove program run headless as "home-full" against the local test
// server over real sockets, checked on its screenshots and log. Over capacity, a card library whose card
// reply failed does not keep the capacity check from opening the library at the next push; a handbook
// whose reply failed shows an empty progress bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class CardsRunTest : public ClientRunTest {
 protected:
  int run(const std::string& args) { return runFreshDevice("home-full", kTapLogin + (" " + args)); }
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
    return n;
  }
  // Pixels of exactly that colour in the rectangle [x0, x1) x [y0, y1).
  static int pixels(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
};

TEST_F(CardsRunTest, AFailedLibraryLoadDoesNotKeepTheNextCapacityPushFromOpeningTheLibrary) {
  startServer("cardsfailed", "home.json");
  // From the third card request on, the player's own cards: 160 over a capacity of 150.
  server->control("/__cards", rt::JSON::parse(R"({"uid": "2004", "scenario": "over-capacity"})"));
  // The home's capacity check is answered within the capacity, then a push 3 s later sends the player to
  // the library, whose card request fails; a second push 3 s after that failure.
  server->session("script", rt::JSON::parse(R"([
    {"route": "main.cardHandler.getAllCards", "times": 1, "reply": {"cardcap": 150, "allcards": []},
     "push": [{"route": "onUserCardOverMaxNumber", "body": {}, "delay": 3000}]},
    {"route": "main.cardHandler.getAllCards", "times": 1, "reply": {"errcode": 500, "errmsg": "牌库忙"},
     "push": [{"route": "onUserCardOverMaxNumber", "body": {}, "delay": 3000}]}])"));
  // The library's picture is taken once its banner's sort button shows (a failed entry builds none),
  // before the home's award draw lays its screen over everything.
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " --screenshot on:sort_btn:" + shot("library") +
                " --at +100:close"),
            0)
      << err << out;
  auto home = fl::BitmapData::loadPng(shot("home")), library = fl::BitmapData::loadPng(shot("library"));
  ASSERT_TRUE(home && library);
  size_t requests = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) requests += p["route"].toString() == "main.cardHandler.getAllCards";
  EXPECT_EQ(requests, 3u);
  EXPECT_EQ(count("进入模块 CModuleCardLib"), 2u) << out;
  EXPECT_EQ(count("the card library is open already"), 0u) << out;
  // The library's banner (the sample art's 0x2A3A50 band over the top 80 rows) stands over the home.
  EXPECT_LT(pixels(*home, 0x2A3A50, 0, 0, 960, 80), 1000);
  EXPECT_GT(pixels(*library, 0x2A3A50, 0, 0, 960, 80), 20000);
}

TEST_F(CardsRunTest, AFailedHandbookReplyShowsAnEmptyProgressBar) {
  startServer("handbookfailed", "home.json");
  server->session("script", rt::JSON::parse(R"({"route": "main.handbookHandler.getUserHandbook",
                                                "reply": {"errcode": 500, "errmsg": "图鉴服务暂不可用"}})"));
  ASSERT_EQ(run("--at on:MainSceneStarling:enter:CModuleHandbook --screenshot +3000:" + shot("handbook") +
                " --at +100:close"),
            0)
      << err << out;
  auto handbook = fl::BitmapData::loadPng(shot("handbook"));
  ASSERT_TRUE(handbook);
  EXPECT_NE(out.find("进入模块 CModuleHandbook"), std::string::npos) << out;
  // The bar (190 x 16 at 170, 31 in the sample art): its dark ground and none of its green fill.
  constexpr uint32_t kBarGround = 0x404040, kBarFill = 0x50C050;
  EXPECT_GT(pixels(*handbook, kBarGround, 176, 33, 354, 45), 1000);
  EXPECT_EQ(pixels(*handbook, kBarFill, 170, 31, 360, 47), 0);
}

}  // namespace
