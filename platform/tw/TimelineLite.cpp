#include "tw/TimelineLite.h"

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
  double ms = seconds > 0 ? seconds * 1000 : 0;
  children_.push_back({std::move(target), std::move(vars), totalMs_, ms, false, false, {}});
  totalMs_ += ms;
  if (active_) run();
  return *this;
}

// The driver: a tween without target over the whole length; each of its frames moves the children.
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
    auto self = weak.lock();
    if (!self || !self->active_) return;
    self->active_ = false;
    auto done = std::move(self->onComplete_);
    self->onComplete_ = nullptr;
    self->children_.clear();
    if (done) done();
  };
  double left = totalMs_ - passed;
  driver_ = TweenLite::to(nullptr, left > 0 ? left / 1000 : 0, std::move(v));
}

void TimelineLite::update() {
  if (!active_) return;
  double elapsed = rt::Loop::main().now() - startMs_;
  for (auto& c : children_) {
    if (c.done || elapsed + 1e-6 < c.offsetMs) continue;
    if (!c.started) {
      c.started = true;
      if (c.target)
        for (const auto& [name, end] : c.vars.props)
          if (auto v = c.target->getProperty(name)) c.starts.emplace_back(name, v->toNumber());
    }
    double into = elapsed - c.offsetMs;
    bool finished = into + 1e-6 >= c.durationMs;
    Ease ease = c.vars.ease ? c.vars.ease : defaultEase;
    double share = finished ? 1 : ease(c.durationMs > 0 ? into / c.durationMs : 1);
    for (size_t i = 0; i < c.starts.size(); ++i) {
      double end = 0;
      for (const auto& [name, e] : c.vars.props)
        if (name == c.starts[i].first) end = e;
      double v = finished ? end : c.starts[i].second + (end - c.starts[i].second) * share;
      c.target->setProperty(c.starts[i].first, rt::Value(v));
    }
    if (finished) {
      c.done = true;
      c.target = nullptr;
    }
  }
}

void TimelineLite::kill() {
  if (!active_) return;
  active_ = false;
  if (driver_) driver_->kill();
  driver_ = nullptr;
  onComplete_ = nullptr;
  children_.clear();
}

}  // namespace tw
