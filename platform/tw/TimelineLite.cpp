#include "tw/TimelineLite.h"

#include <algorithm>

#include "rt/Loop.h"

namespace tw {

std::shared_ptr<TimelineLite> TimelineLite::create(std::function<void()> onComplete) {
  auto t = std::make_shared<TimelineLite>();
  t->onComplete_ = std::move(onComplete);
  t->startMs_ = rt::Loop::main().now();
  t->run();
  return t;
}

TimelineLite& TimelineLite::to(std::shared_ptr<rt::Object> target, double seconds, Vars vars) {
  if (!active()) return *this;
  auto t = std::make_shared<TweenLite>(std::move(target), seconds, std::move(vars), rt::Loop::main().now());
  TweenLite::track(t);
  return insert(t, totalMs_ / 1000);
}

TimelineLite& TimelineLite::insert(const std::shared_ptr<TweenLite>& tween, double position) {
  if (!tween || !tween->active() || !active()) return *this;
  const double at = std::max(position, 0.0) * 1000;
  tween->placeAt(startMs_ + at);
  children_.push_back(tween);
  totalMs_ = std::max(totalMs_, at + tween->delayMs_ + tween->durationMs_);
  run();
  return *this;
}

// The driver: a tween without target up to the end of the last child; each of its frames moves the
// children. It is made again whenever a child is added (also from a child's callback, while the old
// driver is stepping: the old one is killed and calls nothing more).
void TimelineLite::run() {
  if (driver_) driver_->kill();
  double passed = rt::Loop::main().now() - startMs_;
  std::weak_ptr<TimelineLite> weak = weak_from_this();
  Vars v;
  v.ease = &Linear::easeNone;
  v.onUpdate = [weak] {
    if (auto self = weak.lock()) self->update();
  };
  v.onComplete = [weak] {
    if (auto self = weak.lock()) self->finish();
  };
  double left = totalMs_ - passed;
  driver_ = TweenLite::to(nullptr, left > 0 ? left / 1000 : 0, std::move(v));
}

void TimelineLite::update() {
  if (!active()) return;
  const double now = rt::Loop::main().now();
  auto snapshot = children_;
  for (auto& c : snapshot)
    if (c->active()) c->step(now);
}

// The driver reached the end. A child still running (its end a rounding away) keeps the timeline going
// for another frame rather than being cut off.
void TimelineLite::finish() {
  if (!active()) return;
  if (std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c->active(); })) {
    run();
    return;
  }
  ended_ = true;
  driver_ = nullptr;
  auto done = std::move(onComplete_);
  onComplete_ = nullptr;
  children_.clear();
  if (done) done();
}

void TimelineLite::stop() {
  if (!active()) return;
  stopped_ = true;
  if (driver_) driver_->kill();
  driver_ = nullptr;
  onComplete_ = nullptr;
  auto children = std::move(children_);
  children_.clear();
  for (auto& c : children) c->kill();
}

}  // namespace tw
