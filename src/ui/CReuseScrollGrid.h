// The recycling list and grid: a scroll container over a CReuseGrid that lays out a cell for every
// data item while a fixed pool of renderers (initReuseItem) serves the visible cells. The cell of item
// i is served by the renderer in pool slot i modulo the pool size; a renderer gets new data only when
// its slot's visible item changes.
//
// Use: construct; set itemRenderClass or itemRendererFactory; initReuseItem(n); set dataProvider;
// reload. After one insertion or removal in dataProvider, reload_addItemAtIndex or
// reload_removeItemAtIndex keeps the renderers whose items only moved.
#pragma once

#include <functional>
#include <memory>

#include "rt/Object.h"
#include "rt/Value.h"
#include "ui/CListItemRender.h"
#include "ui/CReuseGrid.h"
#include "ui/CScrollContainer.h"

class CReuseScrollGrid : public CScrollContainer {
 public:
  using RendererFactory = std::function<std::shared_ptr<fl::DisplayObject>()>;

  // dir is the grid's fill direction, count the cells per line; it scrolls along the other axis.
  CReuseScrollGrid(int width = 100, int height = 100, int dir = 1, int count = 5, int itemWidth = 50,
                   int itemHeight = 50, int xgap = 10, int ygap = 10, bool bounce = true,
                   std::optional<fl::Rectangle> scrollRect = std::nullopt,
                   std::shared_ptr<fl::InteractiveObject> externalContainer = nullptr,
                   CSystemEvent::MouseFunction externalMouseUpFunc = nullptr);

  // Makes the pool (only with a class or factory set); every renderer becomes a child of the grid.
  void initReuseItem(int reuseItemNum);
  void reload();
  void reload_addItemAtIndex(int index);
  void reload_removeItemAtIndex(int index);

  void scrollToIndex(unsigned index, int offset = 0, int ms = 100, std::function<void()> cb = nullptr);
  void scrollToNext(int ms = 100, std::function<void()> cb = nullptr);
  void scroll(int dist, int ms = 1000);
  void scrollToEnd(int dist, int ms = 1000);
  // The rows scrolled past the top, counting a row more than offset of whose pitch is past.
  int getPrevItemCount(double offset = 0.5) const;
  void SetActive(bool flag) { scroller->setActive(flag); }

  const std::vector<std::shared_ptr<fl::DisplayObject>>& units() const { return grid->units; }
  const std::shared_ptr<CReuseGrid>& getGrid() const { return grid; }
  void addUnit(const std::shared_ptr<fl::DisplayObject>& unit, bool update = true) { grid->addUnit(unit, update); }
  void removeUnit(const std::shared_ptr<fl::DisplayObject>& unit, bool refresh = false, bool ifdestroy = true);
  void clearAllUnits() { grid->clearAllUnits(); }
  void destroy() override;

  int reuseItemNum() const { return _reuseItemNum; }

  std::shared_ptr<CReuseGrid> grid;
  int scrollDirection;
  rt::Value dataProvider = nullptr;
  const rt::ClassInfo* itemRenderClass = nullptr;
  RendererFactory itemRendererFactory;

 protected:
  void onPositionChange() override;
  void refreshItems(bool refreshAll = false);
  virtual void _checkOutBounds() {}

 private:
  // Moves each renderer to the slot of its item after the items from k on moved by delta (+1 or -1).
  void reorder(int k, int delta);

  int _reuseItemNum = 0;
  unsigned _scrollItemWidth;
  unsigned _scrollItemHeight;
};
