// The engine's start-up and lifecycle own their order: what lies above the kernel is reached through
// the installed hooks, each at its step, and a missing hook only skips its part.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "kernel/CEngine.h"
#include "rt/NativeApplication.h"
#include "support/LogCapture.h"

namespace {

class CEngineStartTest : public LogCaptureTest {
 protected:
  void TearDown() override {
    // The recording hooks capture this fixture, so they must be gone before it is destroyed; the
    // engine outlives the test.
    CEngine::installHooks({});
    LogCaptureTest::TearDown();
  }
  // Every hook records its call in the log's order.
  void installRecordingHooks() {
    CEngine::Hooks h;
    // The prefix is what hookCalls() later uses to pick these lines out of the log.
    auto note = [](const std::string& what) { CToolLog::o()->info("hook " + what); };
    h.defaultStarlingAsset = [note](const std::shared_ptr<gpu::AssetManager>&) { note("defaultStarlingAsset"); };
    h.attachFlashRoot = [note](const std::shared_ptr<fl::Sprite>&) { note("attachFlashRoot"); };
    h.setFlashViewPort = [note](const fl::Rectangle&) { note("setFlashViewPort"); };
    h.rootCreated = [note](const std::shared_ptr<gpu::DisplayObject>&) {
      note("rootCreated");
      // An empty root is enough, since the order of the steps is what counts here.
      return std::shared_ptr<VUXRootNode>();
    };
    h.registerEmbeddedFont = [note] { note("registerEmbeddedFont"); };
    h.initStageHub = [note](const std::shared_ptr<fl::Sprite>&) { note("initStageHub"); };
    h.registerStarlingSwfComponents = [note] { note("registerStarlingSwfComponents"); };
    h.directorActivate = [note] { note("directorActivate"); };
    h.directorDeactivate = [note] { note("directorDeactivate"); };
    h.analyticsPause = [note] { note("analyticsPause"); };
    h.analyticsResume = [note] { note("analyticsResume"); };
    h.clearNotificationSwitch = [note] { note("clearNotificationSwitch"); };
    // Keeps the callback without calling it, so a test decides when the load ends and whether it
    // succeeded.
    h.loadMessageBoxLibrary = [this, note](std::function<void(bool)> done) {
      note("loadMessageBoxLibrary");
      pendingLoad = std::move(done);
    };
    h.askOnTopLayer = [this, note](const std::string& text, std::function<void()> sure, std::function<void()> cancel) {
      note("askOnTopLayer " + text);
      onSure = std::move(sure);
      onCancel = std::move(cancel);
    };
    CEngine::installHooks(std::move(h));
  }
  // Drops the five characters of the prefix and leaves out the engine's own messages.
  std::vector<std::string> hookCalls() const {
    std::vector<std::string> out;
    for (const auto& m : messages())
      if (m.rfind("hook ", 0) == 0) out.push_back(m.substr(5));
    return out;
  }
  // Half a millisecond more than a thirtieth of a second, so rounding cannot leave the frame just
  // short of due.
  void frame() { advance(1000.0 / 30 + 0.5); }

  std::function<void(bool)> pendingLoad;
  std::function<void()> onSure, onCancel;
};

TEST_F(CEngineStartTest, HooksAreReachedAtTheirStepsInOrder) {
  installRecordingHooks();
  CEngine* engine = CEngine::sharedEngine();
  auto root = std::make_shared<fl::Sprite>();
  engine->start(root);
  // These three run inside start() itself; the next four wait for the first frame.
  EXPECT_EQ(hookCalls(), (std::vector<std::string>{"defaultStarlingAsset", "attachFlashRoot", "setFlashViewPort"}));
  // Emptied so that the next comparison sees the following steps alone.
  lines.clear();
  frame();
  EXPECT_EQ(hookCalls(), (std::vector<std::string>{"rootCreated", "registerEmbeddedFont", "initStageHub",
                                                   "registerStarlingSwfComponents"}));
  lines.clear();
  auto& app = rt::NativeApplication::nativeApplication();
  app.deactivate();
  app.activate();
  fl::Stage::main()->setSize(1024, 768);
  // Resuming mirrors pausing: the director stops first and starts last. The resize sets the view
  // port again.
  EXPECT_EQ(hookCalls(), (std::vector<std::string>{"directorDeactivate", "analyticsPause", "clearNotificationSwitch",
                                                   "analyticsResume", "directorActivate", "setFlashViewPort"}));
}

TEST_F(CEngineStartTest, TheBackKeyWaitsForTheLibraryAndAFailedLoadReArmsIt) {
  installRecordingHooks();
  CEngine* engine = CEngine::sharedEngine();
  engine->start(std::make_shared<fl::Sprite>());
  auto& app = rt::NativeApplication::nativeApplication();
  lines.clear();
  EXPECT_FALSE(app.keyDown(rt::Keyboard::BACK));
  EXPECT_FALSE(app.keyDown(rt::Keyboard::BACK));  // still loading: nothing more
  EXPECT_EQ(hookCalls(), (std::vector<std::string>{"loadMessageBoxLibrary"}));
  // exchange() empties pendingLoad before the callback runs, so a load started from inside the
  // callback would not be overwritten.
  std::exchange(pendingLoad, nullptr)(false);
  // The failed load clears the flag, which is why the next key press asks for the library again.
  EXPECT_FALSE(engine->queryExit());
  EXPECT_TRUE(logged("back key: msgbox.swf could not be loaded; the exit question is not shown"));
  app.keyDown(rt::Keyboard::BACK);
  std::exchange(pendingLoad, nullptr)(true);
  EXPECT_EQ(hookCalls().back(), "askOnTopLayer 确定退出？");
  // Declining re-arms the key as well, so the whole path can run once more.
  onCancel();
  EXPECT_FALSE(engine->queryExit());
  app.keyDown(rt::Keyboard::BACK);
  std::exchange(pendingLoad, nullptr)(true);
  onSure();
  EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(CEngineStartTest, WithoutHooksStartUpStillRunsItsKernelSteps) {
  CEngine* engine = CEngine::sharedEngine();
  // No scale exists before start(); NaN equals nothing, itself included, so it needs isnan().
  EXPECT_TRUE(std::isnan(engine->scaleFactor()));
  // Set before start(), which works out the scale: a screen of 2048 by 1536 gives 2.
  fl::Stage::main()->setFullScreenSize(2048, 1536);
  engine->start(std::make_shared<fl::Sprite>());
  EXPECT_EQ(engine->scaleFactor(), 2);
  frame();
  EXPECT_TRUE(logged("start: first state CStateLogo"));
  // Without a rootCreated hook there is no root, and the first state is entered all the same.
  EXPECT_FALSE(engine->starlingRoot());
  // No library loader: the key is re-armed at once.
  EXPECT_FALSE(rt::NativeApplication::nativeApplication().keyDown(rt::Keyboard::BACK));
  EXPECT_FALSE(engine->queryExit());
}

}  // namespace
