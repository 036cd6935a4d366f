// The content of a recycling grid: lays out one cell per data item in lines of fixCount cells (lines
// fill downwards with fixDirection 1, else to the right) and holds the pool of item renderers as
// children. Its width and height are the union of the cells, without a trailing gap; the layout keeps
// the cells and never moves the renderers.
#pragma once

#include <memory>
#include <vector>

#include "fl/Display.h"

class CReuseGrid : public fl::Sprite {
 public:
  CReuseGrid(int dir, int count, int itemWidth = 50, int itemHeight = 50, int xgap = 50, int ygap = 50,
             int paddingLeft = 0, int paddingTop = 0);

  int itemNum() const { return _itemNum; }
  // A different number lays the grid out again.
  void setItemNum(int n);
  double width() const override { return totalWidth; }
  double height() const override { return totalHeight; }

  void updateLayout();
  // (paddingLeft, paddingTop + index * itemHeight): a single column without gaps.
  fl::Point getItemPositionByIndex(int index) const;
  // Adds the object as a child and to units (once); lays out again when refresh.
  void addUnit(const std::shared_ptr<fl::DisplayObject>& unit, bool refresh = true);
  // Takes the object out of its parent and of units, disposes of it when ifdestroy (its "destroy"
  // member), lays out again when refresh.
  void removeUnit(const std::shared_ptr<fl::DisplayObject>& unit, bool refresh = false, bool ifdestroy = true);
  void clearAllUnits();
  void destroy();
  // The cell of an item, or null.
  const fl::Rectangle* cell(int item) const;

  int paddingLeft, paddingTop;
  int itemWidth, itemHeight;
  int xGap, yGap;
  int nextX = 0, nextY = 0;
  int totalWidth = 0, totalHeight = 0;
  int rows = 0, cols = 0;
  std::vector<std::shared_ptr<fl::DisplayObject>> units;
  // The cell of every data item, by item number.
  std::vector<fl::Rectangle> bounds;
  int fixCount;
  int fixDirection;

 private:
  int _itemNum = 0;
};
