// The battle movie end to end: the kestrove program run headless as "tour" (every feature unlocked, no
// award pushes whose draws would open over the battle) against the local test server over real sockets,
// checked on its screenshots. A free battle plays the battle log "movie-finishers" (its first attack:
// the opponent's critical hit); entrusted, the round's attack plays as the movie (on in the sample
// settings): the white fade, both castles and armies, the bars, the opponent's finisher, then the table
// again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class BattleMovieRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("movie", "home.json"); }
  static bool near(uint32_t p, uint32_t rgb) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 2) return false;
    return true;
  }
  // Pixels near that colour in the rectangle [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += near(shot.getPixel(x, y), colour);
    return n;
  }
};

TEST_F(BattleMovieRunTest, AnAttackPlaysAsTheMovieWithCastlesArmiesAndBarsThenTheTableIsBack) {
  // The log answers the battle's own duel request: the home's recovery check asks first (and finds none).
  rt::Value log =
      rt::JSON::parse(read(TestServer::sourceDir() + "/testserver/scenarios/battles/movie-finishers.json"));
  log["steps"][0].set("n", 2);
  server->sessionControl("script", log);
  // The sample settings have the movie on; entrusted, round 1 ends on the opponent's critical hit.
  ASSERT_EQ(runClient("--set deviceId=tour --set clock.start=10:00 --run-for 90000" + kTapLogin +
                      " --at on:MainSceneStarling:move:0,0"
                      " --at '+1500:enter:CModuleBattle:{\"battleType\":2,\"bgid\":3}'"
                      " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                      " --screenshot on:CModuleBattleMovie:" + shot("fade") + " --screenshot +4000:" + shot("armies") +
                      " --screenshot +3000:" + shot("crit") + " --at +8000:close"),
            0)
      << err << out;
  auto fade = fl::BitmapData::loadPng(shot("fade")), armies = fl::BitmapData::loadPng(shot("armies")),
       crit = fl::BitmapData::loadPng(shot("crit"));
  ASSERT_TRUE(fade && armies && crit);
  // The movie starts white.
  for (auto [x, y] : {std::pair{100, 100}, std::pair{480, 320}, std::pair{860, 560}})
    EXPECT_TRUE(near(fade->getPixel(x, y), 0xFFFFFF)) << x << "," << y << " " << std::hex << fade->getPixel(x, y);
  // Then both castles, the bar heads and full bars (6 against 4), and the armies: blue on the left, red
  // on the right (the sample atlases' colours).
  struct Spot {
    int x, y;
    uint32_t colour;
  } spots[] = {{60, 330, 0x8A7A60}, {860, 330, 0x8A7A60}, {100, 20, 0x2050A0}, {800, 20, 0xA02020},
               {50, 40, 0x3070E0}, {740, 40, 0xE03030}};
  for (const auto& p : spots)
    EXPECT_TRUE(near(armies->getPixel(p.x, p.y), p.colour)) << p.x << "," << p.y << " " << std::hex
                                                            << armies->getPixel(p.x, p.y);
  int blue = 0, red = 0;
  for (uint32_t c : {0x3060D0u, 0x4070E0u, 0x5080F0u, 0x6090FFu}) blue += count(*armies, c, 130, 240, 480, 440);
  for (uint32_t c : {0xD03030u, 0xE04040u, 0xF05050u, 0xFF6060u}) red += count(*armies, c, 480, 240, 800, 440);
  EXPECT_GT(blue, 100);
  EXPECT_GT(red, 100);
  // The opponent's critical hit brings its finisher (2) on its black backdrop; then the movie is left
  // for the table.
  EXPECT_TRUE(near(crit->getPixel(480, 240), 0x000000)) << std::hex << crit->getPixel(480, 240);
  EXPECT_TRUE(near(crit->getPixel(60, 330), 0x8A7A60)) << "the castles stay in front";
  const size_t entered = out.find("进入模块 CModuleBattleMovie"), left = out.find("退出模块 CModuleBattleMovie");
  ASSERT_NE(entered, std::string::npos) << out;
  EXPECT_LT(entered, left) << out;
  EXPECT_LT(left, out.find("run: close")) << out;
}

// Skipped during its critical hit, the movie hands the crit back to the table: the crit's clip (the
// opponent's card stands on the left: the sample's green band across the table) plays there before the
// round goes on.
TEST_F(BattleMovieRunTest, AMovieSkippedDuringTheCritShowsTheCritClipOnTheTable) {
  rt::Value log =
      rt::JSON::parse(read(TestServer::sourceDir() + "/testserver/scenarios/battles/movie-finishers.json"));
  log["steps"][0].set("n", 2);
  server->sessionControl("script", log);
  const int shots = 30;
  std::string after;
  for (int i = 0; i < shots; ++i) after += " --screenshot +66:" + shot("after" + std::to_string(i));
  ASSERT_EQ(
      runClient("--set deviceId=home-full --set clock.start=10:00 --run-for 90000" + kTapLogin +
                " --at on:MainSceneStarling:move:0,0"
                " --at '+1500:enter:CModuleBattle:{\"battleType\":2,\"bgid\":3}'"
                " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                " --at on:CModuleBattleMovie:move:0,0 --at +2000:tap:480,320" +
                after + " --at +500:close"),
      0)
      << err << out;
  const size_t entered = out.find("进入模块 CModuleBattleMovie"),
               left = out.find("退出模块 CModuleBattleMovie");
  ASSERT_NE(left, std::string::npos) << out;
  EXPECT_LT(entered, left);
  EXPECT_LT(out.find("run: tap:480,320"), left) << "left by the tap";
  // The crit clip: the sample's green band (0x20FF20, about 600 x 160 at 170, 150) over the table.
  int withCrit = 0;
  for (int i = 0; i < shots; ++i) {
    auto png = fl::BitmapData::loadPng(shot("after" + std::to_string(i)));
    ASSERT_TRUE(png) << i;
    if (count(*png, 0x20FF20, 300, 180, 660, 300) > 40000) ++withCrit;
  }
  EXPECT_GT(withCrit, 0) << "the crit clip never showed on the table after the skip";
}

}  // namespace
