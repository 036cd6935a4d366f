// A tween of a display object's x and y along a quadratic curve from where it stands to end: through
// mid (the curve passes mid half-way) or pulled by mid (mid is the control point, not reached).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gpu/DisplayObject.h"
#include "tw/TweenLite.h"

namespace movie_path {

struct Point {
  double x, y;
};

std::shared_ptr<tw::TweenLite> along(const std::shared_ptr<gpu::DisplayObject>& target, Point mid, Point end,
                                     double seconds, tw::Ease ease, bool through, std::function<void()> done);

// A tween of x and y along a smooth curve from where the target stands through every point in turn,
// ending on the last (a Catmull-Rom spline, the same time for each leg).
std::shared_ptr<tw::TweenLite> through(const std::shared_ptr<gpu::DisplayObject>& target, std::vector<Point> points,
                                       double seconds, tw::Ease ease, std::function<void()> done);

}  // namespace movie_path
