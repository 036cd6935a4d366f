/*
 * Drives a touch list through simulated mouse input and checks which rows it selects, where it
 * scrolls and how few row renderers it creates. The list tests hang a 400 by 300 list of 100-high
 * rows straight on the engine's root, so three rows fill the view and a fourth shows while it is
 * scrolled between rows. Input only takes effect as frames pass, so the helpers run a frame after
 * each press, move and release. The last test repeats the scrolling inside a director scene and
 * reads pixels back from a snapshot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fl/Stage.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "support/GpuEngine.h"
#include "support/ManualLoop.h"
#include "tw/TweenLite.h"
#include "ui/VUXList.h"
#include "ui/VUXListItem.h"
#include "ui/VUXDirector.h"

namespace {

// The size is fixed here because the tests compute positions from it: row i covers i * 100 to i *
// 100 + 100. Counting refreshes shows how often data was redrawn, not merely set.
struct Row : VUXListItem {
  Row() {
    setItemWidth(400);
    setItemHeight(100);
  }
  void refreshData() override { ++refreshes; }
  int refreshes = 0;
};

// Each item is an object of its own, so sameReference can tell which item a renderer holds, and
// its id equals its starting index.
rt::Value rows(int n) {
  rt::Value a = rt::Value::array();
  for (int i = 0; i < n; ++i) a.push(rt::Value::object({{"id", i}}));
  return a;
}

}  // namespace

class GpuListTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage = fl::Stage::main();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), stage, fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
    root = std::static_pointer_cast<gpu::Sprite>(engine->root());
  }
  // The objects are let go from the inside out, the list before the root and engine that carry it,
  // and all of them before the base fixture ends the loop.
  void TearDown() override {
    list.reset();
    root.reset();
    engine.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  // A thirtieth of a second plus half a millisecond, about 33.8 ms, so that rounding cannot leave
  // the clock just short of the next frame.
  void frame() { advance(1000.0 / 30 + 0.5); }
  void makeList(int count) {
    list = std::make_shared<VUXList>();
    list->setSize(400, 300);
    // Each renderer made is also kept in made, so its size counts creations and does not shrink
    // when the list drops or hides a row.
    list->setItemRendererFactory([this] {
      auto r = std::make_shared<Row>();
      made.push_back(r);
      return r;
    });
    list->setDataProvider(std::make_shared<ctl::ListCollection>(rows(count)));
    list->addEventListener(gpu::Event::CHANGE, [this](gpu::Event&) { ++changes; });
    list->addEventListener(ctl::List::SCROLL, [this](gpu::Event&) { ++scrolls; });
    root->addChild(list);
    frame();
  }
  void tap(double x, double y) {
    stage->mouseDown(x, y);
    frame();
    stage->mouseUp(x, y);
    frame();
  }
  // A press, moves by dy a frame, and a release where the last move ended.
  void drag(double x, double y, double dy, int moves) {
    stage->mouseDown(x, y);
    frame();
    for (int i = 1; i <= moves; ++i) {
      stage->mouseMove(x, y + dy * i);
      frame();
    }
    stage->mouseUp(x, y + dy * moves);
    frame();
  }
  std::shared_ptr<Row> rowAt(int index) { return std::static_pointer_cast<Row>(list->getItemRendererAtIndex(index)); }

  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<gpu::Sprite> root;
  std::shared_ptr<VUXList> list;
  std::vector<std::shared_ptr<Row>> made;
  int changes = 0, scrolls = 0;
};

TEST_F(GpuListTest, ATapSelectsAndUnselectsThePrevious) {
  makeList(20);
  tap(50, 50);
  EXPECT_EQ(list->selectedIndex(), 0);
  ASSERT_TRUE(rowAt(0));
  EXPECT_TRUE(rowAt(0)->isSelected());
  EXPECT_TRUE(list->selectedItem().sameReference(list->dataProvider()->getItemAt(0)));
  tap(50, 150);
  EXPECT_EQ(list->selectedIndex(), 1);
  EXPECT_FALSE(rowAt(0)->isSelected());
  EXPECT_TRUE(rowAt(1)->isSelected());
  tap(50, 150);  // no deselect
  EXPECT_EQ(list->selectedIndex(), 1);
  EXPECT_EQ(changes, 2);
}

// The drag travels 4 * 30 = 120 up and is released at y 130, still inside the list, so it is the
// movement that prevents a selection there. The second gesture starts on row 0 and ends at x 600,
// outside the 400-wide list.
TEST_F(GpuListTest, ADragOrAnEndOutsideDoesNotSelect) {
  makeList(20);
  drag(50, 250, -30, 4);
  EXPECT_EQ(list->selectedIndex(), -1);
  EXPECT_GT(scrolls, 0);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_FALSE(list->isScrolling());
  stage->mouseDown(50, 50);
  frame();
  stage->mouseMove(600, 50);
  frame();
  stage->mouseUp(600, 50);
  frame();
  EXPECT_EQ(list->selectedIndex(), -1);
}

TEST_F(GpuListTest, TheSameDataTwiceRedrawsOnce) {
  auto row = std::make_shared<Row>();
  root->addChild(row);
  frame();
  const int base = row->refreshes;
  const rt::Value item = rt::Value::object({{"id", 1}});
  // Data and index change before a single frame, so they share one refresh. Setting the identical
  // object again must add none, which is why the total is base + 1.
  row->setData(item);
  row->setIndex(3);
  frame();
  row->setData(item);
  frame();
  EXPECT_EQ(row->refreshes, base + 1);
  EXPECT_EQ(row->width(), 400);
  EXPECT_EQ(row->height(), 100);
}

TEST_F(GpuListTest, RenderersOnlyForItemsInView) {
  makeList(200);
  ASSERT_TRUE(rowAt(0));
  EXPECT_TRUE(rowAt(0)->data().sameReference(list->dataProvider()->getItemAt(0)));
  EXPECT_FALSE(rowAt(3));
  // Row 100 starts at 100 * 100 = 10000, which is within the range, so it lands exactly at the top
  // and rows 100 to 102 fill the view.
  list->scrollToDisplayIndex(100);
  frame();
  EXPECT_EQ(list->verticalScrollPosition(), 100 * 100);
  EXPECT_FALSE(rowAt(0));
  ASSERT_TRUE(rowAt(100));
  EXPECT_EQ(rowAt(100)->index(), 100);
  EXPECT_EQ(list->displayItemRenders().size(), 3u);
  // Row 199 would start at 19900, but the content is 20000 high and the view 300, so the position
  // stops at 19700 with that row at the bottom.
  list->scrollToDisplayIndex(199);
  frame();
  EXPECT_EQ(list->verticalScrollPosition(), 200 * 100 - 300);
  EXPECT_TRUE(rowAt(199));
  EXPECT_FALSE(VUXList().getItemRendererAtIndex(0));
  EXPECT_FALSE(list->getItemRendererAtIndex(500));
}

TEST_F(GpuListTest, TouchScrollingKeepsTheRenderersFew) {
  makeList(200);
  for (int round = 0; round < 4; ++round) {
    // Each round pulls 6 * 45 = 270 upwards. The ten frames after it check the limit of four while
    // the list may still be coasting, when rows change hands.
    drag(50, 280, -45, 6);
    for (int i = 0; i < 10; ++i) {
      frame();
      EXPECT_LE(list->activeRenderers().size(), 4u);
    }
  }
  EXPECT_GT(list->verticalScrollPosition(), 300);
  EXPECT_LE(made.size(), 4u);
  engine->stage()->validateTree();  // as before a picture is drawn
  for (const auto& r : list->displayItemRenders()) {
    EXPECT_TRUE(r->data().sameReference(list->dataProvider()->getItemAt(r->index())));
    // A renderer's y is measured from the top of the view, not of the content: row 7 at scroll
    // position 650 sits at 50.
    EXPECT_NEAR(r->y(), r->index() * 100 - list->verticalScrollPosition(), 1e-9);
  }
}

TEST_F(GpuListTest, AReleasePastTheEndThrowsBackAndATouchStopsAThrow) {
  makeList(10);
  // The pull is 4 * 40 = 160, so at a third of the travel the position may reach about -53.3 but
  // no further.
  drag(50, 100, 40, 4);  // pulled down past the top: a third of the travel
  EXPECT_LT(list->verticalScrollPosition(), 0);
  EXPECT_GE(list->verticalScrollPosition(), -160 / 3.0 - 1e-9);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(list->verticalScrollPosition(), 0);
  EXPECT_FALSE(list->isScrolling());

  // Ten rows give a scroll range of 1000 - 300 = 700. This pull of 180 leaves room to coast, so
  // the list is still moving when the next press arrives.
  drag(50, 280, -60, 3);
  ASSERT_TRUE(list->isScrolling());
  frame();
  stage->mouseDown(50, 150);
  frame();
  EXPECT_FALSE(list->isScrolling());
  const double held = list->verticalScrollPosition();
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(list->verticalScrollPosition(), held);
  stage->mouseUp(50, 150);
  frame();
  EXPECT_GE(list->verticalScrollPosition(), 0);
  EXPECT_LE(list->verticalScrollPosition(), list->maxScrollPosition());
}

TEST_F(GpuListTest, RefreshAllRedrawsEveryShownRendererOnce) {
  makeList(20);
  std::vector<int> before;
  for (const auto& r : list->displayItemRenders()) before.push_back(std::static_pointer_cast<Row>(r)->refreshes);
  // Two requests before the same frame must merge into one refresh per shown row.
  list->refreshAll();
  list->refreshAll();
  frame();
  size_t i = 0;
  for (const auto& r : list->displayItemRenders())
    EXPECT_EQ(std::static_pointer_cast<Row>(r)->refreshes, before[i++] + 1);
}

// ---- a GPU scene of the director with a long list, scrolled through the display list's mouse

class GpuListSceneTest : public GpuEngineTest {};

TEST_F(GpuListSceneTest, EndToEndAListOf200RowsScrollsByTouch) {
  auto scene = std::make_shared<VUXLayerScene>();
  VUXDirector::o()->pushScene(scene);
  frame();
  ASSERT_TRUE(starling->isStarted());
  auto list = std::make_shared<VUXList>();
  list->setSize(400, 300);
  int made = 0;
  list->setItemRendererFactory([&made] {
    ++made;
    auto r = std::make_shared<Row>();
    // The quad is four units shorter than its row, so a thin gap separates neighbours, and its
    // colour is what the snapshot looks for.
    r->addChild(std::make_shared<gpu::Quad>(400, 96, 0x406080));
    return r;
  });
  list->setDataProvider(std::make_shared<ctl::ListCollection>(rows(200)));
  list->setX(100);
  list->setY(100);
  scene->normalLayer()->addChild(list);
  frame();
  ASSERT_TRUE(list->getItemRendererAtIndex(0));
  // Three flicks upwards, each let go to its rest.
  double last = 0;
  for (int flick = 0; flick < 3; ++flick) {
    stage->mouseDown(300, 380);
    frame();
    // Five moves, to 340, 290, 240, 190 and 140, carry the finger 240 upwards from 380.
    for (int y = 340; y >= 140; y -= 50) {
      stage->mouseMove(300, y);
      frame();
    }
    stage->mouseUp(300, 140);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_FALSE(list->isScrolling());
    EXPECT_GT(list->verticalScrollPosition(), last);
    last = list->verticalScrollPosition();
  }
  EXPECT_LE(made, 4);
  EXPECT_FALSE(list->getItemRendererAtIndex(0));
  // The row under the finger now is the one a tap selects.
  const int under = static_cast<int>((list->verticalScrollPosition() + 150) / 100);
  // The list begins at stage y 100, so the press at 250 is 150 below its top. At a scroll position
  // of 620, for instance, that is content offset 770, row 7.
  stage->mouseDown(300, 250);
  frame();
  stage->mouseUp(300, 250);
  frame();
  EXPECT_EQ(list->selectedIndex(), under);
  auto chosen = list->getItemRendererAtIndex(under);
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->isSelected());
  auto png = starling->snapshot();
  ASSERT_TRUE(png);
  EXPECT_EQ(png->getPixel32(300, 250) & 0xFFFFFF, 0x406080u);  // a row drawn there
  EXPECT_NE(png->getPixel32(300, 90) & 0xFFFFFF, 0x406080u);   // clipped above the list
}
