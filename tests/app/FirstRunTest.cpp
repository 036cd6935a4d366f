// A brand-new device's first run, end to end: the kestrove program run headless against the local test
// server over real sockets, checked on its screenshots, its log and the server's record. Device login,
// role creation with a name typed in place of the offered one, the wake-up scene and the opening; the
// home's first visit goes on to the world map, which sends the player into the prologue: its movie, its
// introduction's line, the map. The prologue map's close button leaves it, and the world map's tutorial
// enters it again (the map, not a blank stage); then level 1's line, its fight panel and its guided
// battle won, back on the map with level 2 open.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class FirstRunTest : public ClientRunTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startServer("firstrun", "game-init.json")); }
  // The share of a 24 x 16 grid of points of one colour.
  static double share(const fl::BitmapData& b, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) n += b.getPixel(20 + x * 40, 20 + y * 40) == rgb;
    return n / 384.0;
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
};

// The sample prologue map's colours: level 1's name plate, the completion flag, level 2's plate.
constexpr uint32_t kFirstPlate1 = 0xE05050, kFirstFlag = 0xFFD700, kFirstPlate2 = 0xE0A040;
// A dialogue line dismissed by a tap on its panel.
const std::string kNewLine = " --at on:DramaDialogView2:tap:480,600";

TEST_F(FirstRunTest, ANewDeviceNamesItsRoleClosesAndReopensThePrologueMapAndWinsItsFirstLevel) {
  std::string rubOut;
  for (int i = 0; i < 12; ++i) rubOut += " --at +50:type:'\b'";
  const int code = runClient(
      "--set deviceId=first-run-device --set clock.start=10:00 --run-for 150000"
      " --at on:loginInByMobileButton:tap:loginInByMobileButton"
      // Role creation: the gender step, then the offered name rubbed out and the chosen one typed.
      " --at on:startBtn:tap:closeBtn --at on:girlBtn:tap:girlBtn --at on:okBtn:tap:okBtn"
      " --at on:text@nameTxt:tap:nameTxt" + rubOut + " --at +100:type:墨白 --screenshot +300:" + shot("named") +
      " --at +100:tap:startBtn"
      // The opening: the movie, the mascot's title card and three lines, the brief.
      " --at on:DramaDialogView1:tap:480,600 --at +1500:tap:480,600" + kNewLine +
      " --at +1000:tap:480,600 --at +1000:tap:480,600 --at +500:tap:480,600 --at on:TextIntroduceView:tap:480,500"
      // The prologue from the world map: its introduction's line, then the map, closed by its button.
      " --screenshot on:CModuleWorldPrelude:" + shot("movie") + kNewLine + " --screenshot on:g1:" + shot("map1") +
      " --at +1500:tap:closeBtn --screenshot +2500:" + shot("map2") +
      // Reopened: level 1's line, the panel, the guided fight (as the prologue's own run plays it).
      " --at +500:tap:g1" + kNewLine + " --at +2500:tap:fightBtn" + kNewLine + " --at +800:tap:129,467" + kNewLine +
      " --at +800:tap:480,320" + kNewLine + " --at +800:tap:startFightButton" + kNewLine + " --at +800:tap:363,467" +
      " --at +800:tap:startFightButton" + kNewLine + " --at on:backToHallBtn:tap:backToHallBtn --screenshot +4000:" +
      shot("back") + " --at +200:close");
  ASSERT_EQ(code, 0) << err << out;
  // The role has the chosen name on the server.
  rt::Value players = rt::JSON::parse(read(dir / "players.json"));
  std::string uid;
  for (const auto& [id, p] : players["players"].entries())
    for (const auto& key : p["keys"].items())
      if (key.toString() == "mobile:first-run-device") uid = id;
  ASSERT_FALSE(uid.empty()) << rt::JSON::stringify(players);
  EXPECT_EQ(players["players"][uid]["role"]["nickname"].toString(), "墨白") << rt::JSON::stringify(players["players"][uid]);
  // The prologue entered, left by its close button and entered again by the world map's tutorial.
  EXPECT_EQ(count(out, "进入模块 CModuleWorldPrelude\n"), 2u) << out;
  const size_t left = out.find("run: tap:closeBtn");
  ASSERT_NE(left, std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleWorldPrelude\n", left), std::string::npos) << out;
  // Both maps show the prologue (level 1's plate), none of them a blank stage.
  auto map1 = fl::BitmapData::loadPng(shot("map1")), map2 = fl::BitmapData::loadPng(shot("map2")),
       back = fl::BitmapData::loadPng(shot("back"));
  ASSERT_TRUE(map1 && map2 && back);
  for (const auto* map : {map1.get(), map2.get()}) {
    EXPECT_EQ(map->getPixel(180, 487), kFirstPlate1) << std::hex << map->getPixel(180, 487);
    EXPECT_LT(share(*map, 0xFFFFFF), 0.5) << "not a white stage";
  }
  // Level 1 won: its flag shown, level 2 open.
  EXPECT_NE(out.find("route: storyGuideNewLevel body: {\"data\":{\"levelid\":1}}"), std::string::npos) << out;
  EXPECT_EQ(back->getPixel(190, 400), kFirstFlag) << std::hex << back->getPixel(190, 400);
  EXPECT_EQ(back->getPixel(330, 357), kFirstPlate2) << std::hex << back->getPixel(330, 357);
}

}  // namespace
