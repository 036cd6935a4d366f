// The headless tour (scripts/tour.steps, which scripts/run.sh runs without arguments) as a process: the
// kestrove program as the seeded player "tour" against the local test server over real sockets. Each
// stop's module is entered, its screenshot differs from the one before, where the screen's own
// background lies in its top-left corner the screenshot shows it there, and where a stop names points
// of its content (a button, a row's picture) those points have their colours. The
// story and tower battles are checked on what the server kept: the stage passed, the tower's floor added.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class TourTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("tour", "home.json"); }
  // The settings' binds go through the test server's authorisation pages, as in scripts/run.sh.
  std::string bindSettings() {
    return " --set webView.follow=true --set login.qqAuthorizeUrl=" + server->url("/cgi-bin/oauth2/authorize") +
           " --set login.weiboAuthorizeUrl=" + server->url("/oauth2/authorize") +
           " --set login.qqRedirectUri=" + server->url("/qq/back") +
           " --set login.weiboRedirectUri=" + server->url("/weibo/back");
  }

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
  uint32_t corner;     // the colour at (5, 5); 0 for none
  int x = 0, y = 0;    // a point of the screen's content
  uint32_t content = 0;  // its colour; 0 for none
  int x2 = 0, y2 = 0;    // another point of it
  uint32_t content2 = 0;
};

