/*
 * Turns a scroll position into a set of shown renderers. A move of the content goes through
 * onPositionChange to refreshItems, which walks the cells in view and sets data only on a renderer
 * whose index differs from the item now in its slot. The reload methods work on that index: reload
 * wipes it to force new data, while the two single-item reloads shift it along with the slots. The
 * grid must be resized before the container measures it, and both before the renderers are
 * refreshed.
 */
#include "ui/CReuseScrollGrid.h"

#include <cmath>

namespace {

std::shared_ptr<CReuseGrid> makeGrid(int dir, int count, int iw, int ih, int xgap, int ygap) {
  return std::make_shared<CReuseGrid>(dir, count, iw, ih, xgap, ygap, 0, 0);
}

// The number of data items: an array's length, 0 for anything else.
int countOf(const rt::Value& data) { return data.isArray() ? static_cast<int>(data.size()) : 0; }

int directionOf(int dir) {
  return dir == 2 ? CDisplayConst::DIRECTION_VERTICAL : CDisplayConst::DIRECTION_HORIZONTAL;
}

}  // namespace

// The base takes the new grid as its scroll target and grid is then fetched back from there, so
// both hold the same object. A dir of 2 scrolls vertically; other values scroll sideways.
CReuseScrollGrid::CReuseScrollGrid(int width, int height, int dir, int count, int itemWidth, int itemHeight,
                                   int xgap, int ygap, bool bounce, std::optional<fl::Rectangle> scrollRect,
                                   std::shared_ptr<fl::InteractiveObject> externalContainer,
                                   CSystemEvent::MouseFunction externalMouseUpFunc)
    : CScrollContainer(makeGrid(dir, count, itemWidth, itemHeight, xgap, ygap), width, height, directionOf(dir),
                       itemWidth, itemHeight, xgap, ygap, bounce, scrollRect, std::move(externalContainer),
                       std::move(externalMouseUpFunc), SCROLLBAR_NONE),
      grid(std::static_pointer_cast<CReuseGrid>(scrollTarget())),
      scrollDirection(directionOf(dir)),
      _scrollItemWidth(static_cast<unsigned>(itemWidth + xgap)),
      _scrollItemHeight(static_cast<unsigned>(itemHeight + ygap)) {}

// The pool has to cover the cells that can be in view at once: with 10 renderers, items 0 and 10
// share slot 0, and if both are visible the later one takes it. shared_from_this needs the list to
// be held by a shared_ptr already.
void CReuseScrollGrid::initReuseItem(int reuseItemNum) {
  if (!itemRendererFactory && !itemRenderClass) return;
  _reuseItemNum = reuseItemNum;
  auto self = std::static_pointer_cast<CReuseScrollGrid>(shared_from_this());
  for (int i = 0; i < reuseItemNum; ++i) {
    std::shared_ptr<fl::DisplayObject> r;
    if (itemRendererFactory)
      r = itemRendererFactory();
    else
      r = std::dynamic_pointer_cast<fl::DisplayObject>(itemRenderClass->create());
    if (!r) continue;
    grid->addUnit(r, true);
    if (auto item = std::dynamic_pointer_cast<CListItemRender>(r)) {
      item->setOwner(self);
      // -1 matches no item, so the first refresh gives the renderer data.
      item->setIndex(-1);
    }
  }
}

void CReuseScrollGrid::reload() {
  if (dataProvider.isNullish()) return;
  grid->setItemNum(countOf(dataProvider));
  updateTargetSize();
  _checkOutBounds();
  refreshItems(true);
}

void CReuseScrollGrid::onPositionChange() {
  CScrollContainer::onPositionChange();
  refreshItems(false);
}

