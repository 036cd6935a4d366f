// The first tutorial battle's end gate: its titles, its closing tip (once, at the clip's stop on the tip's
// frame, or at the end of a clip shorter than that) and its closing only on the tip's tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "gpu/TextField.h"
#include "tutorial/BattleGuideGateEndView.h"
#include "tutorial/BattleGuideNetController.h"
#include "tutorial/BattleGuideView.h"
#include "ui/VFlashRootNode.h"

namespace {

class TutorialGateTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadArt();
    bool loaded = false;
    CClass::loadSwf({"guide.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
    rt::Settings::o().set("platform", "Android");  // analytics is served on Android only (art is loaded)
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    CEngine::setData(CDataModuleDuel::NAME, BattleGuideNetController::getDuelData()["duel"]);
  }
  void TearDown() override {
    if (gate) gate->removeFromParent(true);
    gate = nullptr;
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    FlowTest::TearDown();
  }
  void show(bool win) {
    gate = std::make_shared<BattleGuideGateEndView>([this] { ++closed; });
    VUXRootNode::o()->addChild(gate);
    gate->refreshData(rt::Value::object({{"win", win}, {"duel", rt::Value(CDataModuleDuel::current())}}));
  }
  size_t tips() const {
    auto a = analytics();
    return size_t(std::count(a.begin(), a.end(), R"(event ["EVENT_BATTLE_GUIDE_1_10"])"));
  }
  static std::shared_ptr<fl::MovieClip> tip() { return BattleGuideView::guideClip(); }
  static bool tipUp() {
    auto clip = tip();
    return clip && clip->parent() == VFlashRootNode::o()->aboveLayer().get() && clip->currentFrame() == 8;
  }
  std::string title(const char* panel) const {
    auto sprite = gate->contentMovieClip()->getSprite(panel);
    auto field = sprite ? sprite->getTextField("titleText") : nullptr;
    return field ? field->text() : "(none)";
  }
  std::shared_ptr<BattleGuideGateEndView> gate;
  int closed = 0;
};

TEST_F(TutorialGateTest, TheClipStopsAtTheTipsFrameShowsTheTipOnceAndOnlyTheTapCloses) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "win" : "loss");
    std::filesystem::remove(dir / "analytics.jsonl");
    closed = 0;
    show(win);
    ASSERT_TRUE(gate->contentMovieClip());
    // The sample clip runs past the tip's frame (frame 90), so the stop there is what shows the tip.
    ASSERT_GT(gate->contentMovieClip()->totalFrames(), 91);
    EXPECT_EQ(title("myPanel"), "王国之壁");
    EXPECT_EQ(title("oppoPanel"), "大嘴");
    frames(80);
    EXPECT_FALSE(tipUp());
    EXPECT_EQ(tips(), 0u);
    frames(15);
    EXPECT_TRUE(tipUp());
    EXPECT_TRUE(tip()->mouseEnabled());
    EXPECT_EQ(gate->contentMovieClip()->currentFrame(), 90);
    frames(60);
    EXPECT_EQ(gate->contentMovieClip()->currentFrame(), 90) << "the clip stays stopped at the tip's frame";
    gate->_onPlayEnd();  // a later end shows nothing more
    EXPECT_EQ(tips(), 1u);
    EXPECT_EQ(closed, 0) << "the gate waits for the tip's tap";
    fl::MouseEvent click(fl::MouseEvent::CLICK);
    tip()->dispatchEvent(click);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(tip()->parent());
    fl::MouseEvent again(fl::MouseEvent::CLICK);
    tip()->dispatchEvent(again);
    EXPECT_EQ(closed, 1);
    gate->removeFromParent(true);
  }
}

TEST_F(TutorialGateTest, AClipThatEndsBeforeTheTipsFrameShowsTheTipOnceAtItsEnd) {
  show(true);
  frames(10);
  ASSERT_FALSE(tipUp());
  gate->_onPlayEnd();  // the end of a clip shorter than the tip's frame
  EXPECT_TRUE(tipUp());
  frames(100);
  EXPECT_EQ(tips(), 1u);
  EXPECT_EQ(closed, 0);
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  tip()->dispatchEvent(click);
  EXPECT_EQ(closed, 1);
}

TEST_F(TutorialGateTest, ATipStillUpWhenTheGateGoesLeavesWithItAndTakesNoTap) {
  show(true);
  frames(gate->contentMovieClip()->totalFrames() + 2);
  ASSERT_TRUE(tipUp());
  gate->removeFromParent(true);
  EXPECT_FALSE(tip()->parent());
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  tip()->dispatchEvent(click);
  EXPECT_EQ(closed, 0);
}

}  // namespace
