// Story mode end to end: the kestrove program run headless as "story-mid" against the local test server
// over real sockets, checked on its screenshots and the server's records. The world map shows the
// chapters' percentages; chapter 1's map opens at the newest stage; stage 9's first visit plays its drama
// and tells the server; the difficulty chooser shows the lock marks, chests and energy; easy asks the server to open
// the stage, the battle is played (entrusted) to its win and the map shows the star, the next stage and the hero
// walked to it. Without energy the purchase is asked and the chooser stays. A finger drag scrolls the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

// The sample art's colours: chapter 1's marker, stage nodes of chapter 1, the easy entry's open chest
// (the row's box frame 2), the energy bar, the drama button.
constexpr uint32_t kStoryChapter1 = 0xE05040, kStoryNode = 0x50A050, kStoryBox2 = 0xC07030, kStoryBar = 0x40C0F0, kStoryDrama = 0x6060C0,
                   kStoryWhite = 0xFFFFFF, kStoryStarLit = 0xFFD020, kStoryStarDark = 0x505050,
                   kStoryHero = 0xFF2020;

class StoryRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("story", "home.json"); }
  // Runs the program as "story-mid" from start-up into chapter 1's map, then args.
  int run(const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient("--set deviceId=story-mid --set clock.start=10:00 --run-for 60000" + kTapLogin +
                     " --at on:MainSceneStarling:enter:CModuleWorldMap --screenshot on:stageMC1:" + shot("world0") +
                     " --screenshot +1500:" + shot("world") + " --at +100:tap:stageMC1 --screenshot on:stageonelevel9:" +
                     shot("chapter0") + " --screenshot +1500:" + shot("chapter") + " " + args);
  }
  // Pixels of exactly that colour in the rectangle [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  int received(const std::string& route) const {
    int n = 0;
    const rt::Value all = server->sessionReceived();
    for (const auto& p : all.items()) n += p["route"].toString() == route;
    return n;
  }
  // After a win of stage 9 on easy: the server's story record holds stage 9 passed with one star and
  // stage 10 opened; the map back after the result ("back", taken once the hero's walk ended) shows
  // stage 9's first star lit and its second dark, stage 10's node and the hero walked to it (standing over
  // its boss flag, between the map's two rows of stages, where it covers no other stage's card).
  void expectStageNinePassedAndTenShown(const rt::Value& story) {
    const rt::Value progress = story["progress"];
    ASSERT_TRUE(progress.isArray() && progress.size() == 10) << rt::JSON::stringify(story);
    EXPECT_EQ(progress[8]["passHardType"].toInt(), 1);
    EXPECT_EQ(progress[9]["stageLevelId"].toInt(), 10);
    auto back = fl::BitmapData::loadPng(shot("back"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel(395, 325), kStoryStarLit) << std::hex << back->getPixel(395, 325);
    EXPECT_EQ(back->getPixel(422, 325), kStoryStarDark) << std::hex << back->getPixel(422, 325);
    EXPECT_EQ(back->getPixel(520, 440), kStoryNode) << std::hex << back->getPixel(520, 440);
    EXPECT_EQ(back->getPixel(520, 360), kStoryHero) << std::hex << back->getPixel(520, 360);
  }
};

// Stage 9's first-visit drama: two speaker lines, each dismissed by a tap on its panel.
const std::string kThroughDrama = " --at on:DramaDialogView2:tap:480,600 --at +600:tap:480,600";

bool storyGrey(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
}

