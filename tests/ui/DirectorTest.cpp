/*
 * Checks the director's scene stack: which scene is attached, which is disposed and whether the
 * GPU engine runs. Pushing detaches the scene below but keeps it alive, while popping or replacing
 * disposes the scene that leaves. Display-list scenes go on the root node's normal layer and GPU
 * scenes on the engine's root; a combined scene has a half on each. The engine is started only
 * while the scene on top has a GPU part. Most of the director's effects are immediate, but the GPU
 * half of a popped combined scene goes one frame later.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/Image.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "support/GpuEngine.h"
#include "ui/VUXDirector.h"

namespace {

// Counts disposals through the onDispose hook, which the display-list scenes call as they are
// disposed.
class CountingFlashScene : public VFlashLayerScene {
 public:
  int disposes = 0;

 protected:
  void onDispose() override { ++disposes; }
};

// Counts by overriding dispose() itself, and must pass the call on so that the base still does its
// own disposal.
class CountingGpuScene : public VUXLayerScene {
 public:
  int disposes = 0;
  void dispose() override {
    ++disposes;
    VUXLayerScene::dispose();
  }
};

}  // namespace

class DirectorTest : public GpuEngineTest {
 protected:
  VUXDirector* director() { return VUXDirector::o(); }
  // With the flag on, misuse such as popping the base scene throws rt::Error; with it off the same
  // call is ignored. Tests that expect the throw first need the flag to be on when they start.
  void setDebug(bool on) { CToolConst::o()->IS_DEBUG = on; }
  bool onNormalLayer(const std::shared_ptr<fl::DisplayObject>& o) {
    return o->parent() == VFlashRootNode::o()->normalLayer().get();
  }
  bool onGpuRoot(const std::shared_ptr<gpu::DisplayObject>& o) { return o->parent() == root.get(); }
};

TEST_F(DirectorTest, TheBaseSceneIsADisplayListSceneAndStopsTheEngine) {
  auto* d = director();
  ASSERT_EQ(d->sceneStack().size(), 1u);
  auto base = std::dynamic_pointer_cast<VFlashScene>(d->runningScene());
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(onNormalLayer(base));
  EXPECT_FALSE(starling->isStarted());
  // Stopped and rendering are separate states: a display-list scene stops the engine but leaves
  // rendering on.
  EXPECT_TRUE(starling->rendering());
  EXPECT_EQ(d->isStarlingRunning(), rt::Value(false));
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopDisposesTheOneLeaving) {
  auto* d = director();
  auto a = std::make_shared<CountingFlashScene>();
  auto b = std::make_shared<CountingGpuScene>();
  int completions = 0;
  d->pushScene(a, [&] { ++completions; });
  EXPECT_TRUE(onNormalLayer(a));
  EXPECT_FALSE(starling->isStarted());
  EXPECT_EQ(d->currentFlashScene(), a);

  d->pushScene(b, [&] { ++completions; });
  EXPECT_TRUE(starling->isStarted());
  EXPECT_TRUE(onGpuRoot(b));
  EXPECT_EQ(a->parent(), nullptr);
  // Covered, not finished: a leaves the display list but is not disposed, so the pop below can
  // show it again.
  EXPECT_EQ(a->disposes, 0);
  EXPECT_EQ(d->currentStarlingScene(), b);
  EXPECT_EQ(d->currentFlashScene(), nullptr);

  d->popScene([&] { ++completions; });
  EXPECT_TRUE(onNormalLayer(a));
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->disposes, 1);
  EXPECT_FALSE(starling->isStarted());
  // Two pushes and one pop, each calling its completion once and before the call returns.
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(d->sceneStack().size(), 2u);
}

TEST_F(DirectorTest, ReplaceDisposesTheSceneItReplaces) {
  auto* d = director();
  auto a = std::make_shared<CountingFlashScene>(), b = std::make_shared<CountingFlashScene>();
  d->pushScene(a);
  d->replaceScene(b);
  EXPECT_EQ(a->disposes, 1);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_TRUE(onNormalLayer(b));
  // The base and b: the new scene takes the slot of the old one, so the stack does not grow.
  EXPECT_EQ(d->sceneStack().size(), 2u);
}

TEST_F(DirectorTest, ACombinedSceneLosesItsGpuHalfOneFrameAfterItsDisplayListHalf) {
  // The log says when the GPU half has gone (a run's shot of the next screen waits for that line).
  int gone = 0;
  CToolLog::setSink([&gone](const std::string& line) {
    gone += line.find("VUXDirector: the scene before is gone") != std::string::npos;
  });
  CToolLog::o()->loglevel(0);
  auto* d = director();
  auto gpuView = std::make_shared<gpu::Quad>(10, 10);
  // Put on the root first, so that index 0 for the scene shows it was inserted beneath what was
  // already there.
  root->addChild(gpuView);
  auto c = std::make_shared<VFlashStarlingScene>();
  d->pushScene(c);
  EXPECT_TRUE(starling->isStarted());
  EXPECT_EQ(root->getChildIndex(c->starlingScene.get()), 0);  // below every other GPU child
  EXPECT_TRUE(onNormalLayer(c->flashScene));
  EXPECT_EQ(d->currentFlashScene(), c->flashScene);
  EXPECT_EQ(d->currentStarlingScene(), c->starlingScene);

  // The halves are held on their own so their parents can be read after the pop, while the whole
  // scene is watched weakly. Once c is reset, the test no longer keeps it alive.
  std::weak_ptr<VFlashStarlingScene> weak = c;
  auto gpuHalf = c->starlingScene;
  auto flashHalf = c->flashScene;
  c.reset();
  d->popScene();
  EXPECT_EQ(flashHalf->parent(), nullptr);
  EXPECT_TRUE(onGpuRoot(gpuHalf));
  EXPECT_FALSE(weak.expired());  // the pending removal keeps it
  EXPECT_EQ(gone, 0);
  // The frame runs the pending removal: it detaches the GPU half, lets go of the scene and takes
  // its own frame listener off the root node. The second frame below shows that it does not run
  // twice.
  frame();
  EXPECT_EQ(gpuHalf->parent(), nullptr);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(VFlashRootNode::o()->hasEventListener(rt::Event::ENTER_FRAME));
  EXPECT_EQ(gone, 1);
  frame();
  EXPECT_EQ(gone, 1);
  // The sink refers to the local counter, so it has to be cleared before the test returns.
  CToolLog::setSink(nullptr);
}

TEST_F(DirectorTest, ACombinedScenePoppedAndPushedAgainWithinAFrameKeepsBothHalves) {
  auto* d = director();
  auto c = std::make_shared<VFlashStarlingScene>();
  d->pushScene(c);
  d->popScene();
  d->pushScene(c);
  // Pushing the scene again cancels the pending removal. Were the listener left in place, the next
  // frame would take away the GPU half of a scene that is on show.
  EXPECT_FALSE(VFlashRootNode::o()->hasEventListener(rt::Event::ENTER_FRAME));
  frame();
  frame();
  EXPECT_TRUE(onGpuRoot(c->starlingScene));
  EXPECT_TRUE(onNormalLayer(c->flashScene));
  EXPECT_FALSE(c->shouldBeRemove);
}

TEST_F(DirectorTest, PopOfTheBaseSceneAloneChangesNothing) {
  auto* d = director();
  auto base = d->runningScene();
  int completions = 0;
  EXPECT_THROW(d->popScene([&] { ++completions; }), rt::Error);
  setDebug(false);
  d->popScene([&] { ++completions; });
  // The completion is skipped both when the pop throws and when it is ignored, so a caller cannot
  // count on it after a refused pop.
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(d->runningScene(), base);
  EXPECT_EQ(d->sceneStack().size(), 1u);
}

TEST_F(DirectorTest, ANullSceneChangesNothingInAReleaseBuild) {
  auto* d = director();
  auto base = d->runningScene();
  EXPECT_THROW(d->pushScene(nullptr), rt::Error);
  setDebug(false);
  int completions = 0;
  d->pushScene(nullptr, [&] { ++completions; });
  d->replaceScene(nullptr, [&] { ++completions; });
  // A null scene is refused before the stack changes, so even replaceScene leaves the base
  // attached and does not call its completion.
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(d->runningScene(), base);
  EXPECT_EQ(d->sceneStack().size(), 1u);
  EXPECT_TRUE(onNormalLayer(std::dynamic_pointer_cast<VFlashScene>(base)));
}

TEST_F(DirectorTest, RemoveSceneTakesOneFromTheMiddleWithoutTouchingWhatIsOnShow) {
  auto* d = director();
  auto a = std::make_shared<CountingFlashScene>(), b = std::make_shared<CountingFlashScene>();
  auto top = std::make_shared<CountingFlashScene>();
  d->pushScene(a);
  d->pushScene(b);
  d->pushScene(top);
  int completions = 0;
  d->removeScene(b, [&] { ++completions; });
  d->removeScene(std::make_shared<VFlashScene>(), [&] { ++completions; });  // not on the stack
  // Unlike a refused pop, removing a scene that is not on the stack still calls the completion.
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(d->sceneStack().size(), 3u);
  EXPECT_EQ(d->runningScene(), top);
  // A scene taken from the middle is only dropped from the stack; disposing it is left to whoever
  // holds it.
  EXPECT_EQ(b->disposes, 0);
  EXPECT_TRUE(onNormalLayer(top));
  // The running scene itself is popped.
  d->removeScene(top);
  EXPECT_EQ(d->runningScene(), a);
  EXPECT_EQ(top->disposes, 1);
}

TEST_F(DirectorTest, ActivationRestartsTheEngineOnlyForAGpuScene) {
  auto* d = director();
  struct Case {
    bool gpu;
    bool runsAfter;
  } cases[] = {{true, true}, {false, false}};
  // The scenes pile up, so the second pass puts a display-list scene on top of the GPU one: what
  // counts is the top scene, not whether a GPU scene lies below.
  for (const auto& c : cases) {
    if (c.gpu)
      d->pushScene(std::make_shared<VUXLayerScene>());
    else
      d->pushScene(std::make_shared<VFlashLayerScene>());
    d->onDeactivate();
    EXPECT_FALSE(starling->isStarted());
    EXPECT_FALSE(starling->rendering());
    d->onActivate();
    EXPECT_EQ(starling->isStarted(), c.runsAfter) << c.gpu;
    EXPECT_TRUE(starling->rendering());
  }
}

// Uses the log fixture instead of the GPU one, so there is no engine when the scene is pushed.
class DirectorWithoutEngineTest : public LogCaptureTest {};

TEST_F(DirectorWithoutEngineTest, AGpuSceneShownBeforeTheEngineExistsIsLogged) {
  fl::Stage::main()->addChild(VFlashRootNode::o());
  auto* d = VUXDirector::o();
  d->pushScene(std::make_shared<VUXLayerScene>());
  EXPECT_TRUE(
      logged("VUXDirector.changeScene: the GPU engine does not exist yet; the GPU scene is not shown"));
  d->popScene();
  // The scene did go on the stack although it was not shown, so the pop takes it off and leaves
  // the base.
  EXPECT_EQ(d->sceneStack().size(), 1u);
}
