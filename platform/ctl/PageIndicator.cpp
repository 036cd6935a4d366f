/*
 * Keeps a page count and a selected index, and rebuilds the matching symbols on each draw. The
 * setters store their value and invalidate, leaving the display to draw(), which asks the
 * factories for new symbols and derives the control's size from them. A new page count also passes
 * through setSelectedIndex, so the index is bounded in one place.
 */
#include "ctl/PageIndicator.h"

#include <algorithm>

namespace ctl {

const rt::ClassInfo& PageIndicator::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<PageIndicator>("feathers.controls.PageIndicator", &FeathersControl::cls())
                                     .prop("selectedIndex", &PageIndicator::selectedIndex, &PageIndicator::setSelectedIndex);
  return c;
}

void PageIndicator::setPageCount(int n) {
  n = std::max(0, n);
  if (n == pageCount_) return;
  pageCount_ = n;
  invalidate(INVALIDATION_FLAG_DATA);
  // The new count must already be stored, since the index is bounded by it: going from 5 pages to
  // 3 with index 4 selects 2.
  setSelectedIndex(selectedIndex_);
}

void PageIndicator::setSelectedIndex(int i) {
  i = std::clamp(i, 0, std::max(0, pageCount_ - 1));
  if (i == selectedIndex_) return;
  selectedIndex_ = i;
  invalidate(INVALIDATION_FLAG_SELECTED);
  dispatchEventWith(gpu::Event::CHANGE);
}

void PageIndicator::setDirection(const std::string& d) {
  direction_ = d;
  invalidate(INVALIDATION_FLAG_LAYOUT);
}

void PageIndicator::setGap(double g) {
  gap_ = g;
  invalidate(INVALIDATION_FLAG_LAYOUT);
}

void PageIndicator::setNormalSymbolFactory(SymbolFactory f) {
  normal_ = std::move(f);
  invalidate(INVALIDATION_FLAG_STYLES);
}

void PageIndicator::setSelectedSymbolFactory(SymbolFactory f) {
  selected_ = std::move(f);
  invalidate(INVALIDATION_FLAG_STYLES);
}

void PageIndicator::draw() {
  removeChildren(0, -1, true);
  double at = 0, across = 0;
  const bool horizontal = direction_ != DIRECTION_VERTICAL;
  for (int i = 0; i < pageCount_; ++i) {
    // Without a selected factory the normal one serves the selected page too.
    const SymbolFactory& f = i == selectedIndex_ && selected_ ? selected_ : normal_;
    auto symbol = f ? f() : nullptr;
    if (!symbol) continue;
    if (horizontal)
      symbol->setX(at);
    else
      symbol->setY(at);
    at += (horizontal ? symbol->width() : symbol->height()) + gap_;
    across = std::max(across, horizontal ? symbol->height() : symbol->width());
    addChild(symbol);
  }
  // Takes off the gap added after the last symbol: three symbols 10 wide with gap 5 reach 45,
  // giving 40.
  const double length = std::max(0.0, at - gap_);
  setSizeInternal(horizontal ? length : across, horizontal ? across : length);
}

}  // namespace ctl
