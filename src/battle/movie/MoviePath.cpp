#include "movie/MoviePath.h"

#include "rt/DynamicObject.h"

namespace movie_path {

std::shared_ptr<tw::TweenLite> along(const std::shared_ptr<gpu::DisplayObject>& target, Point mid, Point end,
                                     double seconds, tw::Ease ease, bool through, std::function<void()> done) {
  Point start{target->x(), target->y()};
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

}  // namespace movie_path
