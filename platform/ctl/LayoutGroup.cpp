/*
 * Sizes the group to its children's farthest right and bottom edges, so a child at x 10 that is 50
 * wide gives a width of 60; without children it measures 0 by 0.
 */
#include "ctl/LayoutGroup.h"

#include <algorithm>

namespace ctl {

void LayoutGroup::draw() {
  double w = 0, h = 0;
  for (int i = 0; i < numChildren(); ++i) {
    const auto& child = getChildAt(i);
    w = std::max(w, child->x() + child->width());
    h = std::max(h, child->y() + child->height());
  }
  setSizeInternal(w, h);
}

}  // namespace ctl
