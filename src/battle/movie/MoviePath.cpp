/*
 * Moves a display object along a curve by tweening one number, t, from 0 to 1 on a helper object
 * and working out x and y at each update. The ease therefore shapes the progress along the curve,
 * not the coordinates. Both functions take the start from the target at the time of the call and
 * hold the target weakly: if it goes away the updates do nothing, but the tween still runs to its
 * end and calls done.
 */
#include "movie/MoviePath.h"

#include <algorithm>

#include "rt/DynamicObject.h"

namespace movie_path {

std::shared_ptr<tw::TweenLite> along(const std::shared_ptr<gpu::DisplayObject>& target, Point mid, Point end,
                                     double seconds, tw::Ease ease, bool through, std::function<void()> done) {
  Point start{target->x(), target->y()};
  // At t = 0.5 the curve weighs start, control and end by 1/4, 1/2 and 1/4, so this control makes
  // it pass mid. With start 0, mid 80 and end 100 the control is 110, and 0 + 55 + 25 = 80.
  Point control = through ? Point{2 * mid.x - (start.x + end.x) / 2, 2 * mid.y - (start.y + end.y) / 2} : mid;
  auto progress = std::make_shared<rt::DynamicObject>();
  progress->set("t", 0);
  std::weak_ptr<gpu::DisplayObject> weak = target;
  auto place = [weak, progress, start, control, end] {
    auto object = weak.lock();
    if (!object) return;
    double t = progress->get("t").toNumber(), u = 1 - t;
    object->setX(u * u * start.x + 2 * u * t * control.x + t * t * end.x);
    object->setY(u * u * start.y + 2 * u * t * control.y + t * t * end.y);
  };
  tw::Vars vars;
  vars.props.push_back({"t", 1});
  vars.setEase(ease ? ease : &tw::Linear::easeNone).setOnUpdate(place).setOnComplete(std::move(done));
  return tw::TweenLite::to(progress, seconds, std::move(vars));
}

std::shared_ptr<tw::TweenLite> through(const std::shared_ptr<gpu::DisplayObject>& target, std::vector<Point> points,
                                       double seconds, tw::Ease ease, std::function<void()> done) {
  // With the start put in front, each given point ends one leg. An empty list leaves one point,
  // and the target stays where it is.
  points.insert(points.begin(), Point{target->x(), target->y()});
  auto progress = std::make_shared<rt::DynamicObject>();
  progress->set("t", 0);
  std::weak_ptr<gpu::DisplayObject> weak = target;
  auto place = [weak, progress, points] {
    auto object = weak.lock();
    if (!object || points.size() < 2) return;
    int legs = static_cast<int>(points.size()) - 1;
    double u = progress->get("t").toNumber() * legs;
    // With three legs, t = 0.5 gives u = 1.5: leg 1, half-way. At t = 1 u is 3, but i is held at
    // 2, so f = 1 and the curve ends on the last point.
    int i = std::min(legs - 1, std::max(0, static_cast<int>(u)));
    double f = u - i;
    // The first and last points stand in for the neighbours missing at the ends.
    auto at = [&](int k) { return points[std::min(legs, std::max(0, k))]; };
    Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    auto spline = [f](double a, double b, double c, double d) {
      return 0.5 * (2 * b + (c - a) * f + (2 * a - 5 * b + 4 * c - d) * f * f + (3 * b - a - 3 * c + d) * f * f * f);
    };
    object->setX(spline(p0.x, p1.x, p2.x, p3.x));
    object->setY(spline(p0.y, p1.y, p2.y, p3.y));
  };
  tw::Vars vars;
  vars.props.push_back({"t", 1});
  vars.setEase(ease ? ease : &tw::Linear::easeNone).setOnUpdate(place).setOnComplete(std::move(done));
  return tw::TweenLite::to(progress, seconds, std::move(vars));
}

}  // namespace movie_path
