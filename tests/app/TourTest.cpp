// The headless tour (scripts/tour.steps, which scripts/run.sh runs without arguments) as a process: the
// kestrove program as the seeded player "tour" against the local test server over real sockets. Each
// stop's module is entered, its screenshot differs from the one before, where the sample art puts a
// marker colour (or its own background) in the screen's top-left corner the screenshot shows it, and
// where a stop names a point of its content (a button, a row's picture) that point has its colour.
//
// Screens reachable from home that the tour does not visit yet: tower and its award draw, dig,
// prologue map, chapter, difficulty chooser, a story battle and its result; the arena draft; world
// boss; hero editor and skill tree; the board's activity and announcement tabs (the tour's player has
// none); special events; the settings' binds; a PvP battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "support/ClientRun.h"

namespace {

class TourTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("tour", "home.json"); }

  // scripts/tour.steps with each screenshot file put in the run's folder.
  std::string stepsFile() {
    std::ifstream in(TestServer::sourceDir() + "/scripts/tour.steps");
    std::ostringstream steps;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("screenshot ", 0) == 0) {
        const size_t file = line.rfind(':') + 1;
        line = line.substr(0, file) + shot(line.substr(file, line.size() - file - 4));
      }
      steps << line << "\n";
    }
    const std::string path = (dir / "tour.steps").string();
    std::ofstream(path) << steps.str();
    return path;
  }
};

struct Stop {
  const char* shot;
  const char* module;  // entered on the way to the screenshot; "" for none
  uint32_t marker;     // the colour at (5, 5); 0 for none
  int x = 0, y = 0;    // a point of the screen's content
  uint32_t content = 0;  // its colour; 0 for none
};

TEST_F(TourTest, TheTourVisitsEachStopAndEndsOnTheLoginScreen) {
  ASSERT_EQ(runClient("--set deviceId=tour --set clock.start=10:00 --run-for 170000 --steps " + stepsFile()), 0)
      << err << out;
  EXPECT_EQ(out.find("nothing named"), std::string::npos) << out;
  const std::vector<Stop> stops = {
      // Home with its bottom buttons shown (the task button's face).
      {"home", "CModuleMainSceneStarling", 0, 660, 600, 0x80FF80},
      // The shop's gold package, the recharge page's rebate banner, the VIP page's VIP 3 package.
      {"shop", "CModuleShop", 0x1E2A3C, 170, 240, 0xC08030},
      {"shop-recharge", "", 0x1E2A3C, 640, 105, 0x803020},
      {"shop-vip", "", 0x1E2A3C, 780, 230, 0xE8B020},
      // The board's task tab chosen; the check-in map's first day checked; the deck's fourth card.
      {"board-tasks", "CModuleBoard", 0x1E2A3A, 480, 65, 0xE08080},
      {"checkin", "CModuleCheckin", 0x2E4A2E, 85, 175, 0xE8E0C8},
      {"decks", "CModuleCardGroup", 0x202C3C, 800, 270, 0x2D4073},
      // The deck editor's first library card; the card library's first two rows' pictures.
      {"deck-editor", "CModuleCardEdit", 0x1C2430, 110, 120, 0x532D6D},
      {"library", "CModuleCardLib", 0x2A3A50, 75, 150, 0xB3D856},
      {"profile", "CModulePlayerInfo", 0x3CB4AA},
      {"profile-heads", "", 0},
      {"profile-signature", "CModuleEditSignature", 0x70B0F0},
      // The title list's marker of the chosen title; the nickname box's cancel button.
      {"profile-titles", "CModuleScrollSelector", 0x184844, 220, 290, 0xF6AB09},
      {"profile-nickname", "", 0xD070F0, 280, 150, 0xA05030},
      {"hall", "CModuleHall", 0x1A2A40},
      // The free lobby's start button; the ladder's first ranking row's head picture; the arena's bronze box.
      {"hall-free", "CModuleHallFree", 0x1A2A40, 600, 490, 0x30A060},
      {"hall-ladder", "CModuleHallLadder", 0x1E2838, 60, 300, 0x30A050},
      {"hall-arena", "CModuleHallArena", 0x2A1E30, 225, 360, 0xC04040},
      {"worldmap", "CModuleWorldMap", 0x203048},
      {"friends", "CModulFriend", 0x1E3040},
      {"fragments", "CModuleFragment", 0x2A3A56},
      // The first card row's picture.
      {"decomposition", "CModuleDecomposeStarling", 0x20293B, 340, 150, 0xB3D856},
      {"mail", "CModuleMail", 0x1A2A3A},
      {"chat", "CModuleChat", 0x18182D},
      {"activity-tasks", "CModuleActiveTask", 0x14302A},
      {"tasks", "CModuleTask", 0x182838},
      {"menu", "CModuleMenu", 0xE0A020},
      // The redeem box's empty code field; the own-code box's code as the server gave it (its first letter).
      {"menu-redeem", "", 0x5A400D, 480, 265, 0xF0F0F0},
      {"menu-owncode", "", 0x5A400D, 310, 262, 0x302060},
      {"achievements", "CModuleAchViewerStarling", 0},
      {"album", "CModuleHandbook", 0x243028},
      {"card-detail", "CModuleCardShow", 0x1E2430},
      {"share", "CModuleShareWeibo", 0xE0C040},
      {"tutorials", "", 0x80F080},
      {"tutorial-page", "", 0xF080F0},
      {"settings", "", 0x40E0E0},
      {"login", "CModuleLogin", 0},
  };
  std::string before;
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.shot);
    if (*stop.module) {
      EXPECT_NE(out.find(std::string("进入模块 ") + stop.module), std::string::npos);
    }
    const std::string png = read(shot(stop.shot));
    ASSERT_FALSE(png.empty()) << out;
    EXPECT_NE(png, before);
    before = png;
    if (stop.marker) {
      auto bitmap = fl::BitmapData::loadPng(shot(stop.shot));
      ASSERT_TRUE(bitmap);
      EXPECT_EQ(bitmap->getPixel(5, 5), stop.marker) << std::hex << bitmap->getPixel(5, 5);
    }
    if (stop.content) {
      auto bitmap = fl::BitmapData::loadPng(shot(stop.shot));
      ASSERT_TRUE(bitmap);
      EXPECT_EQ(bitmap->getPixel(stop.x, stop.y), stop.content) << std::hex << bitmap->getPixel(stop.x, stop.y);
    }
  }
  // Every picture the tour's screens ask for is in the sample content.
  EXPECT_EQ(out.find("HTTP status 404"), std::string::npos) << out;
  // The menu's quit ends the tour where it began.
  EXPECT_NE(out.find("进入模块 CModuleLogin", out.find("run: tap:quitBtn")), std::string::npos) << out;
}

}  // namespace
