/*
 * Works out one rectangle per item number, a line at a time, and stores them in bounds, apart from
 * the units held in the same sprite. Item numbers and units are independent: setItemNum rebuilds
 * the cells, while addUnit and removeUnit change the pool. A changed size, gap or padding field
 * has no effect until updateLayout runs.
 */
#include "ui/CReuseGrid.h"

#include <algorithm>

#include "ui/CObjectUtil.h"

CReuseGrid::CReuseGrid(int dir, int count, int iw, int ih, int xgap, int ygap, int padLeft, int padTop)
    : paddingLeft(padLeft),
      paddingTop(padTop),
      itemWidth(iw),
      itemHeight(ih),
      xGap(xgap),
      yGap(ygap),
      fixCount(count),
      fixDirection(dir) {}

void CReuseGrid::setItemNum(int n) {
  if (n == _itemNum) return;
  _itemNum = n;
  updateLayout();
}

// counter is the 1-based place in the current line and becomes 0 on the line's last cell, which
// wraps the cursor. With fixDirection 2, fixCount 3, cells of 50, gaps of 10 and no padding, items
// 0 to 2 sit at x 0, 60 and 120, and item 3 at (0, 60). A fixCount of 0 or less never matches, so
// the cells form one line.
void CReuseGrid::updateLayout() {
  nextX = paddingLeft;
  nextY = paddingTop;
  bounds.clear();
  bounds.reserve(static_cast<size_t>(std::max(_itemNum, 0)));
  totalWidth = 0;
  totalHeight = 0;
  int counter = 1;
  for (int i = 0; i < _itemNum; ++i) {
    fl::Rectangle c{double(nextX), double(nextY), double(itemWidth), double(itemHeight)};
    totalWidth = std::max(totalWidth, static_cast<int>(c.right()));
    totalHeight = std::max(totalHeight, static_cast<int>(c.bottom()));
    bounds.push_back(c);
    if (counter == fixCount) counter = 0;
    if (fixDirection == 1) {
      if (counter != 0) {
        nextY += itemHeight + yGap;
      } else {
        nextY = paddingTop;
        nextX += itemWidth + xGap;
      }
    } else {
      if (counter != 0) {
        nextX += itemWidth + xGap;
      } else {
        nextX = paddingLeft;
        nextY += itemHeight + yGap;
      }
    }
    ++counter;
  }
}

fl::Point CReuseGrid::getItemPositionByIndex(int index) const {
  return {double(paddingLeft), double(paddingTop) + double(index) * itemHeight};
}

// The pointer leads into bounds and holds only until the next layout or destroy.
const fl::Rectangle* CReuseGrid::cell(int item) const {
  return item >= 0 && static_cast<size_t>(item) < bounds.size() ? &bounds[static_cast<size_t>(item)] : nullptr;
}

void CReuseGrid::addUnit(const std::shared_ptr<fl::DisplayObject>& unit, bool refresh) {
  if (!unit) return;
  addChild(unit);
  if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
  if (refresh) updateLayout();
}

void CReuseGrid::removeUnit(const std::shared_ptr<fl::DisplayObject>& ref, bool refresh, bool ifdestroy) {
  // A copy: the caller's reference may be an entry of units.
  const std::shared_ptr<fl::DisplayObject> unit = ref;
  if (!unit) return;
  if (auto* parent = unit->parent()) parent->removeChild(unit);
  std::erase(units, unit);
  if (ifdestroy) CObjectUtil::destroyObject(rt::Value(std::static_pointer_cast<rt::Object>(unit)));
  if (refresh) updateLayout();
}

void CReuseGrid::clearAllUnits() {
  // Runs from the back and checks i again, since a unit's own destroy member may take further
  // units out.
  for (size_t i = units.size(); i-- > 0;) {
    if (i < units.size()) removeUnit(std::shared_ptr<fl::DisplayObject>(units[i]), false, true);
  }
}

void CReuseGrid::destroy() {
  clearAllUnits();
  units.clear();
  bounds.clear();
  bounds.shrink_to_fit();
}
