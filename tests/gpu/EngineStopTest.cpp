// A stopped GPU engine freezes its own clock only: the juggler, the GPU "enterFrame" and touches stand
// still while display-list frames, tweens of the main loop, timers and drawing go on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fl/Bitmap.h"
#include "fl/Display.h"
#include "gpu/Image.h"
#include "gpu/Juggler.h"
#include "gpu/Starling.h"
#include "gpu/Touch.h"
#include "rt/Loop.h"
#include "support/ManualLoop.h"
#include "tw/TweenLite.h"

namespace {

// SetUp lets one frame run between start() and reading the root, because the engine makes its root
// on a frame and root() is null until then. Both the GPU tree under root and the display list
// under stage hang on the same manual loop, so frame() drives them together.
class EngineStopTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage = fl::Stage::main();
    stage->setColor(0x000000);
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), stage, fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
    root = std::static_pointer_cast<gpu::Sprite>(engine->root());
  }
  void TearDown() override {
    root.reset();
    engine.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  static constexpr double kFrame = 1000.0 / 30;
  void frame() { advance(kFrame); }

  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<gpu::Sprite> root;
};

TEST_F(EngineStopTest, OnlyTheEnginesOwnClockFreezesWhileItIsStopped) {
  struct Counts {
    int jugglerCalls = 0, gpuFrames = 0, touches = 0, flFrames = 0, tweenUpdates = 0, timerCalls = 0;
  } n;
  auto quad = std::make_shared<gpu::Quad>(100, 100, 0xFF0000);
  root->addChild(quad);
  root->addEventListener(gpu::Event::ENTER_FRAME, [&](gpu::Event&) { ++n.gpuFrames; });
  quad->addEventListener(gpu::TouchEvent::TOUCH, [&](gpu::Event&) { ++n.touches; });
  auto flSprite = std::make_shared<fl::Sprite>();
  stage->addChild(flSprite);
  flSprite->addEventListener(rt::Event::ENTER_FRAME, [&](rt::Event&) { ++n.flFrames; });
  tw::TweenLite::to(flSprite, 10, tw::Vars{{"x", 100}}.setOnUpdate([&] { ++n.tweenUpdates; }));
  rt::setInterval([&] { ++n.timerCalls; }, kFrame);
  // Each call books the next with no delay, and a call booked during an advance waits for the
  // following one, so jugglerCalls counts the juggler's advances. The function captures itself by
  // reference and must stay in scope while frames run.
  std::function<void()> again = [&] {
    ++n.jugglerCalls;
    engine->juggler().delayCall(again, 0);
  };
  engine->juggler().delayCall(again, 0);

  engine->stop();
  stage->mouseDown(10, 10);
  stage->mouseUp(10, 10);
  // The timer's interval is one frame long, so three frames give three calls, three frame events
  // and three tween updates.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(n.jugglerCalls, 0);
  EXPECT_EQ(n.gpuFrames, 0);
  EXPECT_EQ(n.touches, 0);
  EXPECT_EQ(n.flFrames, 3);
  EXPECT_EQ(n.tweenUpdates, 3);
  EXPECT_EQ(n.timerCalls, 3);
  EXPECT_GT(flSprite->x(), 0);
  EXPECT_EQ(engine->snapshot()->getPixel32(10, 10) & 0xFFFFFF, 0xFF0000u) << "drawing goes on";

  // The press and release made while stopped, and the three frames missed, are not made up for:
  // one frame after the restart gives one juggler call.
  engine->start();
  frame();
  EXPECT_EQ(n.jugglerCalls, 1);
  EXPECT_EQ(n.gpuFrames, 1);
  stage->mouseDown(10, 10);
  frame();
  EXPECT_GT(n.touches, 0);
  // Three frames while stopped and two after the restart.
  EXPECT_EQ(n.flFrames, 5);
  EXPECT_EQ(n.timerCalls, 5);
}

}  // namespace