TEST_F(StoryRunTest, FromTheWorldMapToTheBattle) {
  ASSERT_EQ(run(battleLength() + " --at +100:tap:stageonelevel9" + kThroughDrama +
                " --screenshot on:dramaBtn:" + shot("chooser0") + " --screenshot +1000:" + shot("chooser") +
                " --at +100:tap:250,422 --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                " --screenshot on:backToHallBtn:" + shot("result") + " --at +500:tap:backToHallBtn"
                " --screenshot on:log@moveover:" + shot("back") + " --at +100:close"),
            0)
      << err << out;
  auto world = fl::BitmapData::loadPng(shot("world")), chapter = fl::BitmapData::loadPng(shot("chapter")),
       chooser = fl::BitmapData::loadPng(shot("chooser"));
  ASSERT_TRUE(world && chapter && chooser);
  // World map: chapter 1 open in its colour with "30%" (16 of 54 stars) in white; chapter 2 closed, grey.
  EXPECT_EQ(world->getPixel(200, 525), kStoryChapter1) << std::hex << world->getPixel(200, 525);
  EXPECT_GT(count(*world, kStoryWhite, 170, 575, 250, 598), 20);
  EXPECT_TRUE(storyGrey(world->getPixel(400, 460))) << std::hex << world->getPixel(400, 460);
  // Chapter 1 opens on its newest stage (9), in the middle of the stage (not cut at the left edge).
  EXPECT_EQ(chapter->getPixel(500, 290), kStoryNode) << std::hex << chapter->getPixel(500, 290);
  EXPECT_NE(chapter->getPixel(70, 290), kStoryNode) << std::hex << chapter->getPixel(70, 290);
  // Stage 9's first visit: the drama, then the server told, then the chooser.
  EXPECT_NE(out.find("进入模块 CModuleDRAMA"), std::string::npos) << out;
  EXPECT_EQ(received("main.storyHandler.firstLoadOver"), 1);
  // The chooser at level 10: no lock marks; easy open with its row's chest (frame 2), normal and hard
  // grey; the energy bar 30 / 50 of 220 wide.
  EXPECT_EQ(chooser->getPixel(250, 233), kStoryBox2) << std::hex << chooser->getPixel(250, 233);
  EXPECT_TRUE(storyGrey(chooser->getPixel(480, 233))) << std::hex << chooser->getPixel(480, 233);
  EXPECT_TRUE(storyGrey(chooser->getPixel(710, 233))) << std::hex << chooser->getPixel(710, 233);
  EXPECT_EQ(count(*chooser, 0xA020F0, 380, 180, 840, 230), 0);
  int first = -1, last = -1;
  for (int x = 140; x < 380; ++x)
    if (chooser->getPixel(x, 155) == kStoryBar) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_NEAR(last - first + 1, 132 - 2, 1) << first << " " << last;  // inside the bar's frame
  EXPECT_EQ(chooser->getPixel(200, 520), kStoryDrama) << std::hex << chooser->getPixel(200, 520);
  // Easy: the challenge, the energy taken, the battle entered.
  EXPECT_EQ(received("main.storyHandler.challenge"), 1);
  EXPECT_NE(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
  EXPECT_GE(received("battle.battleHandler.getDuel"), 1);
  const rt::Value story = server->getJson("/__story?uid=2433");
  EXPECT_EQ(story["energy"].toInt(), 24) << rt::JSON::stringify(story);
  // The battle, entrusted, is won; back on the map: stage 9's first star lit, stage 10 opened (the server's
  // progress holds it) and shown, with the hero walked to it.
  EXPECT_NE(out.find("route: storyNewLevel"), std::string::npos) << out;
  expectStageNinePassedAndTenShown(story);
}

// "Fight again" from the first win's result screen: the second battle of stage 9 is won too, and back on
// the map stage 10, which the first win opened, is shown with the hero walked to it.
TEST_F(StoryRunTest, FightAgainThenASecondWinShowsTheStageTheFirstOpened) {
  ASSERT_EQ(run(battleLength(150000, 450000) + " --at +100:tap:stageonelevel9" + kThroughDrama +
                " --at on:dramaBtn:tap:250,422 --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                " --screenshot on:challengeAgainBtn:" + shot("result1") + " --at +500:tap:challengeAgainBtn"
                " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                " --screenshot on:backToHallBtn:" + shot("result2") + " --at +500:tap:backToHallBtn"
                " --screenshot on:log@moveover:" + shot("back") + " --at +100:close"),
            0)
      << err << out;
  // Two challenges, two wins; the server holds stage 9 passed and stage 10 opened once.
  EXPECT_EQ(received("main.storyHandler.challenge"), 2);
  const rt::Value story = server->getJson("/__story?uid=2433");
  EXPECT_EQ(story["energy"].toInt(), 30 - 2 * 6) << rt::JSON::stringify(story);
  expectStageNinePassedAndTenShown(story);
}

// The first win of a chapter's last stage (chapter 3's stage 17, as "story-ch3", whose deck wins it whatever
// the picks) earns an award-card draw: the server keeps it pending and pushes "storyAward" with the duel's
// end, and the draw opens over the game 10 s later with its three cards face down (over the battle's last
// playback or its result, whichever shows by then: the run waits on the draw, not on either).
TEST_F(StoryRunTest, AChaptersLastStageWonOpensTheAwardCardDraw) {
  ASSERT_EQ(runClient("--set deviceId=story-ch3 --set clock.start=10:00" + battleLength() +
                      kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleWorldMap --at on:stageMC3:tap:stageMC3"
                      " --at on:stageonelevel17:move:0,0 --at +1500:tap:stageonelevel17"
                      " --at on:dramaBtn:tap:250,422 --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn"
                      " --screenshot on:CModuleGetCard:" + shot("drawEntered") + " --screenshot on:cardback1:" +
                      shot("draw") + " --at +100:close"),
            0)
      << err << out;
  EXPECT_NE(out.find("route: storyAward"), std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleGetCard"), std::string::npos) << out;
  const rt::Value tower = server->getJson("/__tower?uid=2435");
  EXPECT_TRUE(tower["award"]["pending"].truthy()) << rt::JSON::stringify(tower);
  // The draw's three cards lie face down, each in its own colour over the screen's background.
  auto draw = fl::BitmapData::loadPng(shot("draw"));
  ASSERT_TRUE(draw);
  const uint32_t background = draw->getPixel(10, 300), left = draw->getPixel(170, 300),
                 middle = draw->getPixel(480, 300), right = draw->getPixel(790, 300);
  EXPECT_NE(left, background);
  EXPECT_NE(middle, background);
  EXPECT_NE(right, background);
  EXPECT_NE(left, middle);
  EXPECT_NE(middle, right);
}

TEST_F(StoryRunTest, WithoutEnergyThePurchaseIsAskedAndTheChooserStays) {
  server->control("/__story", rt::JSON::parse(R"({"uid": "2433", "energy": 0})"));
  ASSERT_EQ(run("--at +100:tap:stageonelevel9" + kThroughDrama + " --screenshot on:dramaBtn:" + shot("chooser0") +
                " --at +1000:tap:250,422 --screenshot on:cancelBtn:" + shot("asked") +
                " --at +500:tap:cancelBtn --screenshot +1000:" + shot("after") + " --at +100:close"),
            0)
      << err << out;
  auto after = fl::BitmapData::loadPng(shot("after"));
  ASSERT_TRUE(after);
  EXPECT_EQ(received("main.storyHandler.challenge"), 1);
  // The purchase asked once (its box), no battle, the chooser still up once the box is gone.
  EXPECT_EQ(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("退出模块 CModuleDifficultChoose"), std::string::npos) << out;
  EXPECT_EQ(after->getPixel(200, 520), kStoryDrama) << std::hex << after->getPixel(200, 520);
  EXPECT_EQ(server->getJson("/__story?uid=2433")["energy"].toInt(), 0);
}

TEST_F(StoryRunTest, AFingerDragScrollsTheChapterMap) {
  // The map opens at its right end; a drag to the right brings the earlier stages in.
  ASSERT_EQ(run("--at +100:press:300,300 --at +33:move:340,300 --at +33:move:400,300 --at +33:move:500,300"
                " --at +33:move:600,300 --at +33:move:700,300 --at +33:release:700,300 --screenshot +2000:" +
                shot("dragged") + " --at +100:close"),
            0)
      << err << out;
  auto chapter = fl::BitmapData::loadPng(shot("chapter")), dragged = fl::BitmapData::loadPng(shot("dragged"));
  ASSERT_TRUE(chapter && dragged);
  EXPECT_EQ(chapter->getPixel(500, 290), kStoryNode) << std::hex << chapter->getPixel(500, 290);
  EXPECT_NE(chapter->getPixel(920, 290), kStoryNode);
  // Stage 9's node has followed the finger (about 400 to the right).
  EXPECT_EQ(dragged->getPixel(920, 290), kStoryNode) << std::hex << dragged->getPixel(920, 290);
}

}  // namespace
