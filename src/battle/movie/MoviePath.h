// A tween of a display object's x and y along a quadratic curve from where it stands to end: through
// mid (the curve passes mid half-way) or pulled by mid (mid is the control point, not reached).
#pragma once

#include <functional>
#include <memory>

#include "gpu/DisplayObject.h"
#include "tw/TweenLite.h"

namespace movie_path {

struct Point {
  double x, y;
};

std::shared_ptr<tw::TweenLite> along(const std::shared_ptr<gpu::DisplayObject>& target, Point mid, Point end,
                                     double seconds, tw::Ease ease, bool through, std::function<void()> done);

}  // namespace movie_path
