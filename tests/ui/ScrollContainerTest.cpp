/*
 * Checks a 400 x 300 scroll container on a manually clocked stage: the rectangle it works out from
 * content and item sizes, drags with and without bounce, the report on arrival, and the end of its
 * tweens on destroy. The tests press and move the pointer on the stage, let a frame pass for each
 * move, and read the content's position, whose y runs from 0 down to minus the overflow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "StageFixture.h"
#include "fl/Display.h"
#include "fl/Stage.h"
#include "support/ManualLoop.h"
#include "ui/CDisplayEvent.h"
#include "ui/CScrollContainer.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"

class ScrollContainerTest : public StageTest {
 protected:
  void TearDown() override {
    // The rectangle test leaves a container it has already destroyed, so destroy() must bear a
    // second call here.
    if (box) box->destroy();
    box.reset();
    StageTest::TearDown();
  }
  static std::shared_ptr<fl::Sprite> content(double w, double h) {
    auto s = std::make_shared<fl::Sprite>();
    // With a height of 0 nothing is drawn and the sprite measures as empty, which the rectangle
    // test uses for its case without content.
    if (w > 0 && h > 0) {
      s->graphics().beginFill(0x808080);
      s->graphics().drawRect(0, 0, w, h);
      s->graphics().endFill();
    }
    return s;
  }
  void make(double contentHeight, bool bounce, int itemHeight = 100) {
    box = std::make_shared<CScrollContainer>(content(400, contentHeight), 400, 300,
                                             CDisplayConst::DIRECTION_VERTICAL, 400, itemHeight, 10, 10,
                                             bounce);
    stage->addChild(box);
  }
  void moveTo(double x, double y) {
    stage->mouseMove(x, y);
    frame();
  }

  std::shared_ptr<CScrollContainer> box;
};

// The plain overflow is content less viewport: 1000 - 300 = 700, so y may run from -700 to 0 and
// the rectangle is {0, -700, 0, 700}.
TEST_F(ScrollContainerTest, RectangleFromTheSizes) {
  struct Case {
    double contentHeight;
    int itemHeight;
    fl::Rectangle rect;
  };
  const Case cases[] = {
      {250, 100, {0, -10, 0, 10}},     // three rows hold two items' height
      {1000, 100, {0, -700, 0, 700}},  // too long: the overflow
      {0, 100, {0, 0, 400, 300}},      // nothing measured: the viewport
      {1000, 0, {0, -700, 0, 700}},    // no item size: no whole rows, the overflow
  };
  for (const auto& c : cases) {
    make(c.contentHeight, false, c.itemHeight);
    EXPECT_EQ(box->getScrollRect(), c.rect) << c.contentHeight << " " << c.itemHeight;
    box->destroy();
  }
}

// The pointer pulls the content down from y 0. At 180 it is 80 past the edge, less than the item
// height of 100, and nothing is triggered; at 201 it is 101 past, and the throw back starts with
// the button still down.
TEST_F(ScrollContainerTest, BouncingPastOneItemStartsTheThrowBack) {
  make(1000, true);
  stage->mouseDown(100, 100);
  moveTo(100, 180);
  EXPECT_EQ(box->scrollTarget()->y(), 80);
  EXPECT_FALSE(box->scroller->isBounceTrigger);
  EXPECT_FALSE(box->scroller->autoTween);
  moveTo(100, 201);
  EXPECT_TRUE(box->scroller->isBounceTrigger);
  EXPECT_TRUE(box->scroller->autoTween);
  stage->mouseUp(100, 201);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GE(box->scrollTarget()->y(), -700);
  EXPECT_LE(box->scrollTarget()->y(), 0);
}

TEST_F(ScrollContainerTest, WithoutBounceTheContentStaysOnTheEdgeAndXAtZero) {
  make(1000, false);
  stage->mouseDown(100, 100);
  for (double y : {150.0, 200.0, 260.0}) {
    // The pointer also moves sideways, to show that a vertical container leaves x alone.
    moveTo(100 + y, y);
    EXPECT_EQ(box->scrollTarget()->y(), 0);
    EXPECT_EQ(box->scrollTarget()->x(), 0);
  }
  stage->mouseUp(100, 260);
  box->scrollTarget()->setY(-650);
  stage->mouseDown(100, 300);
  for (double y : {250.0, 200.0, 100.0}) {
    moveTo(100 - y, y);
    EXPECT_GE(box->scrollTarget()->y(), -700);
    // From -650 the first move gives -650 + (250 - 300) = -700, exactly the edge; the next would
    // give -750 and is held at -700.
    EXPECT_EQ(box->scrollTarget()->y(), std::max(-650.0 + (y - 300), -700.0));
    EXPECT_EQ(box->scrollTarget()->x(), 0);
  }
  stage->mouseUp(100, 100);
}

// The flag for the top is set at y -700, where the content has moved up as far as it can.
TEST_F(ScrollContainerTest, ArrivalAtTheTopEndIsReported) {
  make(1000, false);
  int reports = 0;
  bool top = false;
  box->addEventListener(CDisplayEvent::SCROLL_END, [&](rt::Event& e) {
    ++reports;
    top = static_cast<CDisplayEvent&>(e).scrollArriveTop;
  });
  box->vScrollToEnd(-1, 300);
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(box->scrollTarget()->y(), -700);
  EXPECT_GE(reports, 1);
  EXPECT_TRUE(top);
}

TEST_F(ScrollContainerTest, DestroyEndsTheThrowsOfBothAxes) {
  box = std::make_shared<CScrollContainer>(content(1000, 1000), 400, 300, CDisplayConst::DIRECTION_BOTH, 100,
                                           100, 10, 10, true);
  stage->addChild(box);
  stage->mouseDown(100, 100);
  moveTo(150, 150);
  stage->mouseUp(150, 150);
  // The content is larger than the viewport both ways, and the diagonal pull leaves one tween for
  // each axis.
  EXPECT_EQ(tw::TweenLite::activeCount(), 2u);
  box->destroy();
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
  box.reset();
  // Frames go on after the container is gone, so a tween or frame function still pointing at it
  // would run here.
  for (int i = 0; i < 30; ++i) frame();
}
