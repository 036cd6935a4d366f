// The end gate over the sample art: frame events, the life tip's placement, the stamp, the lives in the
// gate font, the grey loser panel and the hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/SwfMovieClip.h"
#include "gpu/TextField.h"
#include "model/Duel.h"
#include "model/Player.h"
#include "views/SBattleGateEndSprite.h"

namespace {

// Plays the end gate on the real display root, stepping its clip by frames and reading back what
// it built. show() stores a duel record in the duel module, creates the gate, adds it to the root
// and refreshes it with the result; the tests then run frames until the part they check exists.
// The gate pointer and the count of hand-overs are shared by the helper and the tests. A test that
// shows several gates removes each one before the next.
class EndGateTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // here before art is loaded on top of a broken state.
    if (HasFatalFailure()) return;
    loadArt();
    CEngine::enterDataModule(CDataModuleDuel::NAME);
  }
  void TearDown() override {
    // The gate leaves the display tree before its duel module is exited and the base fixture is
    // torn down, the reverse of the set-up order.
    if (gate) gate->removeFromParent(true);
    gate = nullptr;
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    FlowTest::TearDown();
  }
  // A gate over a duel with those lives and marks, on the GPU root.
  void show(bool win, int myLife, int theirLife, const rt::Value& reward = nullptr,
            const char* extra = "{}") {
    rt::Value duel = duelRecord(myLife, theirLife);
    rt::Value marks = rt::JSON::parse(extra);
    // myEscape and oppoEscape become the escape key of player1 and player2; other marks, such as
    // firstPlayer, go on the duel itself.
    for (const auto& [k, v] : marks.entries()) {
      if (k == "myEscape")
        duel["player1"].set("escape", v);
      else if (k == "oppoEscape")
        duel["player2"].set("escape", v);
      else
        duel.set(k, v);
    }
    // The record must be in place before the parameters are built, because they take the module's
    // current duel.
    CEngine::setData(CDataModuleDuel::NAME, duel);
    gate = std::make_shared<SBattleGateEndSprite>([this] { ++closed; });
    VUXRootNode::o()->addChild(gate);
    rt::Value params = rt::Value::object({{"win", win}, {"duel", rt::Value(CDataModuleDuel::current())}});
    // Only an undefined reward leaves the key out.
    if (!reward.isUndefined()) params.set("reward", reward);
    gate->refreshData(params);
  }
  std::shared_ptr<SBattleGateEndSprite> gate;
  int closed = 0;
};

TEST_F(EndGateTest, FrameEventsComeOnceInOrderAndTheGateHandsOverOnTheTurnAfterItsLastFrame) {
  show(true, 80, 0, rt::Value::object({{"passed", true}}));
  EXPECT_EQ(events, (std::vector<std::string>{"KBattleHideFlashLayer"}));
  // Frames are counted from the refresh: the second event is out by frame 13, the life tip exists
  // by frame 38 and the stamp by frame 66. The other tests choose their frame counts to fit these.
  frames(11);
  EXPECT_EQ(events.size(), 1u);
  frames(2);
  EXPECT_EQ(events.back(), "KBattleHideStarlingLayer");
  EXPECT_FALSE(gate->lifeTip());
  frames(25);
  ASSERT_TRUE(gate->lifeTip());
  EXPECT_FALSE(gate->lifeTip()->visible()) << "lives differ";
  EXPECT_FALSE(gate->stamp());
  frames(28);
  ASSERT_TRUE(gate->stamp());
  EXPECT_DOUBLE_EQ(gate->stamp()->x(), 376.6);
  EXPECT_EQ(closed, 0);
  // The clip's frames after the stamp's (66 frames have run), then its end.
  const int rest = gate->contentMovieClip()->totalFrames() - 66;
  // Stops two frames short of the end to show that the gate has not handed over yet; the 7 frames
  // after that cross the end.
  if (rest > 2) frames(rest - 2);
  EXPECT_EQ(closed, 0);
  frames(7);
  EXPECT_EQ(closed, 1);
  // Running on past the end must not call the hand-over again.
  frames(40);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "KBattleHideStarlingLayer"), 1);
}

TEST_F(EndGateTest, TheStampShowsOnlyOnAWinWhoseRewardHasItsOwnPassed) {
  struct Case {
    bool win;
    const char* reward;
    bool stamp;
  } cases[] = {{true, R"({"passed": true})", true},
               {true, R"({"passed": 0})", true},
               {true, R"({"coin": 5})", false},
               {true, "null", false},
               {false, R"({"passed": true})", false}};
  // The presence of the passed key decides, not its value: 0 still gets a stamp, while a reward
  // without the key, a null reward or a loss gets none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reward);
    show(c.win, 10, 10, rt::JSON::parse(c.reward));
    frames(70);
    EXPECT_EQ(bool(gate->stamp()), c.stamp);
    // show() replaces the pointer, but the root would still hold the old gate and go on playing
    // it.
    gate->removeFromParent(true);
  }
}

