/*
 * Checks a scrolling grid that serves a long list from a small pool of renderers. Item c is shown
 * by the renderer in slot c % pool size, and most tests compare that rule with the real state
 * after a reload, scroll, insertion or removal. The data provider has to be replaced before the
 * matching reload call, because the grid is told only the index that changed. Positions are the
 * grid's own y, which goes negative as the list scrolls down. The remaining tests cover the cell
 * layout, the display object helpers and a list view that owns such a grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "StageFixture.h"
#include "fl/Display.h"
#include "fl/Stage.h"
#include "support/ManualLoop.h"
#include "ui/CListBase.h"
#include "ui/CObjectUtil.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"

namespace {

// Records what the grid asks of a renderer. The log is shared by the whole pool, so it gives the
// order of refreshes across renderers; it may stay null where only the counts matter.
struct CountingRender : CListItemRender {
  void refreshData() override {
    ++refreshes;
    if (log) log->push_back(index());
  }
  void destroy() override { ++destroyed; }
  int refreshes = 0;
  int destroyed = 0;
  std::vector<int>* log = nullptr;
};

// Separate objects, so that a renderer's data can be matched to its item by reference.
rt::Value items(int n) {
  rt::Value a = rt::Value::array();
  for (int i = 0; i < n; ++i) a.push(rt::Value::object({{"id", i}}));
  return a;
}

}  // namespace

class ReuseGridTest : public StageTest {
 protected:
  // The grid is destroyed while the stage still exists. A test that has destroyed it already
  // resets box, so this does not run a second time.
  void TearDown() override {
    if (box) box->destroy();
    box.reset();
    StageTest::TearDown();
  }
  // The mail list's shape: one 946 x 111 row a line, pitch 121, viewport 455 high.
  void makeMailList(int count, int pool = 8) {
    box = std::make_shared<CReuseScrollGrid>(950, 455, 2, 1, 946, 111, 4, 10, true);
    // The factory has to be in place before initReuseItem fills the pool, and the data before
    // reload lays out the cells.
    box->itemRendererFactory = [this] {
      auto r = std::make_shared<CountingRender>();
      r->log = &refreshLog;
      renderers.push_back(r);
      return r;
    };
    box->initReuseItem(pool);
    box->dataProvider = items(count);
    box->reload();
    stage->addChild(box);
  }
  // Takes a grid position, so scrolling down needs a negative y. The five frames let the short
  // animated move run to its end before anything is checked.
  void scrollTo(int y) {
    box->scroller->scrollTo(0, y, 100);
    for (int i = 0; i < 5; ++i) frame();
  }
  // The items whose cells reach into the viewport.
  std::set<int> visibleItems() const {
    std::set<int> out;
    const double gy = box->grid->y();
    // Computed from the cell bounds and not from the renderers, so it is an independent measure of
    // what should show. The edges differ: a cell whose bottom just touches the top edge still
    // counts, while one that starts exactly at the lower edge does not. With the grid at y -111,
    // cell 0 ends at 0 and is in; at -112 it is out.
    const auto& cells = box->grid->bounds;
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i].bottom() + gy >= 0 && cells[i].top() + gy < box->scrollHeight) out.insert(static_cast<int>(i));
    return out;
  }
  // Every renderer once in the pool; every visible cell served by its slot's renderer with its item;
  // every other renderer hidden.
  void expectConsistent() {
    const auto& units = box->units();
    ASSERT_EQ(units.size(), renderers.size());
    std::set<const fl::DisplayObject*> seen;
    for (const auto& u : units) {
      ASSERT_TRUE(u);
      EXPECT_TRUE(seen.insert(u.get()).second) << "a renderer twice in the pool";
    }
    const auto shown = visibleItems();
    const size_t n = units.size();
    for (int c : shown) {
      // The slot follows from the item alone: with eight renderers, item 18 must be in slot 2. A
      // renderer holding the right item in another slot fails here.
      auto r = std::static_pointer_cast<CountingRender>(units[static_cast<size_t>(c) % n]);
      EXPECT_TRUE(r->visible()) << c;
      EXPECT_EQ(r->index(), c);
      EXPECT_TRUE(r->data().sameReference(box->dataProvider[c])) << c;
      EXPECT_EQ(r->y(), box->grid->bounds.at(static_cast<size_t>(c)).y);
    }
    // The loop above proves that the visible cells are served. Equal totals then prove that no
    // spare renderer is left showing.
    int visibleCount = 0;
    for (const auto& u : units) visibleCount += u->visible() ? 1 : 0;
    EXPECT_EQ(visibleCount, static_cast<int>(shown.size()));
  }

  std::shared_ptr<CReuseScrollGrid> box;
  std::vector<std::shared_ptr<CountingRender>> renderers;
  std::vector<int> refreshLog;
};

TEST_F(ReuseGridTest, LayoutFillsRowsOrColumnsWithoutATrailingGap) {
  struct Case {
    int dir, item;
    fl::Point at;
  };
  // Cells are 190 apart across and 110 down. Direction 2 fills rows of three, so item 4 is column
  // 1 of row 1, at (190, 110), and item 3 starts row 1 at (0, 110). Direction 1 fills columns,
  // which swaps the places of items 1 and 3 and leaves item 4 where it was.
  const Case cases[] = {{2, 4, {190, 110}}, {2, 1, {190, 0}}, {2, 3, {0, 110}},
                        {1, 4, {190, 110}}, {1, 1, {0, 110}}, {1, 3, {190, 0}}};
  for (const auto& c : cases) {
    CReuseGrid grid(c.dir, 3, 180, 100, 10, 10);
    grid.setItemNum(7);
    ASSERT_TRUE(grid.cell(c.item)) << c.dir << " " << c.item;
    EXPECT_EQ((fl::Point{grid.cell(c.item)->x, grid.cell(c.item)->y}), c.at) << c.dir << " " << c.item;
    EXPECT_FALSE(grid.cell(7));
  }
  CReuseGrid rows(2, 3, 180, 100, 10, 10);
  rows.setItemNum(7);
  // Seven items need three rows of three. The gap after the last cell is left out: 3 * 190 - 10 =
  // 560 and 3 * 110 - 10 = 320.
  EXPECT_EQ(rows.width(), 560);
  EXPECT_EQ(rows.height(), 320);
  EXPECT_EQ(rows.getItemPositionByIndex(3), (fl::Point{0, 300}));
}

TEST_F(ReuseGridTest, ReloadShowsOnlyTheVisibleCells) {
  makeMailList(30);
  EXPECT_EQ(box->scrollDirection, CDisplayConst::DIRECTION_VERTICAL);
  EXPECT_EQ(box->grid->height(), 30 * 121 - 10);
  expectConsistent();
  // The cells start at 0, 121, 242, 363 and 484, so the fifth begins below the 455-high viewport.
  // Four of the eight renderers stay hidden, and the log shows that they were not refreshed
  // either.
  EXPECT_EQ(visibleItems(), (std::set<int>{0, 1, 2, 3}));
  for (int i = 4; i < 8; ++i) EXPECT_FALSE(renderers[static_cast<size_t>(i)]->visible());
  EXPECT_EQ(refreshLog, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(renderers[0]->cacheAsBitmap());
  EXPECT_EQ(renderers[0]->owner(), box);
}

TEST_F(ReuseGridTest, ScrollingRefreshesOnlyCellsThatCameIntoView) {
  makeMailList(30);
  std::set<int> before = visibleItems();
  // Steps of 37 are shorter than the pitch of 121, so no step skips a row and many bring in none.
  // The scroll range is 3620 - 455 = 3165, so -3000 never touches the end.
  for (int y = 0; y >= -3000; y -= 37) {
    refreshLog.clear();
    box->scroller->scrollTo(0, y, 0);
    frame();
    const std::set<int> now = visibleItems();
    std::set<int> arrived;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::inserter(arrived, arrived.begin()));
    EXPECT_EQ(std::set<int>(refreshLog.begin(), refreshLog.end()), arrived) << y;
    // The sets alone would hide a cell refreshed twice in one step; comparing the sizes catches
    // it.
    EXPECT_EQ(refreshLog.size(), arrived.size()) << y;
    expectConsistent();
    before = now;
  }
}

TEST_F(ReuseGridTest, RowsScrolledSidewaysShowTheirVisibleCellsInEveryRow) {
  // Three rows of five 100 x 50 cells (pitch 110 across) behind a 250 x 200 viewport, scrolled to
  // x -250: the last three cells of every row show.
  box = std::make_shared<CReuseScrollGrid>(250, 200, 3, 5, 100, 50, 10, 10, false);
  box->itemRendererFactory = [this] {
    renderers.push_back(std::make_shared<CountingRender>());
    return renderers.back();
  };
  box->initReuseItem(15);
  box->dataProvider = items(15);
  box->reload();
  stage->addChild(box);
  EXPECT_EQ(box->scrollDirection, CDisplayConst::DIRECTION_HORIZONTAL);
  // Column 2 covers 220 to 320 and so still reaches into view at -250, while column 1 ends at 210
  // and is gone. Items count along the rows, so the visible ones are not one unbroken range: 2 to
  // 4, 7 to 9 and 12 to 14.
  box->scroller->scrollTo(-250, 0, 0);
  frame();
  ASSERT_EQ(box->grid->x(), -250);
  std::set<int> shown;
  for (const auto& r : renderers)
    if (r->visible()) shown.insert(r->index());
  EXPECT_EQ(shown, (std::set<int>{2, 3, 4, 7, 8, 9, 12, 13, 14}));
}

TEST_F(ReuseGridTest, InsertAtTheTopMovesTheShownRenderersDown) {
  makeMailList(30);
  // A copy of the pool's order, needed because the insertion rearranges the slots themselves.
  const std::vector<std::shared_ptr<fl::DisplayObject>> old(box->units().begin(), box->units().end());
  refreshLog.clear();
  rt::ValueList list = box->dataProvider.items();
  list.insert(list.begin(), rt::Value::object({{"id", 100}}));
  box->dataProvider = rt::Value::array(std::move(list));
  // Items 0 to 3 become 1 to 4, so their renderers must move one slot on with their content kept.
  // Only the new item is drawn, which is why the log holds a single 0.
  box->reload_addItemAtIndex(0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box->units()[static_cast<size_t>(i) + 1], old[static_cast<size_t>(i)]);
    EXPECT_EQ(std::static_pointer_cast<CListItemRender>(old[static_cast<size_t>(i)])->index(), i + 1);
  }
  EXPECT_EQ(refreshLog, std::vector<int>{0});
  expectConsistent();
}

TEST_F(ReuseGridTest, ScrollToNextAndRowsScrolledPast) {
  makeMailList(30);
  // The target is set by hand, so the results depend on this value and not on where the grid
  // stands. The final -363 is 3 * 121, exactly on a cell's top.
  box->scroller->lastTargetY = -150;
  box->scrollToNext(100);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(box->grid->y(), -363);
  // At a pitch of 121, a target of -300 is about 2.48 rows down and counts as two, and -181 is
  // just under one and a half and counts as one. A positive target, pulled past the top, counts as
  // none.
  box->scroller->lastTargetY = -300;
  EXPECT_EQ(box->getPrevItemCount(), 2);
  box->scroller->lastTargetY = 40;
  EXPECT_EQ(box->getPrevItemCount(), 0);
  box->scroller->lastTargetY = -181;
  EXPECT_EQ(box->getPrevItemCount(), 1);
}

TEST_F(ReuseGridTest, ScrollToIndexBringsTheCellToTheTopAsFarAsTheRangeAllows) {
  makeMailList(30);
  // Cell 5 starts at 5 * 121 = 605 and can reach the top. Cell 29 starts at 3509, past the range
  // of 3165, so the grid stops at its end. With 30 items the last index is 29.
  box->scrollToIndex(5);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(box->grid->y(), -605);
  box->scrollToIndex(29);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(box->grid->y(), -(30 * 121 - 10 - 455));
  box->scrollToIndex(30);  // no cell: nothing
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(box->grid->y(), -(30 * 121 - 10 - 455));
  expectConsistent();
}

TEST_F(ReuseGridTest, AStaleRendererMeetingOneThatStaysGoesFree) {
  // 19 items scrolled to the end: slot 2 shows item 18 while slot 3 still holds item 11 from the way
  // down. Inserting at 15 moves item 18's renderer towards slot 3.
  makeMailList(19);
  // The list is scrolled in small steps so that every slot is used on the way. The range ends at
  // 19 * 121 - 10 - 455 = 1834, so the last steps only press against it. Slot 3 keeps item 11
  // because the next item due there would be 19, which does not exist yet.
  for (int y = 0; y >= -2000; y -= 60) scrollTo(y);
  ASSERT_EQ(std::static_pointer_cast<CListItemRender>(box->units()[2])->index(), 18);
  ASSERT_EQ(std::static_pointer_cast<CListItemRender>(box->units()[3])->index(), 11);
  rt::ValueList list = box->dataProvider.items();
  list.insert(list.begin() + 15, rt::Value::object({{"id", 100}}));
  box->dataProvider = rt::Value::array(std::move(list));
  box->reload_addItemAtIndex(15);
  expectConsistent();
}

TEST_F(ReuseGridTest, SeededInsertsRemovalsAndScrollsKeepThePoolSound) {
  makeMailList(40);
  // The fixed seed repeats the same run each time, so the step number in a failure message is
  // enough to find it again.
  std::mt19937 rng(20261217);
  int nextId = 1000;
  for (int step = 0; step < 400; ++step) {
    rt::ValueList list = box->dataProvider.items();
    const int op = static_cast<int>(rng() % 3);
    if (op == 0) {
      // The extra one lets an insertion land after the last item as well.
      const int k = static_cast<int>(rng() % (list.size() + 1));
      list.insert(list.begin() + k, rt::Value::object({{"id", nextId++}}));
      box->dataProvider = rt::Value::array(std::move(list));
      box->reload_addItemAtIndex(k);
    } else if (op == 1 && list.size() > 1) {
      const int k = static_cast<int>(rng() % list.size());
      list.erase(list.begin() + k);
      box->dataProvider = rt::Value::array(std::move(list));
      box->reload_removeItemAtIndex(k);
    } else {
      // Targets go down to -5999, while 40 items allow only 4375 of travel, so scrolling past the
      // end is part of the mix.
      box->scroller->scrollTo(0, -static_cast<int>(rng() % 6000), 0);
      frame();
    }
    expectConsistent();
    // A failed assertion inside the helper returns from the helper alone, so the loop has to stop
    // by itself to report the first bad step.
    if (HasFailure()) FAIL() << "step " << step;
  }
}

TEST_F(ReuseGridTest, DestroyDisposesOfEveryRendererByItsDestroyMember) {
  makeMailList(10, 5);
  box->destroy();
  for (const auto& r : renderers) {
    EXPECT_EQ(r->destroyed, 1);
    EXPECT_EQ(r->parent(), nullptr);
  }
  EXPECT_TRUE(box->units().empty());
  // Dropped here so that TearDown finds no box and does not destroy it again.
  box.reset();
}

TEST_F(ReuseGridTest, DestroyObjectCallsOnlyAFunctionNamedDestroy) {
  int calls = 0;
  CObjectUtil::destroyObject(rt::Value::object({{"destroy", rt::Value::function([&](const rt::ValueList&) {
                                                   ++calls;
                                                   return rt::Value();
                                                 })}}));
  EXPECT_EQ(calls, 1);
  // A member of that name that is not a function, a missing one and a null value must all be
  // passed over without an error.
  CObjectUtil::destroyObject(rt::Value::object({{"destroy", 3}}));
  CObjectUtil::destroyObject(rt::Value::object());
  CObjectUtil::destroyObject(rt::Value(nullptr));
  auto parent = std::make_shared<fl::Sprite>();
  auto plain = parent->add(std::make_shared<fl::Sprite>());
  // A display object with no such member of its own is still taken off its parent.
  CObjectUtil::destroyObject(rt::Value(std::static_pointer_cast<rt::Object>(plain)));
  EXPECT_EQ(plain->parent(), nullptr);
}

TEST_F(ReuseGridTest, ReplaceAndWrapKeepThePlaceInTheParent) {
  auto parent = std::make_shared<fl::Sprite>();
  auto a = parent->add(std::make_shared<fl::Sprite>());
  auto b = parent->add(std::make_shared<fl::Sprite>());
  b->setX(30);
  b->setY(40);
  auto c = std::make_shared<fl::Sprite>();
  // The newcomer takes over both the index and the position of the one it replaces, which ends up
  // without a parent.
  CObjectUtil::replaceDisplayObject(b, c);
  EXPECT_EQ(parent->getChildIndex(c.get()), 1);
  EXPECT_EQ(c->x(), 30);
  EXPECT_EQ(b->parent(), nullptr);
  auto loose = std::make_shared<fl::Sprite>();
  CObjectUtil::replaceDisplayObject(loose, std::make_shared<fl::Sprite>());  // no parent: nothing
  auto wrapper = std::make_shared<fl::Sprite>();
  // The wrapper takes index 0 from a, and a moves inside it, so the order among the siblings is
  // unchanged.
  CObjectUtil::wrapDisplayObject(a, wrapper);
  EXPECT_EQ(parent->getChildIndex(wrapper.get()), 0);
  EXPECT_EQ(a->parent(), wrapper.get());
  CObjectUtil::removeAllChildren(*parent);
  EXPECT_EQ(parent->numChildren(), 0);
}

namespace {

// Builds its grid in init and never calls reload itself, yet the test expects the first renderer
// to be showing once the view is on the stage. Four renderers suffice for six items, as rows at a
// pitch of 110 put at most four into a 300-high view.
struct MailView : CListBase {
  void init() override {
    auto box = std::make_shared<CReuseScrollGrid>(400, 300, 2, 1, 400, 100, 0, 10);
    box->itemRendererFactory = [] { return std::make_shared<CountingRender>(); };
    box->initReuseItem(4);
    box->dataProvider = items(6);
    setScrollBox(box);
    ++inits;
  }
  int inits = 0;
};

}  // namespace

TEST_F(ReuseGridTest, ListBaseBuildsItsGridOnTheStageAndDestroysItOnDisposal) {
  auto view = std::make_shared<MailView>();
  EXPECT_FALSE(view->scrollBox());
  root->addChild(view);
  ASSERT_TRUE(view->scrollBox());
  EXPECT_EQ(view->inits, 1);
  EXPECT_EQ(view->scrollBox()->parent(), view.get());
  EXPECT_TRUE(view->scrollBox()->units()[0]->visible());
  // Taken before the disposal, since the view gives up its scroll box then and the emptied pool
  // could no longer be reached through it.
  auto grid = view->scrollBox()->getGrid();
  view->removeFromParent(true);
  EXPECT_FALSE(view->scrollBox());
  EXPECT_TRUE(grid->units.empty());
}