void CReuseScrollGrid::refreshItems(bool refreshAll) {
  for (const auto& u : grid->units) {
    u->setVisible(false);
    if (refreshAll)
      if (auto r = std::dynamic_pointer_cast<CListItemRender>(u)) r->setIndex(-1);
  }
  const int count = countOf(dataProvider);
  if (count == 0 || _reuseItemNum <= 0) return;
  const bool vertical = scrollDirection == CDisplayConst::DIRECTION_VERTICAL;
  const double gx = grid->x(), gy = grid->y();
  // Where lines run across the scroll direction (rows scrolling vertically, columns sideways), the
  // lines before the first that can reach into the viewport hold only cells the pass would skip. Rows
  // that scroll sideways keep visible cells in every line: no shortcut there.
  int start = 0;
  const bool linesAcross = vertical ? grid->fixDirection != 1 : grid->fixDirection == 1;
  const double pitch = vertical ? grid->itemHeight + grid->yGap : grid->itemWidth + grid->xGap;
  if (linesAcross && pitch > 0 && grid->fixCount > 0) {
    // Vertical example with no padding, height 50, gap 10, 3 cells a line and gy -200: lead is
    // 150, 150 / 60 floors to 2, and start is 6. Row 2 ends at 170, still above the view, so the
    // loop skips it; row 3 is the first shown.
    const double lead = vertical ? -gy - grid->paddingTop - grid->itemHeight
                                 : -gx - grid->paddingLeft - grid->itemWidth;
    const double line = std::floor(lead / pitch);
    if (line > 0) start = static_cast<int>(std::min<double>(line * grid->fixCount, count));
  }
  const auto& items = dataProvider.items();
  for (int c = start; c < count; ++c) {
    const size_t slot = static_cast<size_t>(c % _reuseItemNum);
    if (slot >= grid->units.size()) continue;
    const fl::Rectangle* cell = grid->cell(c);
    if (!cell) continue;
    if (cell->bottom() + gy < 0 || cell->right() + gx < 0) continue;
    // Where lines run across the scroll direction, cells never step back along it, so the first
    // one at the far edge ends the pass.
    if (vertical ? cell->top() + gy >= scrollHeight : cell->left() + gx >= scrollWidth) break;
    const auto& u = grid->units[slot];
    u->setX(cell->x);
    u->setY(cell->y);
    u->setVisible(true);
    auto r = std::dynamic_pointer_cast<CListItemRender>(u);
    if (r && r->index() != c) {
      r->setIndex(c);
      r->setData(items[static_cast<size_t>(c)]);
      if (r->data().truthy()) r->doRefreshData();
    }
  }
}

// Keeps item i in slot i modulo the pool size, as long as the pool holds that many units. With 4
// slots holding items 4, 5, 2 and 3, an insertion at 3 leaves item 2 alone and moves 4, now 5, to
// slot 1. Old 3 has no slot after the last and goes free; old 5, now 6, finds slot 2 taken by item
// 2 and goes free too.
void CReuseScrollGrid::reorder(int k, int delta) {
  auto& units = grid->units;
  const size_t n = units.size();
  std::vector<std::shared_ptr<fl::DisplayObject>> order(n);
  std::vector<std::shared_ptr<fl::DisplayObject>> freeList;
  struct Move {
    size_t to;
    std::shared_ptr<fl::DisplayObject> unit;
  };
  std::vector<Move> moves;
  for (size_t i = 0; i < n; ++i) {
    const auto& u = units[i];
    auto r = std::dynamic_pointer_cast<CListItemRender>(u);
    if (!r) {
      order[i] = u;
      continue;
    }
    const int idx = r->index();
    const bool insert = delta > 0;
    if (idx < 0 || (!insert && idx == k)) {
      r->setIndex(-1);
      freeList.push_back(u);
    } else if (idx < k) {
      order[i] = u;
    } else if (insert ? i + 1 < n : i > 0) {
      r->setIndex(idx + delta);
      moves.push_back({insert ? i + 1 : i - 1, u});
    } else {
      r->setIndex(-1);
      freeList.push_back(u);
    }
  }
  // A renderer that kept an item number from an earlier position can meet one that stays: the one
  // that stays keeps the slot, the other goes free, so each renderer stays in the pool once.
  for (auto& m : moves) {
    if (order[m.to]) {
      std::static_pointer_cast<CListItemRender>(m.unit)->setIndex(-1);
      freeList.push_back(m.unit);
    } else {
      order[m.to] = m.unit;
    }
  }
  // Each unit is by now either placed or in freeList, so empty slots and free renderers match in
  // number.
  for (auto& slot : order) {
    if (slot || freeList.empty()) continue;
    slot = freeList.back();
    freeList.pop_back();
  }
  units = std::move(order);
}

