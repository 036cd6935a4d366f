/*
 * Moves an object's named properties with one clock, currentTime_, which runs from minus the delay
 * through 0 to totalTime_. The first advance that brings the clock to 0 or beyond reads the start
 * values and, like those after it, writes eased values. At totalTime_ the clock either goes back
 * for another turn or the tween completes, after which advances do nothing.
 */
#include "gpu/Tween.h"

#include <algorithm>
#include <limits>

namespace gpu {

// The floor on the time keeps advanceTime from dividing by zero.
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

void Tween::moveTo(double x, double y) {
  animate("x", x);
  animate("y", y);
}

void Tween::scaleTo(double factor) {
  animate("scaleX", factor);
  animate("scaleY", factor);
}

void Tween::fadeTo(double alpha) { animate("alpha", alpha); }

double Tween::endValue(const std::string& property) const {
  for (const auto& p : properties_)
    if (p.name == property) return p.end;
  return std::numeric_limits<double>::quiet_NaN();
}

void Tween::setDelay(double seconds) {
  if (started_ || !(seconds == seconds)) return;
  // Keeps the time already waited: with delay 1 and 0.4 waited the clock is at -0.6, and a new
  // delay of 2 moves it to -1.6.
  currentTime_ += delay_ - seconds;
  delay_ = seconds;
}

double Tween::ease(double ratio) const {
  if (transition_ == Transitions::EASE_IN) return ratio * ratio * ratio;
  return ratio;
}

std::shared_ptr<IAnimatable> Tween::takeSuccessor() {
  if (!completed_) return nullptr;
  auto next = std::move(nextTween);
  nextTween = nullptr;
  return next;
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
    if (auto start = onStart) start();
  }
  double reached = std::max(0.0, currentTime_ + seconds);
  double carry = reached > totalTime_ ? reached - totalTime_ : 0;
  // Within a nanosecond of the end counts as the end, so that whole frames add up to the time.
  currentTime_ = reached >= totalTime_ - 1e-9 ? totalTime_ : reached;
  double ratio = currentTime_ / totalTime_;
  bool backwards = reverse && cycle_ % 2 == 1;
  double eased = backwards ? ease(1 - ratio) : ease(ratio);
  for (const auto& p : properties_) target_->setProperty(p.name, p.start + (p.end - p.start) * eased);
  if (auto update = onUpdate) update();
  if (currentTime_ < totalTime_) return;
  if (repeatCount == 0 || repeatCount > 1) {
    if (repeatCount > 1) --repeatCount;
    ++cycle_;
    // With totalTime_ 0.5 and the clock at 0.4, an advance of 0.2 carries 0.1 into the next turn.
    // The cap holds a longer carry just short of the end, so one advance finishes at most one
    // turn.
    currentTime_ = std::min(carry, totalTime_ * 0.999999);
    if (auto turn = onRepeat) turn();
    return;
  }
  completed_ = true;
  if (auto done = onComplete) done();
}

}  // namespace gpu
