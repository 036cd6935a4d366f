/*
 * Turns the touches of one finger into position changes on the host and ends them with a tween
 * where needed. onTouch notes the start on BEGAN, drags on MOVED once the threshold is passed and
 * hands ENDED to release(), which works out a speed from recent samples and then lets the host
 * settle, returns, throws or simply completes. Two states are kept apart: tween_ says whether a
 * tween is moving the positions, isScrolling_ whether a scroll is open between begin() and
 * complete().
 */
#include "ctl/Scroller.h"

#include <cmath>

#include "ctl/FeathersControl.h"
#include "rt/Loop.h"
#include "tw/ThrowPropsPlugin.h"
#include "tw/TweenLite.h"

namespace ctl {

namespace {
// How far back a release looks for the finger's speed.
constexpr double kVelocityWindowMs = 100;
// Indexed by ScrollerHost::Axis, so the horizontal name must come first.
constexpr const char* kPositionNames[2] = {"horizontalScrollPosition", "verticalScrollPosition"};
}  // namespace

Scroller::Scroller(FeathersControl& owner, ScrollerHost& host, Options options)
    : owner_(owner), host_(host), options_(options) {}

Scroller::~Scroller() {
  if (auto t = std::move(tween_)) t->kill();
  if (options_.claimsTouch && touchId_ >= 0 && FeathersControl::touchClaim(touchId_) == &owner_)
    FeathersControl::releaseTouch(touchId_);
}

void Scroller::dropTouch() {
  // Claims are kept per touch id outside this object, so one held by another control is left in
  // place.
  if (options_.claimsTouch && touchId_ >= 0 && FeathersControl::touchClaim(touchId_) == &owner_)
    FeathersControl::releaseTouch(touchId_);
  touchId_ = -1;
}

void Scroller::stop() {
  // Moved into a local first, so isMoving() is already false while kill() runs. isScrolling_ stays
  // set, which lets a following tween continue the same scroll.
  if (auto t = std::move(tween_)) t->kill();
  tween_.reset();
}

void Scroller::begin() {
  if (isScrolling_) return;
  // Set before the event goes out, so a listener that calls back into begin() does not announce
  // the scroll twice.
  isScrolling_ = true;
  if (options_.announces) owner_.dispatchEventWith(SCROLL_START);
}

void Scroller::complete() {
  if (!isScrolling_) return;
  isScrolling_ = false;
  if (options_.announces) owner_.dispatchEventWith(SCROLL_COMPLETE);
}

void Scroller::follow(std::shared_ptr<tw::TweenLite> tween) { tween_ = std::move(tween); }

void Scroller::tweenEnded() {
  // Cleared before complete(), so a tween started by a scrollComplete listener is not thrown away
  // here.
  tween_.reset();
  complete();
}

void Scroller::forgetOldSamples(double now) {
  // A sample exactly 100 ms old is kept; at 1000 ms, one from 899 goes and one from 900 stays.
  std::erase_if(samples_, [&](const Sample& s) { return now - s.ms > kVelocityWindowMs; });
}

void Scroller::onTouch(gpu::Event& e) {
  if (!owner_.isEnabled()) return;
  auto& te = static_cast<gpu::TouchEvent&>(e);
  const double now = rt::Loop::main().now();
  // Without the claim a touch that begins while one is followed is not taken.
  if (options_.claimsTouch || touchId_ < 0) {
    if (const gpu::Touch* began = te.getTouch(&owner_, gpu::Touch::BEGAN)) {
      if (options_.claimsTouch) {
        dropTouch();
        // Clears whatever claim another control still holds under the new touch's id.
        FeathersControl::releaseTouch(began->id);
      }
      // A new touch catches a throw where it is.
      if (isMoving()) {
        stop();
        complete();
      }
      touchId_ = began->id;
      dragging_[0] = dragging_[1] = false;
      touchStart_ = began->getLocation(owner_);
      // Read after the throw has been stopped, so the drag continues from where the content was
      // caught.
      for (int a : {0, 1}) atStart_[a] = host_.scrollerPosition(a);
      samples_.assign({Sample{now, {atStart_[0], atStart_[1]}}});
      return;
    }
    if (touchId_ < 0) return;
  }
  const gpu::Touch* t = nullptr;
  for (const auto& candidate : te.touches())
    if (candidate.id == touchId_) t = &candidate;
  if (!t) return;
  if (t->phase == gpu::Touch::MOVED) {
    const gpu::Point local = t->getLocation(owner_);
    // Start minus current, because content follows the finger: moving 30 left raises the
    // horizontal position by 30.
    const double travel[2] = {touchStart_.x - local.x, touchStart_.y - local.y};
    if (!dragging_[0] && !dragging_[1]) {
      // The axes are chosen once per gesture. Travel of 10 across and 3 down drags only
      // horizontally, and later vertical travel is ignored; exactly 8 is not yet a drag.
      for (int a : {0, 1}) dragging_[a] = std::abs(travel[a]) > DRAG_THRESHOLD && host_.scrollerDrags(a);
      if (!dragging_[0] && !dragging_[1]) return;
      if (options_.claimsTouch) FeathersControl::claimTouch(touchId_, &owner_);
      begin();
    }
    for (int a : {0, 1}) {
      if (!dragging_[a]) continue;
      // Measured from the start of the touch, not from the last position, so the elastic reduction
      // does not compound. With maximum 100, target 130 and an elasticity of 0.33 the position is
      // 109.9.
      const double target = atStart_[a] + travel[a], min = host_.scrollerMin(a), max = host_.scrollerMax(a);
      if (target < min)
        host_.setScrollerPosition(a, min + host_.scrollerElastic(target - min));
      else if (target > max)
        host_.setScrollerPosition(a, max + host_.scrollerElastic(target - max));
      else
        host_.setScrollerPosition(a, target);
    }
    // Records what the host reports after its setter ran, so the release speed is that of the
    // content, damped past an end, rather than the finger's.
    samples_.push_back({now, {host_.scrollerPosition(0), host_.scrollerPosition(1)}});
    forgetOldSamples(now);
  } else if (t->phase == gpu::Touch::ENDED) {
    release(now);
  }
}

void Scroller::release(double now) {
  dropTouch();
  const bool dragged[2] = {dragging_[0], dragging_[1]};
  dragging_[0] = dragging_[1] = false;
  const bool wasDragging = dragged[0] || dragged[1];
  if (!wasDragging && !options_.throwReturns) return;
  // Trimmed again because a finger may rest before lifting: once the samples are over 100 ms old,
  // no speed is left and nothing is flung.
  forgetOldSamples(now);
  double velocity[2] = {0, 0};
  // Two samples at different times are needed to avoid dividing by zero. Moving 40 units in 50 ms
  // gives 800 units a second.
  if (samples_.size() >= 2 && samples_.back().ms > samples_.front().ms) {
    const double seconds = (samples_.back().ms - samples_.front().ms) / 1000;
    for (int a : {0, 1})
      if (dragged[a]) velocity[a] = (samples_.back().at[a] - samples_.front().at[a]) / seconds;
  }
  // Returning here leaves the scroll open, so a host that answers true has to see that it is
  // completed.
  if (wasDragging && host_.scrollerSettles(velocity)) return;
  // The axes a throw moves: with throwReturns every axis the owner has, else the dragged ones.
  bool moves[2];
  bool outside = false;
  for (int a : {0, 1}) {
    moves[a] = options_.throwReturns ? host_.scrollerHasAxis(a) : dragged[a];
    const double pos = host_.scrollerPosition(a);
    if ((options_.throwReturns ? moves[a] : true) && (pos < host_.scrollerMin(a) || pos > host_.scrollerMax(a)))
      outside = true;
  }
  if (outside && !options_.throwReturns) {
    host_.returnIntoRange();
    return;
  }
  if (velocity[0] == 0 && velocity[1] == 0 && !outside) {
    complete();
    return;
  }
  tw::ThrowVars vars;
  for (int a : {0, 1})
    if (moves[a])
      vars.throwProps.push_back(
          {kPositionNames[a], tw::ThrowProp{velocity[a], host_.scrollerMin(a), host_.scrollerMax(a), THROW_RESISTANCE}});
  std::weak_ptr<rt::Object> owner = owner_.shared_from_this();
  // The raw this is used only while the owner can be locked, which relies on the Scroller living
  // as long as its owner.
  vars.vars.setOnComplete([owner, this] {
    if (auto alive = owner.lock()) tweenEnded();
  });
  // Does nothing after a drag, but opens the scroll when a mere tap has to bring a position back.
  begin();
  tween_ = tw::ThrowPropsPlugin::to(owner_.shared_from_this(), std::move(vars), THROW_MAX_DURATION,
                                    THROW_MIN_DURATION, 0.3);
}

}  // namespace ctl
