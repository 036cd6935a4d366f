// A sprite that shows one content object through a fixed, masked viewport and lets the finger scroll
// it (CScroller). The range of the content's positions comes from the content's size, the viewport's
// and one item's; content that fits may still move by one gap. A bouncing axis lets the content run
// past its range and throws it back once it is more than one item beyond; other axes clamp.
// Arrivals at the ends go out as "SCROLL_END" (CDisplayEvent) on the container.
#pragma once

#include <memory>
#include <optional>

#include "fl/Display.h"
#include "ui/CDisplayConst.h"
#include "ui/CScroller.h"

class CScrollContainer : public fl::Sprite {
 public:
  static constexpr int SCROLLBAR_NONE = 1;
  static constexpr int SCROLLBAR_AUTO = 2;
  static constexpr int SCROLLBAR_ALWAYS = 3;

  CScrollContainer(std::shared_ptr<fl::DisplayObject> target, int width = 100, int height = 100,
                   int direction = 1, int itemWidth = 50, int itemHeight = 50, int xgap = 10, int ygap = 10,
                   bool bounce = false, std::optional<fl::Rectangle> scrollRect = std::nullopt,
                   std::shared_ptr<fl::InteractiveObject> externalContainer = nullptr,
                   CSystemEvent::MouseFunction externalMouseUpFunc = nullptr, int scrollbarMode = 1);
  ~CScrollContainer() override;

  const std::shared_ptr<fl::DisplayObject>& scrollTarget() const { return _scrollTarget; }
  void setScrollTarget(std::shared_ptr<fl::DisplayObject> t) { _scrollTarget = std::move(t); }
  void setScrollSize(int w, int h);
  // Measures the content again; owners call it after the content changed size.
  void updateTargetSize();
  void hScroll(int x, int ms = 1000);
  void vScroll(int y, int delay = 1000);
  void hScrollToEnd(int x, int ms = 1000);
  void vScrollToEnd(int y, int ms = 1000);
  virtual void destroy();

  // The allowed positions of the content (right and bottom edges 0).
  fl::Rectangle getScrollRect() const;

  std::shared_ptr<fl::Sprite> layerContainer;
  std::shared_ptr<fl::Sprite> layerMask;
  int scrollWidth, scrollHeight;
  int targetWidth = 0, targetHeight = 0;
  int direction;
  std::unique_ptr<CScroller> scroller;
  int scrollBarMode;

 protected:
  virtual void onPositionChange();
  void onScrollEnd(bool arrLeft, bool arrRight, bool arrTop, bool arrBottom);
  void initView();
  void updateMaskSize();

  std::shared_ptr<fl::DisplayObject> _scrollTarget;
  int _itemWidth, _itemHeight;
  int _xgap, _ygap;
  std::optional<fl::Rectangle> _setScrollRect;
};
