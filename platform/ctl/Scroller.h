// The touch scrolling that List and ScrollContainer share: it follows one finger over its owner, drags
// the owner's scroll positions (elastic past an end), throws them on release (ThrowPropsPlugin, bounded
// by the range) and keeps the tween that moves them, so a new touch or a stop catches it.
//
// The owner answers through ScrollerHost: its positions (every one passes the owner's setter), its range,
// the axes that drag now and how far a position follows past an end. Options set the rest:
//  - claimsTouch: a drag claims its touch (a button under it then triggers nothing); a new touch ends any
//    older one at once, where without the claim a touch that begins while one is followed is not taken.
//  - announces: "scrollStart" once when a scroll begins and "scrollComplete" once when it has come to rest.
//  - throwReturns: a release that leaves a position past an end lets the throw bring it back (also after
//    a tap); otherwise the owner's returnIntoRange brings it back, and a tap leaves the positions alone.
#pragma once

#include <memory>
#include <vector>

#include "gpu/Touch.h"

namespace tw {
class TweenLite;
}

namespace ctl {

class FeathersControl;

class ScrollerHost {
 public:
  enum Axis { Horizontal = 0, Vertical = 1 };
  virtual double scrollerPosition(int axis) const = 0;
  virtual void setScrollerPosition(int axis, double v) = 0;
  virtual double scrollerMin(int axis) const = 0;
  virtual double scrollerMax(int axis) const = 0;
  // Whether a finger's travel along the axis drags it now.
  virtual bool scrollerDrags(int axis) const = 0;
  // Whether the owner scrolls along the axis at all.
  virtual bool scrollerHasAxis(int /*axis*/) const { return true; }
  // Where a position travel units past an end stands, from that end.
  virtual double scrollerElastic(double travel) const = 0;
  // Brings positions left past an end back (only without throwReturns).
  virtual void returnIntoRange() {}
  // Lets the owner settle a released drag itself (velocity in position units a second, per axis);
  // true when it did, and no throw follows.
  virtual bool scrollerSettles(const double* /*velocity*/) { return false; }

 protected:
  ~ScrollerHost() = default;
};

class Scroller {
 public:
  static constexpr const char* SCROLL_START = "scrollStart";
  static constexpr const char* SCROLL_COMPLETE = "scrollComplete";
  // Pixels a touch travels before it is taken as a drag.
  static constexpr double DRAG_THRESHOLD = 8;
  // Throws: slow-down in pixels a second per second, and the bounds of their duration in seconds.
  static constexpr double THROW_RESISTANCE = 3000;
  static constexpr double THROW_MIN_DURATION = 0.25;
  static constexpr double THROW_MAX_DURATION = 1.5;

  struct Options {
    bool claimsTouch = false;
    bool announces = false;
    bool throwReturns = false;
  };

  Scroller(FeathersControl& owner, ScrollerHost& host, Options options);
  ~Scroller();
  Scroller(const Scroller&) = delete;
  Scroller& operator=(const Scroller&) = delete;

  void onTouch(gpu::Event& e);
  // Forgets the followed touch (its claim too).
  void dropTouch();
  bool isScrolling() const { return isScrolling_; }
  bool isMoving() const { return tween_ != nullptr; }
  // Kills the tween moving the positions (the scroll is not completed).
  void stop();
  // A scroll begins / has come to rest (each announced once when announcing).
  void begin();
  void complete();
  // Keeps a tween that moves the positions until it completes the scroll; stop() kills it.
  void follow(std::shared_ptr<tw::TweenLite> tween);
  // The owner's completion of a tween it gave follow().
  void tweenEnded();

 private:
  void release(double now);
  void forgetOldSamples(double now);

  FeathersControl& owner_;
  ScrollerHost& host_;
  Options options_;
  bool isScrolling_ = false;
  int touchId_ = -1;
  bool dragging_[2] = {false, false};
  gpu::Point touchStart_;
  double atStart_[2] = {0, 0};
  struct Sample {
    double ms, at[2];
  };
  std::vector<Sample> samples_;
  std::shared_ptr<tw::TweenLite> tween_;
};

}  // namespace ctl
