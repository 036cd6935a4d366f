// Horizontal paging of the list (one item centred per page, renderers only for the pages in view, page
// index, scroll to a page, a released drag coming to rest on a page) and the page indicator (clamped
// selection, "change" only on a real change, its symbols).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ctl/List.h"
#include "ctl/PageIndicator.h"
#include "fl/Stage.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "support/ManualLoop.h"

namespace {

// A 300 x 100 page-sized item.
class Page : public ctl::FeathersControl, public ctl::IListItemRenderer {
 public:
  // Narrower than the 400 px list, so a centred item leaves (400 - 300) / 2 = 50 px on each side,
  // the x the tests expect at rest.
  Page() { setSize(300, 100); }
  const rt::Value& data() const override { return data_; }
  void setData(const rt::Value& v) override { data_ = v; }
  int index() const override { return index_; }
  void setIndex(int v) override { index_ = v; }
  std::shared_ptr<ctl::List> owner() const override { return owner_.lock(); }
  void setOwner(const std::shared_ptr<ctl::List>& v) override { owner_ = v; }
  bool isSelected() const override { return false; }
  void setIsSelected(bool) override {}

 private:
  rt::Value data_;
  int index_ = -1;
  // Weak because the list holds its renderers: a strong pointer back would close an ownership
  // cycle.
  std::weak_ptr<ctl::List> owner_;
};

class PagedListTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage = fl::Stage::main();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), stage, fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
    list = std::make_shared<ctl::List>();
    list->setSize(400, 100);
    ctl::ListLayout layout{ctl::ListLayout::Direction::Horizontal, 100};
    layout.horizontalPaging = true;
    list->setLayout(layout);
    list->setSnapToPages(true);
    list->setHorizontalScrollPolicy(ctl::ScrollPolicy::ON);
    // Counts the renderers made, which lets a test tell reuse from a new renderer for each page.
    list->setItemRendererFactory([this] {
      ++made;
      return std::make_shared<Page>();
    });
    list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array({"a", "b", "c", "d"})));
    std::static_pointer_cast<gpu::Sprite>(engine->root())->addChild(list);
    // The list gets its renderers during a frame, so one runs here before a test body reads them.
    frame();
  }
  void TearDown() override {
    // Released in the reverse order of SetUp: the list, the engine it is shown by, then the stage.
    list.reset();
    engine.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  // A thirtieth of a second is 33.3 ms; the extra half keeps rounding from leaving a step just
  // short of it.
  void frame() { advance(1000.0 / 30 + 0.5); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Each live renderer as "item@x", with x relative to the list's view and cut to whole pixels.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& r : list->activeRenderers())
      out.push_back(dynamic_cast<Page*>(r.get())->data().toString() + "@" + std::to_string(static_cast<int>(r->x())));
    return out;
  }
  // A drag from x0 to x1 over the list, 20 px a frame, then a release.
  void drag(double x0, double x1) {
    stage->mouseDown(x0, 50);
    frame();
    const double step = x1 > x0 ? 20 : -20;
    // The end test follows the sign of the step: 350 to 150 gives ten moves, 330 down to 150.
    for (double x = x0 + step; (step > 0) ? x <= x1 : x >= x1; x += step) {
      stage->mouseMove(x, 50);
      frame();
    }
    stage->mouseUp(x1, 50);
    // About one second, time for the throw to settle before the position is read.
    frames(30);
  }
  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<ctl::List> list;
  int made = 0;
};

TEST_F(PagedListTest, OnePageIsLiveAtRestAndEachItemIsCentredOnItsPage) {
  EXPECT_EQ(shown(), std::vector<std::string>{"a@50"});
  // Four pages of 400 less the one in view: 1600 - 400.
  EXPECT_EQ(list->maxScrollPosition(), 1200);
  list->scrollToPageIndex(2, 0);
  frame();
  EXPECT_EQ(list->horizontalPageIndex(), 2);
  EXPECT_EQ(shown(), std::vector<std::string>{"c@50"});
  // Between two pages both are live; the renderers are reused from page to page.
  list->setHorizontalScrollPosition(1000);
  frame();
  // Page 2 starts at 800 and page 3 at 1200, so the items lie at 850 and 1250; less the scroll of
  // 1000 that is -150 and 250.
  EXPECT_EQ(shown(), (std::vector<std::string>{"c@-150", "d@250"}));
  // 1000 / 400 = 2.5 pages, and the half rounds up.
  EXPECT_EQ(list->horizontalPageIndex(), 3);
  EXPECT_LE(made, 3);
  list->scrollToPageIndex(9, 0);
  frame();
  EXPECT_EQ(list->horizontalPageIndex(), 3) << "past the last page: the last";
}

TEST_F(PagedListTest, AReleasedDragComesToRestOnAPage) {
  struct Case {
    double from, to;
    int page;
  } cases[] = {
      {350, 150, 1},  // thrown forward
      {150, 330, 0},  // thrown back
      {350, 10, 1},   // a long throw turns one page only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    list->scrollToPageIndex(0, 0);
    frame();
    // A throw back needs a page to go back to, so this case starts from page 1.
    if (c.page == 0) {
      list->scrollToPageIndex(1, 0);
      frame();
    }
    drag(c.from, c.to);
    EXPECT_EQ(list->horizontalPageIndex(), c.page);
    EXPECT_EQ(list->horizontalScrollPosition(), c.page * 400.0);
  }
}

TEST_F(PagedListTest, ThePageIndicatorClampsAndTellsOnlyRealChanges) {
  auto shared = std::make_shared<ctl::PageIndicator>();
  std::static_pointer_cast<gpu::Sprite>(engine->root())->addChild(shared);
  ctl::PageIndicator& indicator = *shared;
  int changes = 0;
  indicator.addEventListener(gpu::Event::CHANGE, [&](gpu::Event&) { ++changes; });
  EXPECT_EQ(indicator.pageCount(), 1);
  // With one page, 3 is clamped to 0, which is already selected, so no event follows.
  indicator.setSelectedIndex(3);
  EXPECT_EQ(indicator.selectedIndex(), 0);
  EXPECT_EQ(changes, 0);
  indicator.setPageCount(5);
  indicator.setSelectedIndex(4);
  indicator.setSelectedIndex(9);
  indicator.setSelectedIndex(-1);
  EXPECT_EQ(indicator.selectedIndex(), 0);
  // Index 4 is a change, 9 is clamped to the same 4 and is none, and -1 is clamped to 0 and is the
  // second.
  EXPECT_EQ(changes, 2);
  indicator.setSelectedIndex(4);
  indicator.setPageCount(2);
  EXPECT_EQ(indicator.selectedIndex(), 1) << "a smaller count pulls the selection back";
  // Two more: the move to 4, then the pull from 4 to 1 when the count shrinks.
  EXPECT_EQ(changes, 4);
  indicator.setPageCount(0);
  EXPECT_EQ(indicator.selectedIndex(), 0);
  indicator.setNormalSymbolFactory([] { return std::make_shared<gpu::Quad>(6, 6, 0xFFFFFF); });
  indicator.setSelectedSymbolFactory([] { return std::make_shared<gpu::Quad>(8, 8, 0xFF0000); });
  indicator.setGap(4);
  indicator.setPageCount(3);
  frame();
  EXPECT_EQ(indicator.numChildren(), 3);
  // The selected symbol is the 8 px one and the two others are 6 px wide, with a gap of 4 between
  // neighbours: 28.
  EXPECT_EQ(indicator.width(), 8 + 4 + 6 + 4 + 6);
}

}  // namespace
