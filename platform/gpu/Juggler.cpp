/*
 * Advances a list of animatable objects by elapsed time, dropping the finished ones and adding
 * their successors. A delayed call is one such object, finished once its accumulated time reaches
 * its total.
 */
#include "gpu/Juggler.h"

#include <algorithm>

namespace gpu {

DelayedCall::DelayedCall(std::function<void()> call, double delay)
    : call_(std::move(call)), totalTime_(delay > 0.0001 ? delay : 0.0001) {}

void DelayedCall::advanceTime(double seconds) {
  if (done_) return;
  currentTime_ = std::min(totalTime_, currentTime_ + seconds);
  if (currentTime_ < totalTime_) return;
  // Set before the call runs, so a nested advance cannot fire it twice; moving the function out
  // also releases what it captured once it returns.
  done_ = true;
  auto call = std::move(call_);
  call_ = nullptr;
  if (call) call();
}

std::shared_ptr<DelayedCall> Juggler::delayCall(std::function<void()> call, double delay) {
  auto d = std::make_shared<DelayedCall>(std::move(call), delay);
  add(d);
  return d;
}

void Juggler::add(const std::shared_ptr<IAnimatable>& object) {
  if (object && !contains(object.get())) objects_.push_back(object);
}

void Juggler::remove(const IAnimatable* object) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
  if (it != objects_.end()) objects_.erase(it);
}

bool Juggler::contains(const IAnimatable* object) const {
  return object &&
         std::any_of(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
}

void Juggler::advanceTime(double seconds) {
  elapsed_ += seconds;
  // The copy keeps objects alive and the iteration valid while callbacks change objects_.
  auto snapshot = objects_;
  for (const auto& o : snapshot) {
    if (!contains(o.get())) continue;
    o->advanceTime(seconds);
    if (!o->finished()) continue;
    remove(o.get());
    if (auto next = o->takeSuccessor()) add(next);
  }
}

}  // namespace gpu