TEST_F(TourTest, TheTourVisitsEachStopAndEndsOnTheLoginScreen) {
  // A step waits for the entrusted story battle's result, a battle's length.
  ASSERT_EQ(runClient("--set deviceId=tour --set clock.start=10:00" + battleLength(90000, 300000) + bindSettings() +
                      " --steps " + stepsFile()), 0)
      << err << out;
  EXPECT_EQ(out.find("nothing named"), std::string::npos) << out;
  const std::vector<Stop> stops = {
      // Home with its bottom buttons shown (the task button's face).
      {"home", "CModuleMainSceneStarling", 0, 660, 600, 0x80FF80},
      // The shop's gold package, the recharge page's rebate banner, the VIP page's VIP 3 package.
      {"shop", "CModuleShop", 0x1E2A3C, 170, 240, 0xC08030},
      {"shop-recharge", "", 0x1E2A3C, 640, 105, 0x803020},
      {"shop-vip", "", 0x1E2A3C, 780, 230, 0xE8B020},
      // The board's first activity's picture (its sky); the first announcement's unread mark; the task tab chosen;
      // the check-in map's first day checked; the deck's fourth card.
      {"board-activities", "CModuleBoard", 0x1E2A3A, 60, 130, 0xA04080},
      {"board-announcements", "", 0x1E2A3A, 650, 135, 0xFF4040},
      {"board-tasks", "", 0x1E2A3A, 480, 65, 0xE08080},
      {"checkin", "CModuleCheckin", 0x2E4A2E, 85, 175, 0xE8E0C8},
      {"decks", "CModuleCardGroup", 0x202C3C, 800, 270, 0x2D4073},
      // The deck editor's first library card; the card library's first two rows' pictures.
      {"deck-editor", "CModuleCardEdit", 0x1C2430, 110, 120, 0x532D6D},
      {"library", "CModuleCardLib", 0x2A3A50, 75, 150, 0xB3D856},
      // The profile's title button; the signature box's cancel button; the title list's marker of the
      // chosen title over the profile, its title button dimmed; the nickname box's cancel and OK buttons.
      {"profile", "CModulePlayerInfo", 0, 754, 86, 0xC08030},
      {"profile-heads", "", 0},
      {"profile-signature", "CModuleEditSignature", 0, 584, 158, 0xA05030},
      {"profile-titles", "CModuleScrollSelector", 0, 220, 260, 0xF6AB09, 754, 86, 0x4D3313},
      {"profile-nickname", "", 0, 280, 150, 0xA05030, 124, 158, 0x30A060},
      {"hall", "CModuleHall", 0x1A2A40},
      // The free lobby's start and close buttons; the ladder's first ranking row's head picture; the
      // arena's bronze box.
      {"hall-free", "CModuleHallFree", 0, 600, 490, 0x30A060, 834, 144, 0xA03030},
      // The free battle: its settings panel's close button, a round with the entrust button, the result's
      // back button (the battle's own background behind the corner's name: no marker).
      {"battle-settings", "CModuleBattle", 0, 660, 180, 0xC03030},
      {"pvp-round", "", 0, 905, 622, 0x2F8F4F},
      {"pvp-result", "CModuleBattleAccount", 0, 855, 590, 0x30B060},
      {"hall-ladder", "CModuleHallLadder", 0x1E2838, 60, 300, 0x30A050},
      {"hall-arena", "CModuleHallArena", 0x2A1E30, 225, 360, 0xC04040},
      // The draft's first choose button.
      {"arena-draft", "CModuleArenaDraw", 0x302850, 200, 470, 0x40A060},
      {"worldmap", "CModuleWorldMap", 0x203048},
      // The prologue's first stage; chapter 3's tenth stage (the newest, in the middle of the stage); the
      // chooser's easy panel; a round of the story battle, and its result under the box of the chest card
      // its first easy win deals; the tenth stage's first star won, its second not.
      {"prologue", "CModuleWorldPrelude", 0x203040, 112, 450, 0xE03030},
      {"chapter", "CModuleWorldMapChapter", 0x2F3B6D, 490, 470, 0x5060B0},
      {"chooser", "CModuleDifficultChoose", 0x171D36, 250, 300, 0x3A8A3A},
      {"story-round", "", 0, 905, 622, 0x2F8F4F},
      {"story-result", "", 0, 480, 350, 0x594D8C},
      {"chapter-star", "", 0x2F3B6D, 389, 495, 0xFFD020},
      // The tower's challenge button; the award draw's first card back; the tower battle's result; the
      // dig's first digger (its marker the introduction panel over the diggers' ground).
      {"tower", "CModuleTower", 0x2F3B6D, 200, 490, 0x30A060},
      {"tower-draw", "CModuleGetCard", 0, 230, 300, 0xC03030},
      {"tower-result", "", 0, 855, 590, 0x30B060},
      {"dig", "CModuleDig", 0xE6DFC8, 120, 350, 0x6A5030},
      // The first friend's head picture.
      {"friends", "CModulFriend", 0x1E3040, 85, 140, 0xE07010},
      {"fragments", "CModuleFragment", 0x2A3A56},
      // The first card row's picture.
      {"decomposition", "CModuleDecomposeStarling", 0x20293B, 340, 150, 0xB3D856},
      // The first letter's sender picture.
      {"mail", "CModuleMail", 0x1A2A3A, 115, 135, 0xF08020},
      {"chat", "CModuleChat", 0x18182D},
      {"activity-tasks", "CModuleActiveTask", 0x14302A},
      {"tasks", "CModuleTask", 0x182838},
      // The hero editor's skill tree button; the skill tree's close button; the world boss's first ranked
      // head; the special events' boss picture.
      {"hero", "CModuleHeroCardEdit", 0, 810, 540, 0x30A090},
      {"skilltree", "CModuleHeroCardUpgrade", 0x1C2228, 914, 36, 0xA03030},
      {"boss", "CModuleBoss", 0x131324, 126, 226, 0xD85656},  // its corner: the home dimmed under the panel
      {"events", "CModuleSpecialEvent", 0x182035, 150, 300, 0xC04020},
      // The menu's settings button.
      {"menu", "CModuleMenu", 0x2C2040, 334, 184, 0x3070C0},
      // Over the menu (its background dimmed in the corner): the redeem box's empty code field and its
      // redeem button; the own-code box's code as the server gave it (its first letter) and its close
      // button.
      {"menu-redeem", "", 0x120D1A, 480, 265, 0xF0F0F0, 454, 440, 0x30A060},
      {"menu-owncode", "", 0x120D1A, 310, 262, 0x302060, 454, 440, 0x5060C0},
      {"achievements", "CModuleAchViewerStarling", 0},
      {"album", "CModuleHandbook", 0x243028},
      {"card-detail", "CModuleCardShow", 0x1E2430},
      // The share dialog's close button; the tutorial list's mascot.
      {"share", "CModuleShareWeibo", 0, 784, 184, 0xA03030},
      {"tutorials", "", 0, 700, 80, 0xE0C080},
      {"tutorial-page", "", 0x1E2E3E},
      {"settings", "", 0x1F2F3E, 434, 364, 0xC04060, 434, 454, 0x3070C0},
      // The tutorial page's own background; the settings' background, its microblog and QQ bind buttons.
      // The binds' answers over the settings (the music switch's chosen on button beside them, the
      // animation switch's chosen off button under the answer): QQ bound, the microblog another player's.
      {"settings-qq", "", 0x1F2F3E, 480, 250, 0x343439, 394, 104, 0xE0B030},
      {"settings-weibo", "", 0x1F2F3E, 480, 250, 0x343439, 394, 104, 0xE0B030},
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
    auto bitmap = fl::BitmapData::loadPng(shot(stop.shot));
    ASSERT_TRUE(bitmap);
    struct Point {
      int x, y;
      uint32_t colour;
    };
    for (const Point& p : {Point{5, 5, stop.corner}, Point{stop.x, stop.y, stop.content},
                           Point{stop.x2, stop.y2, stop.content2}})
      if (p.colour) {
        EXPECT_EQ(bitmap->getPixel(p.x, p.y), p.colour)
            << "at " << std::dec << p.x << "," << p.y << ": " << std::hex << bitmap->getPixel(p.x, p.y);
      }
  }
  // A round in progress shows the cards dealt, not only the table's buttons: the player's hero card picture
  // (four cards a side in both battles: the free battle's stand-in is a player of the world with a full deck).
  struct Dealt {
    const char* shot;
    int x, y;
  };
  for (const Dealt& round : {Dealt{"pvp-round", 130, 470}, Dealt{"story-round", 130, 470}}) {
    SCOPED_TRACE(round.shot);
    auto bitmap = fl::BitmapData::loadPng(shot(round.shot));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getPixel(round.x, round.y), 0x705030u) << std::hex << bitmap->getPixel(round.x, round.y);
  }
  // Every picture the tour's screens ask for is in the sample content.
  EXPECT_EQ(out.find("HTTP status 404"), std::string::npos) << out;
  // The battles as the server kept them: chapter 3's tenth stage passed on easy, the tower's sixth floor
  // added; the QQ bind.
  EXPECT_NE(out.find("binding QQ with code"), std::string::npos) << out;
  EXPECT_EQ(server->getJson("/__tower?uid=2853")["tower"]["3"]["progress"].toInt(), 6);
  std::ifstream in(dir / "players.json");
  rt::Value players = rt::JSON::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  int passed = -1;
  const rt::Value progress = players["players"]["2853"]["story"]["progress"];
  for (size_t i = 0; i < progress.size(); ++i)
    if (progress[i]["mapStageId"].toInt() == 3 && progress[i]["stageLevelId"].toInt() == 10)
      passed = progress[i]["passHardType"].toInt();
  EXPECT_EQ(passed, 1);
  // The menu's quit ends the tour where it began.
  EXPECT_NE(out.find("进入模块 CModuleLogin", out.find("run: tap:quitBtn")), std::string::npos) << out;
}

}  // namespace
