/*
 * Keeps content, viewport mask and scroller in step. Sizes flow through getScrollRect into the
 * scroller as a range of positions, 0 being the start and negative values further along. Movement
 * returns through two callbacks, one to limit or bounce the content and one to announce arrivals.
 * A change of viewport or content size has to go through setScrollSize or updateTargetSize, or the
 * scroller keeps the old range.
 */
#include "ui/CScrollContainer.h"

#include "ui/CDisplayEvent.h"

namespace {

// Whole-number division as the runtime works it out: a zero divisor gives 0.
int idiv(int a, int b) { return b == 0 ? 0 : a / b; }

}  // namespace

CScrollContainer::CScrollContainer(std::shared_ptr<fl::DisplayObject> target, int width, int height, int dir,
                                   int itemWidth, int itemHeight, int xgap, int ygap, bool bounce,
                                   std::optional<fl::Rectangle> scrollRect,
                                   std::shared_ptr<fl::InteractiveObject> externalContainer,
                                   CSystemEvent::MouseFunction externalMouseUpFunc, int scrollbarMode)
    : scrollWidth(width),
      scrollHeight(height),
      direction(dir),
      scrollBarMode(scrollbarMode),
      _scrollTarget(std::move(target)),
      _itemWidth(itemWidth),
      _itemHeight(itemHeight),
      _xgap(xgap),
      _ygap(ygap),
      _setScrollRect(scrollRect) {
  // The scroller is given layerContainer, so the view comes first. Its initial range is worked out
  // with a content size of 0; updateTargetSize at the end replaces that with the measured one.
  initView();
  scroller = std::make_unique<CScroller>(_scrollTarget, layerContainer, getScrollRect(), bounce,
                                         std::move(externalContainer), std::move(externalMouseUpFunc));
  scroller->setScrollEndCallback([this](bool l, bool r, bool t, bool b) { onScrollEnd(l, r, t, b); });
  scroller->setPositionChangeCallback([this] { onPositionChange(); });
  updateMaskSize();
  updateTargetSize();
}

// The scroller's callbacks hold a plain this. After an earlier destroy() this is a second call on
// the same scroller, since destroy() keeps it.
CScrollContainer::~CScrollContainer() {
  if (scroller) scroller->destroy();
}

void CScrollContainer::initView() {
  layerContainer = std::make_shared<fl::Sprite>();
  layerMask = std::make_shared<fl::Sprite>();
  addChild(layerContainer);
  addChild(layerMask);
  layerContainer->setMask(layerMask);
  if (_scrollTarget) layerContainer->addChild(_scrollTarget);
}

void CScrollContainer::updateMaskSize() {
  // The fill with alpha 0 isn't seen, but in Flash's display model it still takes the mouse, so a
  // drag can begin in the gaps between items.
  for (auto [layer, alpha] : {std::pair{layerContainer.get(), 0.0}, std::pair{layerMask.get(), 1.0}}) {
    layer->graphics().clear();
    layer->graphics().beginFill(0, alpha);
    layer->graphics().drawRect(0, 0, scrollWidth, scrollHeight);
    layer->graphics().endFill();
  }
}

void CScrollContainer::setScrollSize(int w, int h) {
  scrollWidth = w;
  scrollHeight = h;
  updateMaskSize();
  scroller->updateScrollRect(getScrollRect());
}

void CScrollContainer::updateTargetSize() {
  targetWidth = _scrollTarget ? static_cast<int>(_scrollTarget->width()) : 0;
  targetHeight = _scrollTarget ? static_cast<int>(_scrollTarget->height()) : 0;
  scroller->updateScrollRect(getScrollRect());
}

