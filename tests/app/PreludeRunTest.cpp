// The prologue end to end: the kestrove program run headless against the local test server over real
// sockets, checked on its screenshots and the server's records. "story-fresh" from start-up: the home's
// first visit enters the world map, which sends the player into the prologue: the introduction movie,
// its cut-scene, the map; level 1's node, its cut-scene, the fight panel, the guided battle (type 7,
// its lines tapped through and its frames followed) won, the level pushed and the map back with flag 1
// and level 2 open; level 2's guided fight the same way, its start refused below all soldiers (the
// fights are computed: each round's strength is explained by its guide after the round has played).
// "prologue-5": level 6 the same way, then the closing cut-scene, the world map with the task step, and
// chapter 1's intro and guided first battle. "story-ch1-tutorial": chapter 1's first-task step against
// the server.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class PreludeRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("prelude", "home.json"); }
  int run(const std::string& device, const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    // The guided fights are computed: a step may wait out a round's playback (its movie) and the level's end.
    return runClient("--set deviceId=" + device + " --set clock.start=10:00" + battleLength(60000, 240000) +
                     kTapLogin + " " + args);
  }
  int received(const std::string& route) const {
    int n = 0;
    const rt::Value all = server->sessionReceived();
    for (const auto& p : all.items()) n += p["route"].toString() == route;
    return n;
  }
  // The white points (the dialogue's text colour) of a rectangle, every second point.
  static int whiteIn(const fl::BitmapData& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) n += (b.getPixel(x, y) & 0xF0F0F0) == 0xF0F0F0;
    return n;
  }
  static bool grey(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
  }
};

// The sample art's colours: the movie's band and ground, the nodes' name plates (levels 1, 2 and 6), the
// completion flag, the bottom text, the panel and its fight button, the tutorial's pointing hand.
constexpr uint32_t kPreludeBand = 0xF0A020, kPreludeGround = 0x102030, kPreludePlate1 = 0xE05050, kPreludePlate2 = 0xE0A040,
                   kPreludeFlag = 0xFFD700, kPreludePanel = 0x3A2A50, kPreludeFight = 0x40B040,
                   kGuideHand = 0xE03030;
// The prelude guide clip's frames 1, 2, 3 and 5: each box's own colour and its place (x, y, width,
// height): on the top of the first card, just above the start button, the soldier slider's just under
// it (clear of the count above the slider); the click guide in the middle.
struct GuideBox {
  uint32_t colour;
  int x, y, w, h;
};
constexpr GuideBox kGuideFrame1{0xF2BD54, 41, 372, 176, 44}, kGuideFrame2{0xBDF254, 700, 410, 160, 44},
    kGuideFrame3{0x54F254, 330, 275, 300, 90}, kGuideFrame5{0x54BDF2, 341, 338, 300, 44};

// The guided fights of two computed rounds, each dialogue line dismissed by a tap on its panel. Level 1:
// its round-1 line, the first card, the leadership line, the tap on the click guide, the start line, the
// fight sent; the round played, its strength line and click guide; round 2 (the opponent first: its card
// shown for 3 s) the round line, the second card, the fight, its strength line and guide; the closing
// line at the gate. Level 6: its round-1 line, the second card with all soldiers (the start is refused
// below them; the panel shows 10/10), the fight; once its movie has played and the opponent's card,
// chosen first, is confirmed, round 2 (no line) the third card with all soldiers left (none: 0/0), the
// fight; after its movie the closing line.
const std::string kLine = " --at on:DramaDialogView2:tap:480,600";
// Each round of levels 1 and 2 played: the strength line and its click guide in the middle.
const std::string kStrength = kLine + " --at +400:tap:480,320";
// Ten presses on the soldier panel's plus button: all ten soldiers of a level-1 player, whose first round
// takes them all (the second has none left).
std::string allSoldiers() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += " --at +150:tap:plusButton";
  return s;
}
const std::string kLevelSixFight = kLine + " --at +800:tap:363,467" + allSoldiers() +
                                   " --at on:text@chooseNumLabel=10/10:tap:startFightButton"
                                   " --at on:CModuleBattleMovie:texts --at on:confirmButton:tap:confirmButton"
                                   " --at +800:tap:597,467 --at on:text@chooseNumLabel=0/0:tap:startFightButton"
                                   " --at on:CModuleBattleMovie:texts" + kLine;

