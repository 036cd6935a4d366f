/*
 * Shows part of a larger content by moving and clipping an inner sprite, while a Scroller turns
 * touches into positions. The touch listener feeds the Scroller, which reads and sets positions
 * through the private ScrollerHost overrides. The position setters store the value, invalidate and
 * send the scroll event; the sprite is placed later, in draw(), after the range has been
 * refreshed. Drags and scrollToPosition therefore work with the range last stored, not with
 * content added since.
 */
#include "ctl/ScrollContainer.h"

#include <algorithm>
#include <cmath>

#include "tw/TweenLite.h"

namespace ctl {

const rt::ClassInfo& ScrollContainer::cls() {
  // scrollToPosition and the Scroller's throws animate the two position properties by these names,
  // so a rename must be made in all three places.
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
  scroller_.stop();
  scroller_.dropTouch();
}

std::shared_ptr<gpu::DisplayObject> ScrollContainer::addChild(std::shared_ptr<gpu::DisplayObject> child) {
  return addChildAt(std::move(child), viewPort_->numChildren());
}

std::shared_ptr<gpu::DisplayObject> ScrollContainer::addChildAt(std::shared_ptr<gpu::DisplayObject> child,
                                                                int index) {
  if (!child || child == viewPort_) return doAddChildAt(std::move(child), index);
  // An index past the end becomes an append: 10 among 3 children is taken as 3.
  return viewPort_->addChildAt(std::move(child), std::min(index, viewPort_->numChildren()));
}

void ScrollContainer::setHorizontalScrollPosition(double v) {
  // The range is not applied here, because an elastic drag has to store positions past an end. NaN
  // and infinities are dropped and the old position stays.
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
  // The content's own bounds: the view port's clip (the part shown) must not narrow the range.
  gpu::Rectangle content = viewPort_->gpu::DisplayObjectContainer::boundsIn(gpu::Matrix{});
  minH_ = minV_ = 0;
  // Content reaching 500 in a container 200 wide gives 300; content that fits gives 0.
  maxH_ = std::max(0.0, content.x + content.width - actualWidth());
  maxV_ = std::max(0.0, content.y + content.height - actualHeight());
}

void ScrollContainer::layoutChildren() {
  viewPort_->setX(-hPos_);
  viewPort_->setY(-vPos_);
}

void ScrollContainer::refreshClipRect() {
  // The clip is in the view port's own coordinates and so runs against its movement: at position
  // 40 and width 100 the sprite sits at -40 and the clip spans 40 to 140, which lands on 0 to 100
  // of the container.
  viewPort_->setClipRect(gpu::Rectangle{hPos_, vPos_, actualWidth(), actualHeight()});
}

bool ScrollContainer::scrollsHorizontally() const {
  if (hPolicy_ == "off") return false;
  // A policy other than "on" or "off" scrolls only when there is overflow; "on" also lets content
  // that fits be dragged.
  return hPolicy_ == "on" || maxH_ > minH_;
}

bool ScrollContainer::scrollsVertically() const {
  if (vPolicy_ == "off") return false;
  return vPolicy_ == "on" || maxV_ > minV_;
}

void ScrollContainer::stopScrolling() { scroller_.stop(); }

void ScrollContainer::setScrollerPosition(int axis, double v) {
  if (axis == Vertical)
    setVerticalScrollPosition(v);
  else
    setHorizontalScrollPosition(v);
}

// Passes the current positions and relies on the clamping in scrollToPosition, so an axis already
// in range stays where it is.
void ScrollContainer::returnIntoRange() { scrollToPosition(hPos_, vPos_, DEFAULT_SCROLL_DURATION); }

void ScrollContainer::scrollToPosition(double horizontal, double vertical, double duration) {
  if (std::isnan(duration)) duration = DEFAULT_SCROLL_DURATION;
  stopScrolling();
  // The inner max keeps the bounds ordered, as std::clamp requires, should a subclass set a
  // maximum below its minimum.
  horizontal = std::clamp(horizontal, minH_, std::max(minH_, maxH_));
  vertical = std::clamp(vertical, minV_, std::max(minV_, maxV_));
  if (!(duration > 0)) {
    setHorizontalScrollPosition(horizontal);
    setVerticalScrollPosition(vertical);
    return;
  }
  // After a drag the scroll is already open, so this sends no second start event; the tween's end
  // then closes it.
  scroller_.begin();
  std::weak_ptr<ScrollContainer> weak = std::static_pointer_cast<ScrollContainer>(shared_from_this());
  scroller_.follow(tw::TweenLite::to(
      shared_from_this(), duration,
      tw::Vars{{"horizontalScrollPosition", horizontal}, {"verticalScrollPosition", vertical}}.setOnComplete([weak] {
        if (auto s = weak.lock()) s->scroller_.tweenEnded();
      })));
}

gpu::DisplayObject* ScrollContainer::hitTest(const gpu::Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  // Tested before the children, so content clipped away cannot be hit. The right and bottom edges
  // are outside: at width 100, x = 100 misses.
  if (local.x < 0 || local.y < 0 || local.x >= actualWidth() || local.y >= actualHeight()) return nullptr;
  gpu::DisplayObject* hit = FeathersControl::hitTest(local, forTouch);
  return hit ? hit : this;
}

void ScrollContainer::dispose() {
  stopScrolling();
  FeathersControl::dispose();
}

}  // namespace ctl