// Call it once dataProvider already holds the new item. reorder must run before refreshItems, or
// the shifted renderers would not match their new item numbers and would be loaded again.
void CReuseScrollGrid::reload_addItemAtIndex(int index) {
  grid->setItemNum(countOf(dataProvider));
  updateTargetSize();
  _checkOutBounds();
  reorder(index, +1);
  refreshItems(false);
}

void CReuseScrollGrid::reload_removeItemAtIndex(int index) {
  grid->setItemNum(countOf(dataProvider));
  updateTargetSize();
  _checkOutBounds();
  reorder(index, -1);
  refreshItems(false);
}

// An index without a cell returns without calling cb. Content moves against the item's position: a
// top of 120 and an offset of 10 give y -130.
void CReuseScrollGrid::scrollToIndex(unsigned index, int offset, int ms, std::function<void()> cb) {
  const fl::Rectangle* cell = grid->cell(static_cast<int>(index));
  if (!cell) return;
  const int y = static_cast<int>(-(offset + cell->top()));
  if (scrollDirection == CDisplayConst::DIRECTION_VERTICAL)
    scroller->scrollTo(0, y, ms, nullptr, std::move(cb));
  else
    scroller->scrollTo(static_cast<int>(-(offset + cell->left())), y, ms, nullptr, std::move(cb));
}

void CReuseScrollGrid::scrollToNext(int ms, std::function<void()> cb) {
  int x, y;
  const double lastX = scroller->lastTargetX, lastY = scroller->lastTargetY;
  if (scrollDirection == CDisplayConst::DIRECTION_VERTICAL) {
    const double p = _scrollItemHeight;
    double rows = 0;
    // With a pitch of 60, lastY -120 leads to -180, and -130, partway into a row, to -240.
    if (p > 0) {
      const double q = lastY / p;
      rows = std::trunc(q) - (q != std::trunc(q) ? 1 : 0) - 1;
    }
    y = static_cast<int>(p * rows);
    x = static_cast<int>(lastX);
  } else {
    x = static_cast<int>(lastX + _scrollItemWidth);
    y = static_cast<int>(lastY);
  }
  scroller->scrollTo(x, y, ms, nullptr, std::move(cb));
}

void CReuseScrollGrid::scroll(int dist, int ms) {
  if (scrollDirection == CDisplayConst::DIRECTION_HORIZONTAL)
    hScroll(dist, ms);
  else
    vScroll(dist, ms);
}

void CReuseScrollGrid::scrollToEnd(int dist, int ms) {
  if (scrollDirection == CDisplayConst::DIRECTION_VERTICAL)
    vScrollToEnd(dist, ms);
  else if (scrollDirection == CDisplayConst::DIRECTION_HORIZONTAL)
    hScrollToEnd(dist, ms);
  else
    scroller->scrollToEnd(dist, dist, ms);
}

// With pitch 60 and offset 0.5, a lastTargetY of -100 leaves a rest of 40, above 30, and gives 2;
// -90 leaves exactly 30 and gives 1.
int CReuseScrollGrid::getPrevItemCount(double offset) const {
  int d = static_cast<int>(-scroller->lastTargetY);
  if (d < 0) d = 0;
  const int p = static_cast<int>(_scrollItemHeight);
  if (p <= 0) return 0;
  return d / p + (d % p > static_cast<int>(p * offset) ? 1 : 0);
}

void CReuseScrollGrid::removeUnit(const std::shared_ptr<fl::DisplayObject>& unit, bool refresh, bool ifdestroy) {
  grid->removeUnit(unit, refresh, ifdestroy);
  if (refresh) updateTargetSize();
}

void CReuseScrollGrid::destroy() {
  CScrollContainer::destroy();
  grid->destroy();
}