TEST_F(EndGateTest, TheLifeTipTakesTheFirstMatchingRule) {
  struct Case {
    int mine, theirs;
    const char* marks;
    bool shown;
    double x;
    bool firstTip;
  } cases[] = {
      {10, 20, R"({"myEscape": true, "oppoEscape": true})", true, 82.45, false},
      {10, 20, R"({"oppoEscape": 1})", true, 721.95, false},
      {10, 20, R"({})", false, 0, false},
      {10, 10, R"({"firstPlayer": "player1"})", true, 82.45, true},
      {10, 10, R"({"firstPlayer": "player2"})", true, 721.95, true},
  };
  // My escape is tested before the opponent's, so the row with both marks puts the tip on my side,
  // at 82.45. Without an escape, equal lives show the first-player tip on the side of whoever went
  // first, and different lives hide it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marks);
    // Equal lives are passed as a loss here, so the tip has to come from the lives and marks and
    // not from the win flag.
    show(c.mine > c.theirs, c.mine, c.theirs, nullptr, c.marks);
    frames(40);
    auto tip = gate->lifeTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->visible(), c.shown);
    if (c.shown) {
      EXPECT_DOUBLE_EQ(tip->x(), c.x);
      auto spr = tip->getSprite("lifeTipSpr");
      ASSERT_TRUE(spr);
      // Both tips are always in the sprite; exactly one of them is visible.
      EXPECT_EQ(std::dynamic_pointer_cast<gpu::DisplayObject>(spr->entry("firstTip"))->visible(), c.firstTip);
      EXPECT_EQ(std::dynamic_pointer_cast<gpu::DisplayObject>(spr->entry("escapeTip"))->visible(),
                !c.firstTip);
    }
    EXPECT_DOUBLE_EQ(tip->y(), 363.9);
    gate->removeFromParent(true);
  }
}

TEST_F(EndGateTest, LivesUseTheGateFontAndTheLosersPanelIsGrey) {
  for (bool win : {true, false}) {
    show(win, 42, 7);
    auto clip = gate->contentMovieClip();
    ASSERT_TRUE(clip);
    auto life = clip->getSprite("myBigLife")->getTextField("numText");
    EXPECT_EQ(life->text(), "42");
    EXPECT_EQ(life->fontName(), "gateEndFont");
    EXPECT_EQ(life->fontSize(), 120);
    EXPECT_EQ(life->color(), 0xFFFFFFu);
    EXPECT_EQ(clip->getSprite("oppoBigLife")->getTextField("numText")->text(), "7");
    // A filter is what makes a panel grey, so it must be on the opponent's panel after a win and
    // on mine after a loss, never on both.
    EXPECT_EQ(bool(clip->getSprite("oppoPanel")->filter()), win);
    EXPECT_EQ(bool(clip->getSprite("myPanel")->filter()), !win);
    EXPECT_EQ(clip->getSprite("myPanel")->getTextField("nameText")->text(), "me");
    gate->removeFromParent(true);
  }
}

TEST_F(EndGateTest, PanelValuesFromTheServerAreCheckedAndKeptToTheFramesTheClipsHave) {
  struct Case {
    const char* player;  // keys merged into player1
    int battleType;
    bool vipShown;
    int vipFrame;
    bool headLoaded;
    const char* title;
    const char* score;
  } cases[] = {
      {R"({"viplevel": 2, "headpic": "head/h1.png", "titleid": 1})", 1, true, 1, true, "百夫长", "7"},
      {R"({"viplevel": "3", "headpic": "../h1.png", "titleid": "2"})", 1, true, 2, false, "将军", "7"},
      {R"({"viplevel": 9, "headpic": "/etc/passwd", "titleid": "x"})", 1, true, 0, false, "新兵", "7"},
      {R"({"viplevel": 0, "score": 321, "headpic": "head/h1.png"})", 3, false, 0, true, "新兵", "321"},
      {R"({"ladderBadge": 99, "headpic": "a\\b.png"})", 3, false, 0, false, "新兵", "0"},
  };
  // The VIP frame is the level less one: 2 gives frame 1 and "3" gives frame 2. Level 9 has no
  // frame and falls back to 0, and level 0 hides the clip. An unknown or missing title id shows
  // the default title, and a missing ladder score shows 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player);
    BattleParams::params(rt::Value::object({{"battleType", c.battleType}}));
    rt::Value duel = duelRecord();
    duel.set("battleType", c.battleType);  // the duel writes its type into the parameters
    rt::Value keys = rt::JSON::parse(c.player);
    for (const auto& [k, v] : keys.entries()) duel["player1"].set(k, v);
    CEngine::setData(CDataModuleDuel::NAME, duel);
    gate = std::make_shared<SBattleGateEndSprite>();
    VUXRootNode::o()->addChild(gate);
    // No duel is passed in the parameters this time, so the panel is filled from the record just
    // set in the module.
    gate->refreshData(rt::Value::object({{"win", true}}));
    auto panel = gate->contentMovieClip()->getSprite("myPanel");
    auto vip = panel->getMovie("vipMC");
    EXPECT_EQ(vip->visible(), c.vipShown);
    if (c.vipShown) {
      EXPECT_EQ(vip->currentFrame(), c.vipFrame);
    }
    // The holder gets a child only when the picture name is accepted; names with "..", a leading
    // slash or a backslash leave it empty.
    EXPECT_EQ(panel->getSprite("headpic_position")->numChildren() > 0, c.headLoaded);
    EXPECT_EQ(panel->getTextField("titleText")->text(), c.title);
    EXPECT_EQ(panel->getTextField("scoreText")->text(), c.score);
    // Type 3 shows the score with its tip; type 1 shows the level tip in its place.
    bool ladder = c.battleType == 3;
    EXPECT_EQ(std::dynamic_pointer_cast<gpu::DisplayObject>(panel->entry("scoreTip"))->visible(), ladder);
    EXPECT_EQ(std::dynamic_pointer_cast<gpu::DisplayObject>(panel->entry("levelTip"))->visible(), !ladder);
    gate->removeFromParent(true);
  }
  // The battle parameters are shared beyond this test, so they are cleared to keep the last battle
  // type out of the next one.
  BattleParams::params(nullptr);
  EXPECT_NE(allLines().find("../h1.png is not a content name"), std::string::npos);
}

}  // namespace