TEST_F(PreludeRunTest, AFreshPlayerGoesFromTheHomeIntoThePrologueAndThroughLevelsOneAndTwo) {
  ASSERT_EQ(run("story-fresh", "--screenshot on:txtMC:" + shot("movie0") + " --screenshot +150:" + shot("movie") +
                                   // The introduction's cut-scene line, read and tapped away.
                                   " --screenshot on:DramaDialogView2:" + shot("intro0") + " --screenshot +1000:" +
                                   shot("intro") + " --at +100:tap:480,600" +
                                   " --screenshot on:g1:" + shot("map") + " --at +1500:tap:g1" + kLine +
                                   " --screenshot +2500:" + shot("panel") + " --at +100:tap:fightBtn" + kLine + " --screenshot +400:" + shot("point1") +
                                   " --at +400:tap:129,467" + kLine + " --screenshot +400:" + shot("click3") +
                                   " --at +400:tap:480,320" + kLine + " --screenshot +400:" + shot("point2") +
                                   " --at +400:tap:startFightButton" + kStrength + kLine + " --at +800:tap:363,467" +
                                   " --at +800:tap:startFightButton" + kStrength + kLine +
                                   " --at on:backToHallBtn:tap:backToHallBtn"
                                   " --screenshot +4000:" + shot("back") +
                                   // Level 2: its round line, the first card, the soldier line; the start
                                   // refused below all soldiers; all soldiers: the start line and its click
                                   // guide; the fight; round 2 the same without the introductions; the gate.
                                   " --at +100:tap:g2" + kLine + " --at +2500:tap:fightBtn" + kLine + " --at +400:tap:129,467" + kLine +
                                   " --at +400:tap:startFightButton --screenshot +400:" + shot("refused") + allSoldiers() +
                                   kLine + " --at +400:tap:480,320 --screenshot on:text@chooseNumLabel=10/10:" + shot("start2") +
                                   " --at +100:tap:startFightButton" + kStrength + kLine + " --at +800:tap:363,467" +
                                   " --at on:text@chooseNumLabel=0/0:tap:startFightButton" + kStrength + kLine +
                                   " --at on:backToHallBtn:tap:backToHallBtn"
                                   " --at +1000:close"),
            0)
      << err << out;
  auto movie = fl::BitmapData::loadPng(shot("movie")), map = fl::BitmapData::loadPng(shot("map")),
       panel = fl::BitmapData::loadPng(shot("panel")), back = fl::BitmapData::loadPng(shot("back"));
  ASSERT_TRUE(movie && map && panel && back);
  // The fight's guide: pointing at the first card, the click guide after the leadership line, pointing
  // at the start button, each frame in its own colour at its place, its words dark along its top.
  // Level 2: the soldier slider pointed at while the start is refused, the start button once all go.
  const std::pair<const char*, GuideBox> frames[] = {{"point1", kGuideFrame1}, {"click3", kGuideFrame3},
                                                     {"point2", kGuideFrame2}, {"refused", kGuideFrame5},
                                                     {"start2", kGuideFrame2}};
  for (const auto& [name, box] : frames) {
    auto pic = fl::BitmapData::loadPng(shot(name));
    ASSERT_TRUE(pic) << name;
    const int fx = box.x + box.w - 10, fy = box.y + box.h - 8;
    EXPECT_EQ(pic->getPixel(fx, fy), box.colour) << name << " " << std::hex << pic->getPixel(fx, fy);
    int ink = 0;
    for (int y = box.y + 2; y < box.y + 18; ++y)
      for (int x = box.x + 4; x < box.x + box.w - 4; ++x) {
        const uint32_t p = pic->getPixel(x, y);
        ink += ((p >> 16) & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x70;
      }
    EXPECT_GT(ink, 20) << name << ": the guide's words";
  }
  // Home, then the world map, which sends the player into the prologue.
  EXPECT_LT(out.find("进入模块 CModuleWorldMap"), out.find("进入模块 CModuleWorldPrelude")) << out;
  // The introduction movie on the GPU layer: its band and ground somewhere on the first row of its frame.
  int band = 0, ground = 0;
  for (int x = 0; x < 960; ++x) {
    band += movie->getPixel(x, 100) == kPreludeBand;
    ground += movie->getPixel(x, 100) == kPreludeGround;
  }
  EXPECT_GT(band, 0);
  EXPECT_GT(ground, 0);
  // Cut-scene 325 shows its line (white text on its panel), then the map: level 1 open in its colour,
  // the others grey; level 6's flag grey.
  EXPECT_NE(out.find("进入模块 CModuleDRAMA"), std::string::npos);
  auto intro = fl::BitmapData::loadPng(shot("intro"));
  ASSERT_TRUE(intro);
  EXPECT_GT(whiteIn(*intro, 60, 490, 900, 610), 20) << "the line's text";
  EXPECT_EQ(out.find("DramaMainUI: no line"), std::string::npos) << out;
  EXPECT_EQ(map->getPixel(180, 487), kPreludePlate1) << std::hex << map->getPixel(180, 487);
  EXPECT_EQ(map->getPixel(112, 450), kGuideHand) << "the pointing hand on level 1";
  EXPECT_TRUE(grey(map->getPixel(300, 357))) << std::hex << map->getPixel(300, 357);
  EXPECT_TRUE(grey(map->getPixel(910, 210))) << std::hex << map->getPixel(910, 210);
  // The fight panel with level 1's texts (from the table) and its button.
  EXPECT_EQ(panel->getPixel(300, 450), kPreludePanel) << std::hex << panel->getPixel(300, 450);
  EXPECT_EQ(panel->getPixel(520, 465), kPreludeFight) << std::hex << panel->getPixel(520, 465);
  // The guided battle (type 7) won, the level pushed: flag 1 shown, level 2 open.
  EXPECT_EQ(received("main.storyHandler.challengeGuide"), 2);
  EXPECT_NE(out.find("route: storyGuideNewLevel body: {\"data\":{\"levelid\":1}}"), std::string::npos) << out;
  // Level 2 won too, its start refused once without a request: two choices a fight.
  EXPECT_NE(out.find("route: storyGuideNewLevel body: {\"data\":{\"levelid\":2}}"), std::string::npos) << out;
  EXPECT_EQ(received("battle.battleHandler.chooseCardFight"), 4);
  EXPECT_EQ(back->getPixel(190, 400), kPreludeFlag) << std::hex << back->getPixel(190, 400);
  EXPECT_EQ(back->getPixel(330, 357), kPreludePlate2) << std::hex << back->getPixel(330, 357);
  EXPECT_EQ(back->getPixel(262, 320), kGuideHand) << "the pointing hand moved on to level 2";
  EXPECT_TRUE(grey(back->getPixel(450, 487))) << std::hex << back->getPixel(450, 487);
}

TEST_F(PreludeRunTest, TheLastLevelClosesThePrologueIntoTheWorldMapAndChapterOne) {
  ASSERT_EQ(run("prologue-5", "--screenshot on:g6:" + shot("map6") + " --at +1500:tap:g6" + kLine +
                              " --at +2500:tap:fightBtn" + kLevelSixFight + " --at on:backToHallBtn:tap:backToHallBtn" +
                              // Back on the map the closing cut-scene's line, read and tapped away.
                              " --screenshot on:DramaDialogView2:" + shot("closing0") + " --screenshot +1000:" +
                              shot("closing") + " --at +100:tap:480,600"
                              // The press goes where the task step's hand points: the middle of its
                              // rectangle (x 180 to 240, y 310 to 710 of the stage).
                              " --screenshot on:stageMC1:" + shot("world") + " --at +3000:tap:210,510"
                              " --at on:CModuleBattle:close"),
            0)
      << err << out;
  // Level 6 won and pushed; back on the map cut-scene 334 plays, the prologue is left for the world map.
  EXPECT_NE(out.find("route: storyGuideNewLevel body: {\"data\":{\"levelid\":6}}"), std::string::npos) << out;
  const size_t left = out.find("退出模块 CModuleWorldPrelude");
  ASSERT_NE(left, std::string::npos) << out;
  // The world map's task step: the bounty task, then the tasks.
  EXPECT_EQ(received("main.dailyHandler.publishQISHITask"), 1);
  EXPECT_EQ(received("main.dailyHandler.requireTasks"), 1);
  // Chapter 1: its intro cut-scene, then the guided first battle 1-1-1 without the chooser.
  EXPECT_LT(left, out.find("进入模块 CModuleWorldMapChapter")) << out;
  EXPECT_EQ(received("main.storyHandler.challenge"), 1);
  const rt::Value all = server->sessionReceived();
  for (const auto& p : all.items()) {
    if (p["route"].toString() != "main.storyHandler.challenge") continue;
    EXPECT_EQ(rt::JSON::stringify(p["msg"]), R"({"chapterId":1,"levelId":1,"hardType":1})");
  }
  EXPECT_EQ(out.find("进入模块 CModuleDifficultChoose"), std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleBattle\n", left), std::string::npos) << out;
  auto world = fl::BitmapData::loadPng(shot("world")), closing = fl::BitmapData::loadPng(shot("closing"));
  ASSERT_TRUE(world && closing);
  EXPECT_GT(whiteIn(*closing, 60, 490, 900, 610), 20) << "the closing line's text";
  // The world map shows chapter 1's marker in its colour where the hand's rectangle lies.
  EXPECT_EQ(world->getPixel(200, 525), 0xE05040u) << std::hex << world->getPixel(200, 525);
}

// Chapter 1 at stage 3 with the card pointer done: the second step shows a task button with its tip,
// clear of the stages; the tap on the button hands out the first task, then fetches the tasks.
TEST_F(PreludeRunTest, TheFirstTaskStepOfChapterOneAsksTheServerInTurn) {
  ASSERT_EQ(run("story-ch1-tutorial", "--at on:MainSceneStarling:enter:CModuleWorldMap --at on:stageMC1:tap:stageMC1"
                                      " --screenshot on:taskBtn:" +
                                      shot("chapter") + " --at on:taskBtn:tap:taskBtn --at +3000:close"),
            0)
      << err << out;
  auto chapter = fl::BitmapData::loadPng(shot("chapter"));
  ASSERT_TRUE(chapter);
  // The button where the player sees it, under its tip (the sample art's colours).
  constexpr uint32_t kTaskButton = 0xC040C0, kTaskTip = 0xFF60FF;
  EXPECT_EQ(chapter->getPixel(470, 575), kTaskButton) << std::hex << chapter->getPixel(470, 575);
  EXPECT_EQ(chapter->getPixel(340, 500), kTaskTip) << std::hex << chapter->getPixel(340, 500);
  // The open stage 1-3 and stage 1-2 show whole in their node colour: nothing lies over them.
  constexpr uint32_t kStageNode = 0x50A050;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{48, 448}, {112, 448}, {48, 512}, {112, 512}, {80, 500},
                                                            {118, 273}, {182, 273}, {118, 337}, {182, 337}})
    EXPECT_EQ(chapter->getPixel(x, y) & 0xFFFFFF, kStageNode) << x << "," << y << std::hex << " " << chapter->getPixel(x, y);
  std::vector<std::string> routes;
  const rt::Value all = server->sessionReceived();
  for (const auto& p : all.items()) {
    const std::string r = p["route"].toString();
    if (r == "main.dailyHandler.publishFirstTask" || r == "main.dailyHandler.requireTasks") routes.push_back(r);
  }
  // The home's check-in (done for the day) fetches the tasks once before the map opens; from the tap on:
  // the first task handed out, then the tasks fetched.
  const auto tap = std::find(routes.begin(), routes.end(), "main.dailyHandler.publishFirstTask");
  EXPECT_TRUE(std::all_of(routes.begin(), tap, [](const std::string& r) { return r == "main.dailyHandler.requireTasks"; }));
  EXPECT_LE(tap - routes.begin(), 1);
  EXPECT_EQ(std::vector<std::string>(tap, routes.end()),
            (std::vector<std::string>{"main.dailyHandler.publishFirstTask", "main.dailyHandler.requireTasks"}));
}

}  // namespace
