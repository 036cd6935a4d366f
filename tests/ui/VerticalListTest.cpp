/*
 * Tests the vertical scroller and its row-reusing list with simulated mouse input and a clock the
 * tests set. Presses, moves and releases go through the stage, and a direct update() call runs one
 * step of motion, so positions can be checked exactly; only the first test reaches the steps
 * through ENTER_FRAME events. The fixture supplies the stage, the clock and a count of rows built,
 * which shows whether rows are reused. Scroll positions are read from maskRect.y, which grows as
 * the finger moves up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "fl/Display.h"
#include "fl/Stage.h"
#include "rt/System.h"
#include "support/ManualLoop.h"
#include "ui/CReuseVerticalList.h"
#include "ui/CVerticalScroller.h"
#include "ui/VFlashRootNode.h"

namespace {

// A row as tall as its data's "h".
struct Row : CListItemRender {
  void refreshData() override {
    // A renderer is reused for other data, so the old rectangle must go first: a row of 50 drawn
    // over one of 100 would keep the height of 100.
    graphics().clear();
    graphics().beginFill(0x336699);
    graphics().drawRect(0, 0, 300, data()["h"].toNumber());
    graphics().endFill();
  }
};

rt::Value lines(int n, int h) {
  rt::Value a = rt::Value::array();
  for (int i = 0; i < n; ++i) a.push(rt::Value::object({{"id", i}, {"h", h}}));
  return a;
}

struct CountingScroller : CVerticalScroller {
  using CVerticalScroller::CVerticalScroller;
  void update() override {
    ++steps;
    CVerticalScroller::update();
  }
  int steps = 0;
};

std::shared_ptr<fl::Sprite> tallContent(double h) {
  auto s = std::make_shared<fl::Sprite>();
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, 400, h);
  s->graphics().endFill();
  return s;
}

}  // namespace

class VerticalListTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    fl::Stage::setMain(stage);
    // The clock reads wall at each call, so a test passes time by adding milliseconds to it.
    rt::setWallClock([this] { return wall; });
  }
  std::shared_ptr<CReuseVerticalList> makeList(int count, int h, int pool = 6) {
    auto list = std::make_shared<CReuseVerticalList>(400, 400, 0, 0, 0);
    list->itemRendererFactory = [this] {
      ++made;
      return std::make_shared<Row>();
    };
    list->initReuseItem(pool);
    list->setDataProvider(lines(count, h));
    list->reload();
    stage->addChild(list);
    return list;
  }
  // Checks the window: consecutive items from startIndex, stacked without gaps, none also pooled.
  static void expectWindow(const CReuseVerticalList& list) {
    // A failed ASSERT leaves only this helper and not the calling test, which has to look at
    // HasFailure() if it wants to stop.
    ASSERT_EQ(list.endIndex - list.startIndex, static_cast<int>(list.currentItems.size()));
    for (size_t k = 0; k < list.currentItems.size(); ++k) {
      const auto& r = list.currentItems[k];
      EXPECT_TRUE(r->data().sameReference(list.datas[list.startIndex + static_cast<int>(k)]));
      EXPECT_EQ(r->parent(), &list);
      if (k > 0) {
        const auto& prev = list.currentItems[k - 1];
        EXPECT_EQ(r->y(), prev->y() + prev->height() + list.gap);
      }
      EXPECT_EQ(std::count(list._itemPool.begin(), list._itemPool.end(), r), 0);
    }
  }

  std::shared_ptr<fl::Stage> stage = std::make_shared<fl::Stage>(960, 640);
  double wall = 1'000'000;
  int made = 0;
};

TEST_F(VerticalListTest, StepsFollowTheWallClockRoundedHalfUp) {
  auto text = std::make_shared<CountingScroller>(tallContent(1000), 400, 400);
  stage->addChild(text);
  rt::Event frame(rt::Event::ENTER_FRAME);
  text->dispatchEvent(frame);
  // The first frame has no earlier one to measure from, so it runs no step.
  EXPECT_EQ(text->steps, 0);
  struct Case {
    double ms;
    int steps;
  };
  // The counts fit 30 steps a second: 50 ms is 1.5 steps and gives 2, 16.7 ms is 0.501 and gives
  // 1. The two frames of 10 ms are 0.3 each and give none, so fractions are not carried over;
  // added up, 0.6 would have made a step.
  for (const Case c : {Case{100, 3}, Case{50, 2}, Case{16.7, 1}, Case{10, 0}, Case{10, 0}}) {
    text->steps = 0;
    wall += c.ms;
    rt::Event f(rt::Event::ENTER_FRAME);
    text->dispatchEvent(f);
    EXPECT_EQ(text->steps, c.steps) << c.ms;
  }
}

TEST_F(VerticalListTest, ReleaseSpeedsOfTheTextAndTheList) {
  auto text = std::make_shared<CVerticalScroller>(tallContent(1000), 400, 400);
  stage->addChild(text);
  stage->mouseDown(50, 300);
  stage->mouseMove(50, 290);
  text->update();
  // The text moves by 0.8 of the finger's 10 pixels. The release multiplies that speed by 1.5 to
  // 12, and the first sliding step covers 12 * 0.8 * 0.8 = 7.68.
  EXPECT_DOUBLE_EQ(text->speed, 8);
  EXPECT_DOUBLE_EQ(text->maskRect.y, 8);
  stage->mouseUp(50, 290);
  EXPECT_TRUE(text->isSlide);
  EXPECT_DOUBLE_EQ(text->speed, 12);
  text->update();
  EXPECT_DOUBLE_EQ(text->maskRect.y, 8 + 7.68);
  text->removeFromParent();

  auto list = makeList(10, 100, 8);
  stage->mouseDown(50, 300);
  stage->mouseMove(50, 290);
  list->update();
  // The list follows the finger's full 10 pixels, is released at 15 and slows only once before it
  // moves: 15 * 0.8 = 12.
  EXPECT_DOUBLE_EQ(list->speed, 10);
  stage->mouseUp(50, 290);
  EXPECT_DOUBLE_EQ(list->speed, 15);
  list->update();
  EXPECT_DOUBLE_EQ(list->maskRect.y, 10 + 12);
}

TEST_F(VerticalListTest, AReleaseOutOfRangeRollsBackInSteps) {
  auto text = std::make_shared<CVerticalScroller>(tallContent(1000), 400, 400);
  stage->addChild(text);
  struct Case {
    double from;
    std::vector<double> steps;
  };
  // Content of 1000 in a viewport of 400 scrolls from 0 to 600. Each step brings it back by at
  // most 50, so -100 takes two steps, while 635 and -8 are within one step of the edge and land
  // exactly on it.
  for (const Case& c : {Case{-100, {-50, 0}}, Case{635, {600}}, Case{-8, {0}}}) {
    text->maskRect.y = c.from;
    text->isMove = true;
    stage->mouseUp(900, 600);
    EXPECT_TRUE(text->isAutoRoll) << c.from;
    for (double y : c.steps) {
      text->update();
      EXPECT_DOUBLE_EQ(text->maskRect.y, y) << c.from;
    }
    // Arriving does not end the roll; one more step finds the position in range and clears the
    // flag without moving.
    text->update();
    EXPECT_FALSE(text->isAutoRoll);
    EXPECT_DOUBLE_EQ(text->maskRect.y, c.steps.back());
  }
}

TEST_F(VerticalListTest, ADragOverScrolledTextMovesByItsShareOfTheFingersTravel) {
  auto text = std::make_shared<CVerticalScroller>(tallContent(2000), 400, 400);
  text->setY(100);
  stage->addChild(text);
  text->scrollToY(600);
  // Inside the viewport (stage y 100 to 500), whatever the scroll position.
  stage->mouseDown(50, 450);
  ASSERT_TRUE(text->isMove);
  for (int y = 440; y >= 400; y -= 10) {
    stage->mouseMove(50, y);
    text->update();
  }
  EXPECT_DOUBLE_EQ(text->maskRect.y, 600 + 0.8 * 50);
  stage->mouseUp(50, 400);
  stage->mouseDown(50, 520);
  EXPECT_FALSE(text->isMove);
}

TEST_F(VerticalListTest, APressOutsideNeitherStartsNorStops) {
  auto text = std::make_shared<CVerticalScroller>(tallContent(1000), 400, 400);
  stage->addChild(text);
  stage->mouseDown(50, 300);
  stage->mouseMove(50, 250);
  text->update();
  stage->mouseUp(50, 250);
  ASSERT_TRUE(text->isSlide);
  // x 600 is right of the 400 wide viewport, so this press must not take hold of the text or halt
  // its slide.
  stage->mouseDown(600, 300);
  EXPECT_FALSE(text->isMove);
  EXPECT_TRUE(text->isSlide);
  stage->mouseMove(600, 100);
  const double y = text->maskRect.y;
  text->update();
  EXPECT_GT(text->maskRect.y, y);
}

TEST_F(VerticalListTest, WindowIsEvenAndShortListsNeverSlide) {
  auto list = makeList(3, 50, 7);
  EXPECT_EQ(list->addNum, 6);
  EXPECT_EQ(list->currentItems.size(), 3u);
  stage->mouseDown(50, 300);
  for (int y = 290; y > 0; y -= 10) {
    stage->mouseMove(50, y);
    list->update();
  }
  stage->mouseUp(50, 10);
  // Gives the list time to roll back after the release, since three rows of 50 do not fill the
  // viewport.
  for (int i = 0; i < 40; ++i) list->update();
  EXPECT_EQ(list->startIndex, 0);
  EXPECT_EQ(list->endIndex, 3);
  EXPECT_NEAR(list->maskRect.y, 0, 1e-9);
  expectWindow(*list);
}

TEST_F(VerticalListTest, ScrollToEndShowsTheLastWindow) {
  struct Case {
    int h;
    double y;
  };
  // The position counts from the top of the six-row window, not of all 50 rows: 6 * 100 - 400 =
  // 200, and 6 * 50 = 300 fits the viewport, so it stays at 0.
  for (const Case c : {Case{100, 200}, Case{50, 0}}) {
    auto list = makeList(50, c.h);
    list->scrollToEnd();
    EXPECT_EQ(list->startIndex, 44);
    EXPECT_EQ(list->endIndex, 50);
    EXPECT_EQ(list->currentItems.front()->index(), 44);
    EXPECT_EQ(list->currentItems.back()->index(), 49);
    EXPECT_DOUBLE_EQ(list->maskRect.y, c.y) << c.h;
    expectWindow(*list);
    list->removeFromParent(true);
    EXPECT_TRUE(list->currentItems.empty());
  }
}

TEST_F(VerticalListTest, DraggingSlidesTheWindowAndReusesPooledRenderers) {
  auto list = makeList(50, 100);
  stage->mouseDown(50, 390);
  int y = 390;
  for (int step = 0; step < 300; ++step) {
    y = y > 20 ? y - 30 : 390;
    if (y == 390) {
      stage->mouseUp(50, 20);
      stage->mouseDown(50, 390);
    }
    stage->mouseMove(50, y);
    list->update();
    expectWindow(*list);
    // Six rows fill the window, so a seventh is the only spare allowed however far the list is
    // dragged.
    EXPECT_LE(made, 7);
    if (HasFailure()) FAIL() << "step " << step;
  }
  EXPECT_GT(list->startIndex, 10);
  // And back up.
  stage->mouseUp(50, y);
  for (int step = 0; step < 300; ++step) {
    // The button is up at first, so these moves drag nothing until y wraps to 10 and a new press
    // is made.
    y = y < 370 ? y + 30 : 10;
    if (y == 10) {
      stage->mouseUp(50, 380);
      stage->mouseDown(50, 10);
    }
    stage->mouseMove(50, y);
    list->update();
    expectWindow(*list);
  }
  EXPECT_LE(made, 7);
}