fl::Rectangle CScrollContainer::getScrollRect() const {
  if (_setScrollRect) return *_setScrollRect;
  if (targetWidth == 0 && targetHeight == 0) return {0, 0, double(scrollWidth), double(scrollHeight)};
  // A viewport height of 300, items of 50 and content of 590 give l 290, so y runs from -290 to 0.
  // Content of 170 fits (6 rows against 3) and gets the gap instead. A viewport smaller than one
  // item makes the count 0 and doesn't count as fitting.
  int c = idiv(scrollWidth, _itemWidth), r = idiv(scrollHeight, _itemHeight);
  bool fitsV = r > 0 && (r >= idiv(targetHeight, _itemHeight) || scrollHeight - targetHeight > _itemHeight);
  bool fitsH = c > 0 && (c >= idiv(targetWidth, _itemWidth) || scrollWidth - targetWidth > _itemWidth);
  double l = fitsV ? _ygap : targetHeight - scrollHeight;
  double o = fitsH ? _xgap : targetWidth - scrollWidth;
  switch (direction) {
    case CDisplayConst::DIRECTION_HORIZONTAL:
      return {-o, 0, o, 0};
    case CDisplayConst::DIRECTION_BOTH:
      return {-o, -l, o, l};
    default:
      return {0, -l, 0, l};
  }
}

void CScrollContainer::onPositionChange() {
  if (!_scrollTarget || !scroller) return;
  const fl::Rectangle rect = scroller->scrollRect.value_or(fl::Rectangle{});
  struct Axis {
    bool horizontal;
    double side, lo, hi, item;
  };
  for (const Axis& a : {Axis{true, rect.width, rect.left(), rect.right(), double(_itemWidth)},
                        Axis{false, rect.height, rect.top(), rect.bottom(), double(_itemHeight)}}) {
    double pos = a.horizontal ? _scrollTarget->x() : _scrollTarget->y();
    // With a range of -290 to 0 and items of 50, y 51 asks for a push of -2 and y -341 for one of
    // 2; from -340 to 50 the axis is left alone. A side of 0 leaves no range, so that axis clamps
    // even with bouncing on.
    if (a.side != 0 && scroller->isBounce) {
      auto& v = scroller->gestureScrollVelocity;
      if (pos > a.hi + a.item) {
        if (!v) v = a.horizontal ? fl::Point{-2, 0} : fl::Point{0, -2};
      } else if (pos < a.lo - a.item) {
        if (!v) v = a.horizontal ? fl::Point{2, 0} : fl::Point{0, 2};
      } else {
        continue;
      }
      // Both axes share one velocity, and one already set is kept. along is 0 when it runs only on
      // the other axis, and then nothing starts here.
      double along = a.horizontal ? v->x : v->y;
      if (!scroller->isBounceTrigger && along != 0) {
        scroller->isBounceTrigger = true;
        scroller->startGestureScrolling();
      }
      continue;
    }
    double clamped = pos > a.hi ? a.hi : (pos < a.lo ? a.lo : pos);
    if (clamped == pos) continue;
    if (a.horizontal)
      _scrollTarget->setX(clamped);
    else
      _scrollTarget->setY(clamped);
  }
}

void CScrollContainer::onScrollEnd(bool arrLeft, bool arrRight, bool arrTop, bool arrBottom) {
  CDisplayEvent e(CDisplayEvent::SCROLL_END);
  e.scrollArriveLeft = arrLeft;
  e.scrollArriveRight = arrRight;
  e.scrollArriveTop = arrTop;
  e.scrollArriveBottom = arrBottom;
  dispatchEvent(e);
}

void CScrollContainer::hScroll(int x, int ms) { scroller->scrollOffset(x, 0, ms); }
void CScrollContainer::vScroll(int y, int delay) { scroller->scrollOffset(0, y, delay); }
void CScrollContainer::hScrollToEnd(int x, int ms) { scroller->scrollToEnd(x, 0, ms); }
void CScrollContainer::vScrollToEnd(int y, int ms) { scroller->scrollToEnd(0, y, ms); }

void CScrollContainer::destroy() {
  if (scroller) scroller->destroy();
}
