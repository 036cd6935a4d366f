// The guide's input lock: the invisible fills around the target, the press and release that call back
// once, presses inside reaching what lies below.
#include <gtest/gtest.h>

#include <memory>

#include "fl/Display.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "guide/GestureView.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "support/LogCapture.h"
#include "support/Pointer.h"
#include "ui/VFlashRootNode.h"

namespace {

class LockButtonViewTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // A button under the whole stage that counts its presses.
    below = std::make_shared<fl::Sprite>();
    below->graphics().beginFill(0x808080);
    below->graphics().drawRect(0, 0, 960, 640);
    below->graphics().endFill();
    below->addEventListener(fl::MouseEvent::MOUSE_DOWN, count);
    VFlashRootNode::o()->normalLayer()->addChild(below);
  }
  void TearDown() override {
    fl::Stage::main()->removeChildren();
    LogCaptureTest::TearDown();
  }
  std::shared_ptr<fl::Sprite> below;
  int pressesBelow = 0;
  rt::EventListener count = [this](rt::Event&) { ++pressesBelow; };
};

TEST_F(LockButtonViewTest, ARectangleLockCallsBackOnceForAPressAndReleaseWellInside) {
  int calls = 0;
  GuideManager::inst()->manuLock(100, 100, 200, 80, 0, "", 0, 0, [&] { ++calls; });
  tapAt(50, 50);  // outside: caught by the fills
  EXPECT_EQ(pressesBelow, 0);
  tapAt(105, 140);  // inside, but within 10 of the edge: reaches below, no call
  EXPECT_EQ(pressesBelow, 1);
  EXPECT_EQ(calls, 0);
  press(150, 140);
  release(400, 400);  // released outside
  EXPECT_EQ(calls, 0);
  tapAt(150, 140);
  EXPECT_EQ(calls, 1);
  tapAt(150, 140);
  EXPECT_EQ(calls, 1);
}

TEST_F(LockButtonViewTest, AnObjectLockCallsBackOnceForAPressAndReleaseOnIt) {
  auto holder = std::make_shared<fl::Sprite>();
  holder->setX(300);
  holder->setY(200);
  holder->setScaleX(2);  // positions add up, scales do not
  auto target = std::make_shared<fl::Sprite>();
  target->setX(10);
  target->graphics().beginFill(0xFF0000);
  target->graphics().drawRect(0, 0, 50, 40);
  target->graphics().endFill();
  holder->addChild(target);
  below->addChild(holder);
  EXPECT_EQ(GuideUtils::getStagePos(*target), (fl::Point{310, 200}));
  int calls = 0;
  GuideManager::inst()->autoLock(target, 1, "", 0, 0, 0, 0, [&] { ++calls; });
  EXPECT_TRUE(GuideManager::inst()->lockButtonView()->gesture()->visible()) << "the lock's own hand";
  tapAt(100, 100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(pressesBelow, 0);
  tapAt(340, 220);
  EXPECT_EQ(calls, 1);
  // unlock clears the fills: presses reach below everywhere again.
  GuideManager::inst()->unlock();
  tapAt(100, 100);
  EXPECT_EQ(pressesBelow, 2);
  EXPECT_EQ(calls, 1);
}

TEST_F(LockButtonViewTest, TheGlobalPositionIsTheTargetsOriginThroughEveryTransform) {
  struct Case {
    double holderX, holderY, holderScale, x, y, scale;
    fl::Point global;
  } cases[] = {
      // The target's origin: placed by the target's position in the holder, then by the holder.
      {300, 200, 1, 10, 0, 1, {310, 200}},
      {300, 200, 2, 10, 0, 1, {320, 200}},
      {300, 200, 1, 10, 20, 2, {310, 220}},
      {0, 0, 1, 0, 0, 3, {0, 0}},
  };
  for (const auto& c : cases) {
    auto holder = std::make_shared<fl::Sprite>();
    holder->setX(c.holderX);
    holder->setY(c.holderY);
    holder->setScaleX(c.holderScale);
    holder->setScaleY(c.holderScale);
    auto target = std::make_shared<fl::Sprite>();
    target->setX(c.x);
    target->setY(c.y);
    target->setScaleX(c.scale);
    target->setScaleY(c.scale);
    holder->addChild(target);
    below->addChild(holder);
    EXPECT_EQ(GuideUtils::getGlobalPos(*target), c.global) << c.holderScale << " " << c.scale;
    below->removeChild(holder);
  }
}

}  // namespace
