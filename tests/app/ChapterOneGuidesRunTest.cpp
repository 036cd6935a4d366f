// The guides a player meets in chapter 1 after stage 1-6, each played by the guide-following player
// (--follow) from where it begins, as the road's seeded players stand just before it
// (testserver/story_service.py: "road-1-7", "road-1-8", "road-1-10", "road-level-10"): the player logs in,
// comes home and goes where the road goes next (the globe's story button, chapter 1), and the follower
// taps wherever a guide points, read from the display tree. Each case ends at the screen the guide leads
// into; the server's record then holds the guide's steps, and the log the taps in their order.
//   - stage 1-7: the eight-card tip over the deck button (the node's first touch) into the deck overview
//     and out by its close, then the stage's guided battle (its tip in round 1) to its win, and the free
//     hall's clip on the chapter map into the free hall;
//   - home's fight button, marked by its label once free battles are open, into the battle hall;
//   - the tower's tip on the chapter map once 1-9 is won, then the hand at the tower button into the tower;
//   - at level 10 home's fragment pointer, the fragment button and the chooser's fragments into the
//     fragment screen, whose cells' lock and VIP marks leave the names, counts and head pictures clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"
#include "support/ScreenCheck.h"

namespace {

// Home's "NEW" label on a button (the sample art's colour).
constexpr uint32_t kHomeLabel = 0x202020;
// From home to chapter 1's map, as a player goes: the globe's story button, then chapter 1's marker.
// Home takes presses once its scene is up (the deck count check it opens then).
const std::string kToChapterOne = " --at on:CModuleCardCountsCheck:tap:400,150 --at on:stageMC1:tap:stageMC1";

struct GuideCase {
  const char* name;  // the case, for the failures' trace
  const char* device;
  const char* uid;
  std::string steps;  // the run's own steps beside the follower
  const char* until;  // the follower's end: the screen the guide leads into
  std::map<std::string, int> guides;  // each guide at least at that step on the server afterwards
  std::vector<std::string> marks;  // log lines, in this order
};

class ChapterOneGuidesRunTest : public ClientRunTest {
 protected:
  void SetUp() override {
    // The duels' seeds fixed: the stages the cases play are won in every run (a lost one is played again
    // after the stage before it, which the cases that count the stages played do not expect).
    startServer("chapter1guides", "home.json", {"--battle-seed", "1"});
    // The content update a device asks for at its start, as on the new player's road.
    server->resources(
        rt::Value::object({{"folder", std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/../remote"},
                           {"flags", rt::JSON::parse(R"({"media/alljson.zip": {"update": 1}})")},
                           {"version", "2"}}));
  }

  void play(const GuideCase& c) {
    SCOPED_TRACE(c.name);
    // The seed stands before the guide: none of its steps is stored yet.
    const rt::Value before = player(c.uid);
    ASSERT_TRUE(before.isObject()) << c.uid;
    for (const auto& [guide, step] : c.guides)
      EXPECT_LT(before["guides"][guide].toInt(), step) << guide << " seeded past its step";
    const int code =
        runFreshDevice(c.device, "--set follow.until=" + std::string(c.until) + " --follow" + c.steps, 600000);
    EXPECT_EQ(out.find("follow: stall: "), std::string::npos) << out.substr(out.size() > 8000 ? out.size() - 8000 : 0);
    ASSERT_EQ(code, 0) << err << out.substr(out.size() > 8000 ? out.size() - 8000 : 0);
    EXPECT_NE(out.find(std::string("follow: reached ") + c.until), std::string::npos);
    size_t at = 0;
    for (const auto& mark : c.marks) {
      const size_t found = out.find(mark, at);
      EXPECT_NE(found, std::string::npos) << "no \"" << mark << "\" after the marks before it";
      if (found != std::string::npos) at = found + mark.size();
    }
    const rt::Value after = player(c.uid);
    for (const auto& [guide, step] : c.guides)
      EXPECT_GE(after["guides"][guide].toInt(), step) << guide << ": " << rt::JSON::stringify(after["guides"]);
    EXPECT_EQ(out.find("引导提交失败"), std::string::npos) << "a guide step the server refused";
  }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
};

TEST_F(ChapterOneGuidesRunTest, StageSevensEightCardAndBattleGuidesLeadIntoTheFreeHall) {
  // The guide's tip ("tip" of the guide picture) over the chapter map.
  ASSERT_NO_FATAL_FAILURE(play({"stage7", "road-1-7", "2734",
                                kToChapterOne + " --screenshot on:tip:" + shot("eight"),
                                "CModuleHallFree",
                                {{"guide_eight_unlocked", 2}, {"battle1-7-1", 1}, {"guide_free_fight", 1}},
                                {"follow: the newest stage 1-7", "follow: the guide picture guide5",
                                 "进入模块 CModuleCardGroup", "follow: the deck overview a guide opened, its close",
                                 "进入模块 CModuleBattleReady", "follow: go on backToHallBtn",
                                 "follow: the guide picture guide5", "进入模块 CModuleHallFree"}}));
  // The only stage played is 1-7: no press went to the chapter map under the deck overview or under a
  // screen loading over the map (the battle's, the free hall's).
  const std::string stageTap = "follow: the newest stage ";
  for (size_t at = out.find(stageTap); at != std::string::npos; at = out.find(stageTap, at + 1))
    EXPECT_EQ(out.substr(at + stageTap.size(), 4), "1-7 ") << out.substr(at, 60);
  // Stage 1-7 is won and 1-8 open; the deck overview took no stage's press while it was up.
  const rt::Value progress = player("2734")["story"]["progress"];
  ASSERT_TRUE(progress.isArray() && progress.size() == 8) << rt::JSON::stringify(progress);
  EXPECT_GE(progress[6]["passHardType"].toInt(), 1);
  const size_t overview = out.find("进入模块 CModuleCardGroup"), closed = out.find("its close close_btn");
  ASSERT_NE(closed, std::string::npos);
  EXPECT_EQ(out.substr(overview, closed - overview).find("follow: the newest stage"), std::string::npos)
      << out.substr(overview, closed - overview);
}

TEST_F(ChapterOneGuidesRunTest, HomesLabelledFightButtonLeadsIntoTheBattleHall) {
  // The fight button at its place on the globe as home opens (the button has no name of its own).
  ASSERT_NO_FATAL_FAILURE(play({"fight", "road-1-8", "2735",
                                " --screenshot on:labelmc:" + shot("home") + " --at on:CModuleCardCountsCheck:tap:287,397",
                                "CModuleHall", {{"guide_home_fight_btn", 1}}, {"进入模块 CModuleHall"}}));
  // The label marked the fight button on home.
  auto home = fl::BitmapData::loadPng(shot("home"));
  ASSERT_TRUE(home);
  EXPECT_GT(count(*home, kHomeLabel, 190, 300, 400, 480), 400);
}

TEST_F(ChapterOneGuidesRunTest, TheTowersTipAndHandLeadIntoTheTower) {
  // The tip ("pic" of the tower's guide picture) over the chapter map.
  ASSERT_NO_FATAL_FAILURE(play({"tower", "road-1-10", "2736", kToChapterOne + " --screenshot on:pic:" + shot("towerTip"),
                                "playBtn", {{"guide_tower", 2}},
                                {"follow: the guide picture towerGuide", "follow: the hand's target",
                                 "进入模块 CModuleTower"}}));
}

TEST_F(ChapterOneGuidesRunTest, AtLevelTenTheFragmentPointerAndButtonLeadIntoTheFragments) {
  ASSERT_NO_FATAL_FAILURE(play({"fragment", "road-level-10", "2737",
                                // The follower presses the fragment button home's guide points at once
                                // the globe has turned to it (a press while it turns does not reach it),
                                // then in the chooser that opens its fragments button (not its close)
                                // into the fragments.
                                // The fragment screen is shot once its cells show their head pictures.
                                " --set follow.shots='" + (dir / "follow").string() + "'" +
                                    " --screenshot on:tip:" + shot("pointer") +
                                    " --screenshot on:decomposeBtn:" + shot("chooser") +
                                    " --screenshot on:loaded@avatarPos:" + shot("fragments"),
                                "loaded@avatarPos", {{"guide_fragment", 1}, {"guide_home_frag_btn", 1}},
                                {"follow: home's guide: the fragment button",
                                 "follow: the fragment chooser's fragments fragmentBtn", "进入模块 CModuleFragment"}}));
  // The follower's shot of home's entry waits for home's "ready for presses": the menu's four buttons
  // (the sample art's colours) stand in their places, none caught flying in.
  std::string entry;
  for (const auto& file : std::filesystem::directory_iterator(dir / "follow")) {
    const std::string name = file.path().filename().string();
    if (name.find("+CModuleMainSceneStarling+") != std::string::npos && name.find(".screen.") == std::string::npos &&
        name.size() > 4 && name.substr(name.size() - 4) == ".png")
      entry = file.path().string();
  }
  ASSERT_FALSE(entry.empty()) << "no shot of home's entry";
  auto home = fl::BitmapData::loadPng(entry);
  ASSERT_TRUE(home);
  const struct {
    uint32_t colour;
    int x, y;
  } menu[] = {{0xff8080, 512, 542}, {0x80ff80, 620, 542}, {0x80a0ff, 728, 542}, {0xc0c0c0, 856, 454}};
  for (const auto& button : menu)
    EXPECT_GT(count(*home, button.colour, button.x + 5, button.y + 5, button.x + 73, button.y + 73), 3500)
        << std::hex << button.colour << " in " << entry;
  // Nothing closed the chooser before the fragments were entered.
  const size_t entered = out.find("进入模块 CModuleFragment");
  ASSERT_NE(entered, std::string::npos);
  EXPECT_EQ(out.substr(0, entered).find("follow: the fragment chooser's close"), std::string::npos);
  EXPECT_EQ(out.substr(0, entered).find("the feature a home guide led into, its close"), std::string::npos)
      << out.substr(entered > 4000 ? entered - 4000 : 0, 4000);

  // Each cell's lock and VIP mark, where shown, lie clear of the cell's texts (its name, its count) and
  // of its pictures other than the backdrop under the whole cell (the name plate, the rarity badge, the
  // head picture with its number): a mark drawn over them hides what they say.
  const auto frame = loadScreenFrame(shot("fragments"));
  ASSERT_TRUE(frame);
  const auto meets = [](const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const auto holds = [](const ScreenRect& outer, const ScreenRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
  };
  std::map<std::string, int> marks;
  for (const ScreenBox& mark : frame->boxes) {
    size_t at = std::string::npos;
    std::string kind;
    for (const char* name : {"/locked/", "/viplogo/"})
      if (const size_t found = mark.path.find(name); found != std::string::npos) at = found, kind = name;
    if (at == std::string::npos) continue;
    ++marks[kind];
    // The cell: the path up to the mark's cell (the mark lies in the cell or in its art's clip).
    std::string cell = mark.path.substr(0, at);
    if (kind == "/viplogo/") cell = cell.substr(0, cell.rfind('/'));
    for (const ScreenText& t : frame->texts) {
      if (t.path.rfind(cell + "/", 0) == 0) {
        EXPECT_FALSE(meets(mark.rect, t.textRect)) << mark.path << " over \"" << t.text << "\" " << t.path;
      }
    }
    for (const ScreenBox& b : frame->boxes) {
      if (b.path.rfind(cell + "/", 0) == 0 && b.path != mark.path && !holds(b.rect, mark.rect)) {
        EXPECT_FALSE(meets(mark.rect, b.rect)) << mark.path << " over " << b.path;
      }
    }
  }
  // The sample player's fragments hold a locked five-star cell and a VIP card.
  EXPECT_GE(marks["/locked/"], 1);
  EXPECT_GE(marks["/viplogo/"], 1);
}

}  // namespace
