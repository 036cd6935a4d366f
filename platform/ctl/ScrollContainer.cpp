#include "ctl/ScrollContainer.h"

#include <algorithm>
#include <cmath>

#include "rt/Loop.h"
#include "tw/ThrowPropsPlugin.h"
#include "tw/TweenLite.h"

namespace ctl {

namespace {
// How far back a release looks for the finger's speed.
constexpr double kScrollVelocityWindowMs = 100;
}  // namespace

const rt::ClassInfo& ScrollContainer::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ScrollContainer>("feathers.controls.ScrollContainer", &FeathersControl::cls())
          .prop("horizontalScrollPosition", &ScrollContainer::horizontalScrollPosition,
                &ScrollContainer::setHorizontalScrollPosition)
          .prop("verticalScrollPosition", &ScrollContainer::verticalScrollPosition,
                &ScrollContainer::setVerticalScrollPosition)
          .prop("elasticity", &ScrollContainer::elasticity, &ScrollContainer::setElasticity);
  return c;
}

ScrollContainer::ScrollContainer() : viewPort_(std::make_shared<gpu::Sprite>()) {
  doAddChildAt(viewPort_, 0);
  addEventListener(gpu::TouchEvent::TOUCH, onTouch_);
}

ScrollContainer::~ScrollContainer() {
  removeEventListener(gpu::TouchEvent::TOUCH, onTouch_);
  if (auto t = std::move(tween_)) t->kill();
  if (touchId_ >= 0 && touchClaim(touchId_) == this) releaseTouch(touchId_);
}

std::shared_ptr<gpu::DisplayObject> ScrollContainer::addChildAt(std::shared_ptr<gpu::DisplayObject> child,
                                                                int index) {
  if (!child || child == viewPort_) return doAddChildAt(std::move(child), index);
  return viewPort_->addChildAt(std::move(child), std::min(index, viewPort_->numChildren()));
}

void ScrollContainer::setHorizontalScrollPosition(double v) {
  if (v == hPos_ || !std::isfinite(v)) return;
  hPos_ = v;
  invalidate(INVALIDATION_FLAG_LAYOUT);
  dispatchEventWith(SCROLL);
}

void ScrollContainer::setVerticalScrollPosition(double v) {
  if (v == vPos_ || !std::isfinite(v)) return;
  vPos_ = v;
  invalidate(INVALIDATION_FLAG_LAYOUT);
  dispatchEventWith(SCROLL);
}

void ScrollContainer::draw() {
  refreshMinAndMaxScrollPositions();
  layoutChildren();
  refreshClipRect();
}

void ScrollContainer::refreshMinAndMaxScrollPositions() {
  gpu::Rectangle content = viewPort_->boundsIn(gpu::Matrix{});
  minH_ = minV_ = 0;
  maxH_ = std::max(0.0, content.x + content.width - actualWidth());
  maxV_ = std::max(0.0, content.y + content.height - actualHeight());
}

void ScrollContainer::layoutChildren() {
  viewPort_->setX(-hPos_);
  viewPort_->setY(-vPos_);
}

void ScrollContainer::refreshClipRect() {
  viewPort_->setClipRect(gpu::Rectangle{hPos_, vPos_, actualWidth(), actualHeight()});
}

bool ScrollContainer::scrollsHorizontally() const {
  if (hPolicy_ == "off") return false;
  return hPolicy_ == "on" || maxH_ > minH_;
}

bool ScrollContainer::scrollsVertically() const {
  if (vPolicy_ == "off") return false;
  return vPolicy_ == "on" || maxV_ > minV_;
}

double ScrollContainer::elastic(double v, double min, double max) const {
  if (v < min) return min + (v - min) * elasticity_;
  if (v > max) return max + (v - max) * elasticity_;
  return v;
}

void ScrollContainer::beginScroll() {
  if (isScrolling_) return;
  isScrolling_ = true;
  dispatchEventWith(SCROLL_START);
}

void ScrollContainer::completeScroll() {
  if (!isScrolling_) return;
  isScrolling_ = false;
  dispatchEventWith(SCROLL_COMPLETE);
}

void ScrollContainer::stopScrolling() {
  if (auto t = std::move(tween_)) t->kill();
  tween_.reset();
}

void ScrollContainer::scrollToPosition(double horizontal, double vertical, double duration) {
  if (std::isnan(duration)) duration = DEFAULT_SCROLL_DURATION;
  stopScrolling();
  horizontal = std::clamp(horizontal, minH_, std::max(minH_, maxH_));
  vertical = std::clamp(vertical, minV_, std::max(minV_, maxV_));
  if (!(duration > 0)) {
    setHorizontalScrollPosition(horizontal);
    setVerticalScrollPosition(vertical);
    return;
  }
  beginScroll();
  std::weak_ptr<ScrollContainer> weak = std::static_pointer_cast<ScrollContainer>(shared_from_this());
  tween_ = tw::TweenLite::to(shared_from_this(), duration,
                             tw::Vars{{"horizontalScrollPosition", horizontal}, {"verticalScrollPosition", vertical}}
                                 .setOnComplete([weak] {
                                   if (auto s = weak.lock()) {
                                     s->tween_.reset();
                                     s->completeScroll();
                                   }
                                 }));
}

