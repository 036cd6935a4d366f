// The prelude fights' end gate: a win stops at the closing frame (or the clip's end) once and plays the
// level's closing drama, "0-4-0" then waits for a tap on its click guide; a loss is the plain gate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FlowFixture.h"
#include "artlib/SwfMovieClip.h"
#include "fl/MovieClip.h"
#include "support/DramaStandIn.h"
#include "tutorial/BattleGuideNetController.h"
#include "tutorial/BeforeGuideBaseView.h"
#include "tutorial/BeforeGuideGateEndView.h"
#include "ui/VFlashRootNode.h"

namespace {

class PreludeGateTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadArt();
    bool loaded = false;
    CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    // The load reports through its callback, so frames are run until it does, 200 at most.
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
    drama = DramaStandIn::install();
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    // show() hands CDataModuleDuel::current() to the gate, so the duel's data has to be in the
    // module before that.
    CEngine::setData(CDataModuleDuel::NAME, BattleGuideNetController::getDuelData()["duel"]);
  }
  void TearDown() override {
    // The gate goes first, while the duel module and battle parameters it was shown with are still
    // there.
    if (gate) gate->removeFromParent(true);
    gate = nullptr;
    if (auto clip = beforeguide::BattleGuideBaseView::guideClip(); clip && clip->parent())
      clip->parent()->removeChild(clip);
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // The parameters are set before the gate is made, and the gate is on the root before it gets its
  // data. The callback only counts, so closing does not remove the gate and the test has to do
  // that.
  void show(const char* level, bool win) {
    BattleParams::params(rt::Value::object({{"battleType", 7}, {"level", level}}));
    gate = std::make_shared<beforeguide::GuideGateEndView>([this] { ++closed; });
    VUXRootNode::o()->addChild(gate);
    gate->refreshData(rt::Value::object({{"win", win}, {"duel", rt::Value(CDataModuleDuel::current())}}));
  }
  // True only when the shared clip is in the layer above all and stands at the click frame. The
  // clip being somewhere else, or at another frame, does not count.
  static bool clickGuideUp() {
    auto clip = beforeguide::BattleGuideBaseView::guideClip();
    return clip && clip->parent() == VFlashRootNode::o()->aboveLayer().get() &&
           clip->currentFrame() == beforeguide::GuideGateEndView::CLICK_FRAME;
  }
  std::shared_ptr<DramaStandIn> drama;
  std::shared_ptr<beforeguide::GuideGateEndView> gate;
  int closed = 0;
};

TEST_F(PreludeGateTest, AWinPlaysTheLevelsClosingDramaThenCloses) {
  // The win on "0-7-0" still enters a drama, with an id that reads as 0, while -1 marks the loss,
  // for which no drama is expected. "0-4-0" is there twice to show that its click guide belongs to
  // the win only.
  struct Case {
    const char* level;
    bool win;
    int dramaId;  // -1: none
    bool clickGuide;
  } cases[] = {
      {"0-2-0", true, 476, false}, {"0-4-0", true, 482, true}, {"0-6-0", true, 492, false},
      {"0-7-0", true, 0, false},   {"0-4-0", false, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.win ? " win" : " loss"));
    closed = 0;
    size_t before = drama->entries().size();
    show(c.level, c.win);
    ASSERT_TRUE(gate->contentMovieClip());
    // The sample clip runs past the closing frame (120): a win stops there and plays the drama.
    ASSERT_GT(gate->contentMovieClip()->totalFrames(), beforeguide::GuideGateEndView::CLOSING_FRAME);
    // This stops 10 frames short of the closing frame, and the 15 frames after it run past that
    // point, so the drama must start between the two checks.
    frames(beforeguide::GuideGateEndView::CLOSING_FRAME - 10);
    EXPECT_EQ(drama->entries().size(), before) << "not before the closing frame";
    frames(15);
    if (c.win) {
      EXPECT_EQ(gate->contentMovieClip()->currentFrame(), beforeguide::GuideGateEndView::CLOSING_FRAME);
      // A clip that only passed through the closing frame would have moved on by now.
      frames(10);  // less than the stand-in drama's time
      EXPECT_EQ(gate->contentMovieClip()->currentFrame(), beforeguide::GuideGateEndView::CLOSING_FRAME)
          << "stopped there";
      ASSERT_EQ(drama->entries().size(), before + 1) << "once";
      EXPECT_EQ(drama->entries().back()["dramaID"].toInt(), c.dramaId);
      EXPECT_EQ(closed, 0) << "not before the drama ends";
      advance(DramaStandIn::standInMs() + 50);
      EXPECT_EQ(drama->entries().size(), before + 1);
    } else {
      // A loss does not stop at the closing frame, so the clip is given its whole length to reach
      // the end.
      frames(gate->contentMovieClip()->totalFrames());
      EXPECT_EQ(drama->entries().size(), before);
    }
    EXPECT_EQ(clickGuideUp(), c.clickGuide);
    if (c.clickGuide) {
      EXPECT_EQ(closed, 0) << "the tap closes";
      fl::MouseEvent e(fl::MouseEvent::CLICK);
      // The click goes straight to the shared clip, which is what the gate listens to while it
      // waits.
      beforeguide::BattleGuideBaseView::guideClip()->dispatchEvent(e);
      EXPECT_FALSE(clickGuideUp());
    }
    // Two frames are left for the close to arrive, and the count must then be exactly 1 on each of
    // the ways through.
    frames(2);
    EXPECT_EQ(closed, 1);
    gate->removeFromParent(true);
    gate = nullptr;
  }
}

TEST_F(PreludeGateTest, AGateThatGoesWhileItsClickGuideWaitsTakesItOff) {
  show("0-4-0", true);
  // The clip stops at the closing frame, so running more frames than it has is harmless here and
  // only makes sure that frame is reached.
  frames(gate->contentMovieClip()->totalFrames() + 5);
  advance(DramaStandIn::standInMs() + 50);
  ASSERT_TRUE(clickGuideUp());
  gate->removeFromParent(true);
  gate = nullptr;
  EXPECT_FALSE(beforeguide::BattleGuideBaseView::guideClip()->parent());
  // The shared clip outlives the gate, so a listener left on it would still call the close
  // callback. The click shows there is none.
  fl::MouseEvent e(fl::MouseEvent::CLICK);
  beforeguide::BattleGuideBaseView::guideClip()->dispatchEvent(e);
  EXPECT_EQ(closed, 0);
}

}  // namespace
