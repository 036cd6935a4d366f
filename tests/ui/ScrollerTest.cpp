/*
 * Tests a sample array that trims itself, and the scroller that drags a target, flings it on,
 * throws it back from an edge or tweens it to a place. Each scroller test builds one over a
 * rectangle giving the target's range, so {0, -500, 0, 500} lets y run from -500 to 0. Frames
 * advance by hand, which lets the positions be checked frame by frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "StageFixture.h"
#include "fl/Display.h"
#include "fl/Stage.h"
#include "support/ManualLoop.h"
#include "ui/CFixArray.h"
#include "ui/CScroller.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"

// getAt counts from the oldest entry and getAtTail from the newest, and an index too large stops
// at the far end: with 1, 2, 3 in it, getAtTail(9) is 1 and getAt(7) is 3. An empty array has
// nothing to give either way.
TEST(FixArrayTest, TailLooksUpClampToTheOldest) {
  CFixArray<int> a;
  EXPECT_FALSE(a.getAtTail(0));
  EXPECT_FALSE(a.getAt(0));
  for (int i = 1; i <= 3; ++i) a.push(i);
  EXPECT_EQ(a.getAtTail(9), 1);
  EXPECT_EQ(a.getAtTail(0), 3);
  EXPECT_EQ(a.getAt(7), 3);
}

// The array is not trimmed on each push: it grows to 1000, and the next push cuts it to 997 to
// 1001. An index taken before such a push points at another entry after it.
TEST(FixArrayTest, TheThousandAndFirstPushKeepsTheNewestFive) {
  CFixArray<int> a;
  for (int i = 1; i <= 1000; ++i) a.push(i);
  EXPECT_EQ(a.length(), 1000);
  a.push(1001);
  EXPECT_EQ(a.length(), 5);
  EXPECT_EQ(a.getAt(0), 997);
  EXPECT_EQ(a.getAtTail(0), 1001);
}

class ScrollerTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The fill is fully transparent, yet it gives the container an area that presses can hit, as
    // the target draws nothing.
    container->graphics().beginFill(0, 0);
    container->graphics().drawRect(0, 0, 960, 640);
    container->graphics().endFill();
    container->addChild(target);
    stage->addChild(container);
  }
  void TearDown() override {
    scroller.reset();
    StageTest::TearDown();
  }
  void make(fl::Rectangle rect, bool bounce) {
    // The new scroller is built before the old one is destroyed, so tests that call this in a loop
    // reset the pointer first to avoid two on one container.
    scroller = std::make_unique<CScroller>(target, container, rect, bounce);
  }
  // A press at (100, y0), one frame per later pointer position, then a release where the pointer is.
  void drag(double y0, std::initializer_list<double> ys, bool release = true) {
    stage->mouseDown(100, y0);
    double last = y0;
    for (double y : ys) {
      stage->mouseMove(100, y);
      frame();
      last = y;
    }
    if (release) stage->mouseUp(100, last);
  }

  std::shared_ptr<fl::Sprite> container = std::make_shared<fl::Sprite>();
  std::shared_ptr<fl::Sprite> target = std::make_shared<fl::Sprite>();
  std::unique_ptr<CScroller> scroller;
};

// The fling moves 16, then 16 - 6 = 10, taking y from -460 through -444 to -434. The next step
// would be 4 and is not taken.
TEST_F(ScrollerTest, FortyPixelsOverFiveSamplesFlingSixteenThenTenThenStop) {
  make({0, -1000, 0, 1000}, true);
  target->setY(-500);
  drag(100, {110, 120, 130, 140});
  EXPECT_EQ(target->y(), -460);
  ASSERT_TRUE(scroller->gestureScrollVelocity);
  EXPECT_EQ(scroller->gestureScrollVelocity->y, 16);
  EXPECT_EQ(scroller->gestureScrollVelocityChange->y, -6);
  frame();
  EXPECT_EQ(target->y(), -444);
  frame();
  EXPECT_EQ(target->y(), -434);
  EXPECT_FALSE(scroller->gestureScrollVelocity);
  frame();
  EXPECT_EQ(target->y(), -434);
}

TEST_F(ScrollerTest, TopSpeedFlingTravelsTenSixtyTwo) {
  make({0, -5000, 0, 5000}, true);
  target->setY(-3000);
  drag(100, {200, 300, 400, 500});
  EXPECT_EQ(scroller->gestureScrollVelocity->y, 110);
  double from = target->y();
  for (int i = 0; i < 40; ++i) frame();
  // The steps fall by 6 from 110 to 8, which is 18 steps averaging 59, and 18 * 59 = 1062. A
  // further step of 2 is not taken.
  EXPECT_EQ(target->y() - from, 1062);
}

// From a press at 100, 130 is exactly 30 away and no drag yet, while 131 is one. During a drag the
// container and its children take no mouse input; the release must give it back.
TEST_F(ScrollerTest, DragStartsStrictlyBeyondThirtyPixels) {
  for (auto [to, dragging] : {std::pair{130.0, false}, std::pair{131.0, true}}) {
    make({0, -1000, 0, 1000}, false);
    drag(100, {to}, false);
    EXPECT_EQ(scroller->isDraging, dragging) << to;
    EXPECT_EQ(container->mouseEnabled(), !dragging) << to;
    EXPECT_EQ(container->mouseChildren(), !dragging) << to;
    stage->mouseUp(100, to);
    EXPECT_TRUE(container->mouseEnabled());
    scroller.reset();
  }
}

// The 80 pixel drag passes the top edge from both starts, since even -20 has only 20 to go. The
// way back is a tween, and no fling velocity may be left beside it.
TEST_F(ScrollerTest, AReleaseOnOrPastAnEdgeThrowsBackNeverFlings) {
  for (double start : {0.0, -20.0}) {
    make({0, -500, 0, 500}, true);
    target->setY(start);
    drag(100, {120, 150, 180});
    EXPECT_FALSE(scroller->gestureScrollVelocity);
    ASSERT_TRUE(scroller->autoTween) << start;
    EXPECT_TRUE(scroller->isBounceTrigger);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GE(target->y(), -500);
    EXPECT_LE(target->y(), 0);
    EXPECT_FALSE(scroller->autoTween);
    scroller.reset();
  }
}

// Here -200 + 160 = -40 lies inside the range, yet nothing moves after the release: without bounce
// there is no fling either.
TEST_F(ScrollerTest, WithoutBounceTheTargetStaysWhereTheFingerLeftIt) {
  make({0, -500, 0, 500}, false);
  target->setY(-200);
  drag(100, {150, 200, 260});
  EXPECT_EQ(target->y(), -40);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(target->y(), -40);
  EXPECT_FALSE(scroller->autoTween);
}

TEST_F(ScrollerTest, ScrollToEndTakesItsShareOfTheTime) {
  make({0, -500, 0, 500}, false);
  target->setY(-400);
  scroller->scrollToEnd(0, -1);
  ASSERT_TRUE(scroller->autoTween);
  // The 100 pixels from -400 to -500 are a fifth of the range of 500.
  EXPECT_DOUBLE_EQ(scroller->autoTween->duration(), 0.5);
  // Sixteen frames come to about 533 ms, just past the half second of the tween.
  for (int i = 0; i < 16; ++i) frame();
  EXPECT_EQ(target->y(), -500);
}

// The target y of -900 is cut to -500, and reaching that limit sets the third flag of the
// callback.
TEST_F(ScrollerTest, ScrollToClampsIntoTheRectangleAndReportsEnds) {
  make({0, -500, 0, 500}, false);
  int ends = 0;
  bool top = false;
  scroller->setScrollEndCallback([&](bool, bool, bool t, bool) { ++ends, top = t; });
  scroller->scrollTo(0, -900, 100);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(target->y(), -500);
  EXPECT_GE(ends, 1);
  EXPECT_TRUE(top);
}
