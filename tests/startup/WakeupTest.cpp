// The wake-up scene in-process on the manual loop, with the GPU engine and a bundle holding only the
// scene's files (the flame, the opening sound and, unless a test leaves it out, the dialogue library).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Loader.h"
#include "gpu/Touch.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "rt/Sound.h"
#include "startup/CModuleWakeup.h"
#include "support/BridgesFixture.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RegisteredModules.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDirector.h"

namespace {

namespace fs = std::filesystem;

// Drives the module through a hand-stepped clock: each test enters it, runs frames until the view
// accepts an advance, then lets time pass or sends a touch and checks the dialogue frame, the step
// and which modules are entered. The helpers look module and view up again at each call and give
// null or zero once they are gone, so a test that checks the view after the module is left keeps
// its own shared pointer.
class WakeupTest : public BridgesTest {
 protected:
  void SetUp() override {
    BridgesTest::SetUp();
    forget();
    bundle = dir / "bundle";
    for (const char* file : {"asset/media/particle/ghostfire.pex", "asset/media/particle/ghostfire.png",
                             "asset/media/sfx_op.mp3", "asset/swf/gameopening.swf"})
      copy(file);
    rt::Settings::o().set("bundle", bundle.string());
    rt::Settings::o().set("server.resourceBase", "app:/nothing/");
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // The opening that follows is recorded: this scene's tests end where it begins.
    RegisteredModules::record("CModuleFirstGuide");
    starling = makeGpuEngine();
    frame();
  }
  void TearDown() override {
    forget();
    starling.reset();
    BridgesTest::TearDown();
  }
  // Runs before and after each test. The missing-dialogue case depends on it: a library still
  // loaded from an earlier test would make up for the deleted file.
  static void forget() { forgetLoadedLibraries(); }
  void copy(const std::string& file) {
    fs::create_directories((bundle / file).parent_path());
    fs::copy_file(LibraryBundle::builtBundle() / file, bundle / file, fs::copy_options::overwrite_existing);
  }
  // One period at 30 frames per second plus half a millisecond, about 33.83 ms, so rounding can't
  // leave a step just short of a frame.
  void frame() { advance(1000.0 / 30 + 0.5); }
  // Runs frames until done() (or a limit).
  template <class F>
  void runUntil(F done, int frames = 300) {
    // Stops quietly at the limit, so callers must check the result themselves. The default of 300
    // frames is about 10 seconds of loop time, far more than one part and its three-second wait.
    for (int i = 0; i < frames && !done(); ++i) frame();
  }
  // Runs frames until the scene waits for an advance (or a limit).
  void runUntilClickable() {
    // An ended touch clears clickable at once, so calling this straight after a touch waits for
    // the next stop and doesn't return at the current one.
    runUntil([] { return view() && view()->clickable(); });
  }
  // Time passes without touches, frame by frame.
  void wait(double ms) {
    // Rounds up to whole frames: 2900 ms takes 86 frames, which is about 2910 ms.
    for (double t = 0; t < ms; t += 1000.0 / 30 + 0.5) frame();
  }
  void touch(const std::string& phase) {
    gpu::Touch t;
    t.phase = phase, t.globalX = 480, t.globalY = 320;
    // The event is dispatched on the stage itself with the stage as target, so no hit testing
    // takes part, and the listeners have run by the time this returns.
    t.target = starling->stage()->self();
    gpu::TouchEvent e({t});
    starling->stage()->dispatchEvent(e);
  }
  static std::shared_ptr<CModuleBase> moduleNamed(const std::string& name) {
    return std::dynamic_pointer_cast<CModuleBase>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  static std::shared_ptr<CModuleWakeup> module() {
    return std::dynamic_pointer_cast<CModuleWakeup>(moduleNamed("CModuleWakeup"));
  }
  static std::shared_ptr<WakeupView> view() { return module() ? module()->view() : nullptr; }
  static bool entered(const std::string& name) { return moduleNamed(name) && moduleNamed(name)->isEnter(); }
  // Movie clip frames count from 1, so the 0 given without a view or dialogue can't match a real
  // stop.
  static int shownFrame() { return view() && view()->dialogMC() ? view()->dialogMC()->currentFrame() : 0; }
  static bool dialogueShown() {
    return view() && view()->dialogMC() &&
           view()->dialogMC()->parent() == VFlashRootNode::o()->aboveLayer().get();
  }

  fs::path bundle;
  std::shared_ptr<gpu::Starling> starling;
};

TEST_F(WakeupTest, WithoutTouchesTheFourPartsAdvanceEveryThreeSecondsThenTheFirstGuideStarts) {
  CEngine::enterModule("CModuleWakeup");
  EXPECT_TRUE(entered("CModuleBlankLoading"));
  runUntilClickable();
  ASSERT_TRUE(view());
  EXPECT_FALSE(entered("CModuleBlankLoading"));
  ASSERT_TRUE(view()->particle());
  EXPECT_DOUBLE_EQ(view()->particle()->scaleX(), 2);
  EXPECT_EQ(rt::playingChannelCount(), 1u);  // the opening sound
  EXPECT_TRUE(dialogueShown());
  // Keeps the view alive past the end of the module, when view() no longer leads to it.
  const std::shared_ptr<WakeupView> scene = view();
  const struct {
    int frame;
    unsigned step;
  } stops[] = {{43, 0}, {76, 1}, {107, 2}, {108, 3}};
  for (const auto& s : stops) {
    SCOPED_TRACE(s.frame);
    // Asking for the step as well as clickable ties the wait to this stop and not to the one
    // before.
    runUntil([&] { return scene->clickable() && scene->clickStep() == s.step; });
    EXPECT_EQ(scene->dialogMC()->currentFrame(), s.frame);
    // Brackets the three-second timer: nothing may move for about 2.9 s, then the advance must
    // come within six more frames, by about 3.11 s.
    wait(2900);
    EXPECT_TRUE(scene->clickable());  // still waiting
    EXPECT_EQ(scene->dialogMC()->currentFrame(), s.frame);
    const auto advanced = [&] {
      // The advance from 108 ends the module and has no further stop to move to, so leaving the
      // module counts as well.
      return scene->dialogMC()->currentFrame() != s.frame || !entered("CModuleWakeup");
    };
    runUntil(advanced, 6);
    EXPECT_TRUE(advanced());
  }
  EXPECT_TRUE(entered("CModuleFirstGuide"));
  EXPECT_FALSE(entered("CModuleWakeup"));
  EXPECT_FALSE(scene->dialogMC()->parent());
  EXPECT_FALSE(scene->particle());  // the popped scene disposed the view
  wait(1000);
  EXPECT_EQ(rt::playingChannelCount(), 1u);  // the opening sound plays on
}

TEST_F(WakeupTest, OnlyATouchThatEndsAdvancesAndItCancelsTheAutomaticAdvance) {
  CEngine::enterModule("CModuleWakeup");
  runUntilClickable();
  ASSERT_TRUE(view());
  ASSERT_EQ(shownFrame(), 43);
  // A timer id of 0 means none is pending. It is set while the scene waits and must be 0 again
  // once a touch has advanced it.
  EXPECT_NE(view()->autoTimer(), 0u);
  for (const char* phase : {gpu::Touch::BEGAN, gpu::Touch::MOVED, gpu::Touch::STATIONARY}) {
    touch(phase);
    EXPECT_TRUE(view()->clickable()) << phase;
  }
  touch(gpu::Touch::ENDED);
  EXPECT_FALSE(view()->clickable());
  EXPECT_EQ(view()->autoTimer(), 0u);
  frame();
  touch(gpu::Touch::ENDED);  // while the part plays: ignored, not kept for later
  runUntilClickable();
  EXPECT_EQ(shownFrame(), 76);
  // Had the early touch been kept, it would have been spent at frame 76 and the step would be 2.
  EXPECT_EQ(view()->clickStep(), 1u);
  // The part stopped soon after the tap; the cancelled timer would have fired about 1.9 s later.
  wait(2800);
  EXPECT_EQ(shownFrame(), 76);
  EXPECT_TRUE(view()->clickable());
  touch(gpu::Touch::ENDED);
  runUntilClickable();
  EXPECT_EQ(shownFrame(), 107);
  EXPECT_EQ(view()->clickStep(), 2u);
  touch(gpu::Touch::ENDED);
  runUntilClickable();
  EXPECT_EQ(view()->clickStep(), 3u);
  touch(gpu::Touch::ENDED);
  EXPECT_TRUE(entered("CModuleFirstGuide"));
  EXPECT_FALSE(entered("CModuleWakeup"));
}

TEST_F(WakeupTest, WithoutTheDialogueTheFirstGuideStarts) {
  // Deleted after SetUp copied it and before the module is entered, so loading meets a missing
  // file.
  fs::remove(bundle / "asset/swf/gameopening.swf");
  CEngine::enterModule("CModuleWakeup");
  // 100 frames are about 3.4 s. Four waits of three seconds would take over 12 s, so passing shows
  // that the scene was skipped and not played through.
  for (int i = 0; i < 100 && !entered("CModuleFirstGuide"); ++i) frame();
  EXPECT_TRUE(entered("CModuleFirstGuide"));
  EXPECT_FALSE(entered("CModuleWakeup"));
  EXPECT_TRUE(
      logged("WakeupView: no dialogue vux.kestrove.opendialog in gameopening.swf; the first guide starts"));
  EXPECT_EQ(VFlashRootNode::o()->aboveLayer()->numChildren(), 0);
}

TEST_F(WakeupTest, LeavingTheModuleStopsTheAutomaticAdvance) {
  CEngine::enterModule("CModuleWakeup");
  runUntilClickable();
  ASSERT_TRUE(view());
  const std::shared_ptr<WakeupView> scene = view();
  CEngine::exitModule("CModuleWakeup");
  EXPECT_EQ(scene->autoTimer(), 0u);
  EXPECT_FALSE(scene->particle());
  EXPECT_FALSE(scene->dialogMC()->parent());
  EXPECT_FALSE(starling->stage()->hasEventListener(gpu::TouchEvent::TOUCH));
  // Longer than the three-second timer, so one that survived the exit would have fired here and
  // changed the step or started the next module.
  wait(4000);
  EXPECT_FALSE(entered("CModuleFirstGuide"));
  EXPECT_EQ(scene->clickStep(), 0u);
}

}  // namespace
