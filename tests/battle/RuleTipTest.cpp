// The shared rule tip: a frame asked before its library shows on arrival, it moves between views, and a
// table's disposal leaves it alive.
#include <memory>

#include "FlowFixture.h"
#include "fl/MovieClip.h"
#include "views/BattleRuleTip.h"
#include "views/BattleView.h"

// Checks the single rule tip that the battle views share, whose clip arrives some frames after the
// tip itself. Each test starts and ends with the instance reset, so neither a clip nor a parent
// leaks into the next one. The tests ask for a frame, put the tip on a view, wait for the clip and
// then read the clip's current frame.
class RuleTipTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    BattleRuleTip::resetInstance();
  }
  void TearDown() override {
    // Detached first, while the shared instance can still be reached.
    BattleRuleTip::removeTipFromParent();
    BattleRuleTip::resetInstance();
    FlowTest::TearDown();
  }
  // Frames until the tip's clip has arrived.
  void waitForClip() {
    for (int i = 0; i < 200 && !BattleRuleTip::o()->mc(); ++i) frame();
  }
};

TEST_F(RuleTipTest, AFrameAskedBeforeTheLibraryShowsOnArrival) {
  BattleRuleTip::removeTipFromParent();  // on no view: nothing
  auto tip = BattleRuleTip::getRuleTipWithFrame(21);
  EXPECT_EQ(tip, BattleRuleTip::o()) << "one shared tip";
  EXPECT_FALSE(tip->mc());
  VFlashRootNode::o()->aboveLayer()->addChild(tip);
  waitForClip();
  ASSERT_TRUE(tip->mc());
  EXPECT_EQ(tip->mc()->currentFrame(), 21);
  EXPECT_EQ(tip->mc()->totalFrames(), 51);
  // The clip is present by now, so the new frame must show at once, without another frame run.
  BattleRuleTip::getRuleTipWithFrame(28);
  EXPECT_EQ(tip->mc()->currentFrame(), 28);
  BattleRuleTip::removeTipFromParent();
  EXPECT_FALSE(tip->parent());
}

TEST_F(RuleTipTest, ATablesDisposalLeavesTheSharedTipForTheNextTable) {
  auto table = std::make_shared<BattleView>();
  VFlashRootNode::o()->aboveLayer()->addChild(table);
  // The tip becomes a child of the table, so disposing the table would reach it too unless it is
  // spared.
  table->addChild(BattleRuleTip::getRuleTipWithFrame(27));
  waitForClip();
  ASSERT_TRUE(BattleRuleTip::o()->mc());
  table->dispose();
  auto tip = BattleRuleTip::o();
  EXPECT_FALSE(tip->parent());
  auto next = std::make_shared<BattleView>();
  VFlashRootNode::o()->aboveLayer()->addChild(next);
  next->addChild(BattleRuleTip::getRuleTipWithFrame(30));
  EXPECT_EQ(tip->parent(), next.get());
  // A live pointer alone proves little, so the next lines also check that the clip still changes
  // frame and still sits in the tip.
  ASSERT_TRUE(tip->mc());
  EXPECT_EQ(tip->mc()->currentFrame(), 30);
  EXPECT_EQ(tip->mc()->parent(), tip.get()) << "the clip was not disposed with the first table";
  next->dispose();
}
