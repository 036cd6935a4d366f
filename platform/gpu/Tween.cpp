#include "gpu/Tween.h"

#include <algorithm>

namespace gpu {

Tween::Tween(std::shared_ptr<rt::Object> target, double time, std::string transition)
    : target_(std::move(target)), totalTime_(std::max(0.0001, time)), transition_(std::move(transition)) {}

void Tween::animate(const std::string& property, double endValue) {
  for (auto& p : properties_) {
    if (p.name == property) {
      p.end = endValue;
      return;
    }
  }
  properties_.push_back({property, 0, endValue});
}

void Tween::setDelay(double seconds) {
  if (started_ || !(seconds == seconds)) return;
  currentTime_ += delay_ - seconds;
  delay_ = seconds;
}

void Tween::advanceTime(double seconds) {
  if (completed_ || !target_) return;
  if (currentTime_ + seconds < 0) {
    currentTime_ += seconds;
    return;
  }
  if (!started_) {
    started_ = true;
    for (auto& p : properties_) {
      auto v = target_->getProperty(p.name);
      p.start = v ? v->toNumber() : 0;
    }
  }
  currentTime_ = std::min(totalTime_, std::max(0.0, currentTime_ + seconds));
  double ratio = currentTime_ / totalTime_;
  for (const auto& p : properties_) target_->setProperty(p.name, p.start + (p.end - p.start) * ratio);
  if (currentTime_ >= totalTime_) {
    completed_ = true;
    if (auto done = onComplete) done();
  }
}

}  // namespace gpu