void ScrollContainer::onTouch(gpu::Event& e) {
  if (!isEnabled()) return;
  auto& te = static_cast<gpu::TouchEvent&>(e);
  const double now = rt::Loop::main().now();
  if (const gpu::Touch* began = te.getTouch(this, gpu::Touch::BEGAN)) {
    if (touchId_ >= 0 && touchClaim(touchId_) == this) releaseTouch(touchId_);
    releaseTouch(began->id);
    // A new touch catches a throw where it is.
    const bool wasMoving = tween_ != nullptr;
    stopScrolling();
    if (wasMoving) completeScroll();
    touchId_ = began->id;
    draggingH_ = draggingV_ = false;
    touchStart_ = began->getLocation(*this);
    hAtStart_ = hPos_, vAtStart_ = vPos_;
    samples_.assign({Sample{now, hPos_, vPos_}});
    return;
  }
  if (touchId_ < 0) return;
  const gpu::Touch* t = nullptr;
  for (const auto& candidate : te.touches())
    if (candidate.id == touchId_) t = &candidate;
  if (!t) return;
  if (t->phase == gpu::Touch::MOVED) {
    const gpu::Point local = t->getLocation(*this);
    const double dx = touchStart_.x - local.x, dy = touchStart_.y - local.y;
    if (!draggingH_ && !draggingV_) {
      draggingH_ = std::abs(dx) > DRAG_THRESHOLD && scrollsHorizontally();
      draggingV_ = std::abs(dy) > DRAG_THRESHOLD && scrollsVertically();
      if (!draggingH_ && !draggingV_) return;
      claimTouch(touchId_, this);
      beginScroll();
    }
    if (draggingH_) setHorizontalScrollPosition(elastic(hAtStart_ + dx, minH_, maxH_));
    if (draggingV_) setVerticalScrollPosition(elastic(vAtStart_ + dy, minV_, maxV_));
    samples_.push_back({now, hPos_, vPos_});
    std::erase_if(samples_, [&](const Sample& s) { return now - s.ms > kScrollVelocityWindowMs; });
  } else if (t->phase == gpu::Touch::ENDED) {
    release(now);
  }
}

void ScrollContainer::release(double now) {
  if (touchClaim(touchId_) == this) releaseTouch(touchId_);
  touchId_ = -1;
  const bool wasDragging = draggingH_ || draggingV_;
  const bool h = draggingH_, v = draggingV_;
  draggingH_ = draggingV_ = false;
  if (!wasDragging) return;
  std::erase_if(samples_, [&](const Sample& s) { return now - s.ms > kScrollVelocityWindowMs; });
  double vh = 0, vv = 0;
  if (samples_.size() >= 2 && samples_.back().ms > samples_.front().ms) {
    const double seconds = (samples_.back().ms - samples_.front().ms) / 1000;
    vh = h ? (samples_.back().h - samples_.front().h) / seconds : 0;
    vv = v ? (samples_.back().v - samples_.front().v) / seconds : 0;
  }
  const bool outside = hPos_ < minH_ || hPos_ > maxH_ || vPos_ < minV_ || vPos_ > maxV_;
  if (outside) {
    // The elastic return.
    scrollToPosition(hPos_, vPos_, DEFAULT_SCROLL_DURATION);
    return;
  }
  if (vh == 0 && vv == 0) {
    completeScroll();
    return;
  }
  tw::ThrowVars vars;
  if (h) vars.throwProps.push_back({"horizontalScrollPosition", tw::ThrowProp{vh, minH_, maxH_, THROW_RESISTANCE}});
  if (v) vars.throwProps.push_back({"verticalScrollPosition", tw::ThrowProp{vv, minV_, maxV_, THROW_RESISTANCE}});
  std::weak_ptr<ScrollContainer> weak = std::static_pointer_cast<ScrollContainer>(shared_from_this());
  vars.vars.setOnComplete([weak] {
    if (auto s = weak.lock()) {
      s->tween_.reset();
      s->completeScroll();
    }
  });
  tween_ = tw::ThrowPropsPlugin::to(shared_from_this(), std::move(vars), THROW_MAX_DURATION, THROW_MIN_DURATION, 0.3);
}

gpu::DisplayObject* ScrollContainer::hitTest(const gpu::Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (local.x < 0 || local.y < 0 || local.x >= actualWidth() || local.y >= actualHeight()) return nullptr;
  gpu::DisplayObject* hit = FeathersControl::hitTest(local, forTouch);
  return hit ? hit : this;
}

void ScrollContainer::dispose() {
  stopScrolling();
  FeathersControl::dispose();
}

}  // namespace ctl
