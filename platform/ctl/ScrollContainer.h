// A scrolling container of the GPU scene graph: children added to it go into its view port (a sprite),
// which it moves by its scroll positions and clips to its own size.
//
// Every position passes the virtual setters setHorizontalScrollPosition / setVerticalScrollPosition:
// a drag, a throw, the elastic return and scrollToPosition (tweens set them by name). The range comes
// from refreshMinAndMaxScrollPositions (by default 0 to the content's overflow), the view port's place
// from layoutChildren and its clip from refreshClipRect; subclasses may replace any of the three.
//
// Touches (the shared Scroller): a touch that travels more than DRAG_THRESHOLD pixels along a direction that scrolls is
// claimed (a button under it then triggers nothing) and drags the position; beyond an end the position
// follows by elasticity (0.33 unless set) of the finger's travel. A release throws the position
// (ThrowPropsPlugin, bounded by the range), or brings a position left past an end back to it. A new
// touch stops a throw. Each scroll sends "scrollStart" once when it begins and "scrollComplete" once
// when it has come to rest. scrollToPosition keeps its target inside the range; a duration of NaN is
// DEFAULT_SCROLL_DURATION (docs/tweens.md).
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "ctl/Scroller.h"

namespace ctl {

class ScrollContainer : public FeathersControl, private ScrollerHost {
 public:
  static constexpr const char* SCROLL_START = Scroller::SCROLL_START;
  static constexpr const char* SCROLL_COMPLETE = Scroller::SCROLL_COMPLETE;
  static constexpr const char* SCROLL = "scroll";
  static constexpr double DRAG_THRESHOLD = Scroller::DRAG_THRESHOLD;
  static constexpr double DEFAULT_ELASTICITY = 0.33;
  // Seconds of scrollToPosition without a duration, and of the elastic return.
  static constexpr double DEFAULT_SCROLL_DURATION = 0.5;
  static constexpr double THROW_RESISTANCE = Scroller::THROW_RESISTANCE;
  static constexpr double THROW_MIN_DURATION = Scroller::THROW_MIN_DURATION;
  static constexpr double THROW_MAX_DURATION = Scroller::THROW_MAX_DURATION;

  ScrollContainer();
  ~ScrollContainer() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // Children other than the view port go into the view port: addChild after its last child, addChildAt
  // at an index among its children.
  std::shared_ptr<gpu::DisplayObject> addChild(std::shared_ptr<gpu::DisplayObject> child) override;
  std::shared_ptr<gpu::DisplayObject> addChildAt(std::shared_ptr<gpu::DisplayObject> child, int index) override;
  const std::shared_ptr<gpu::Sprite>& viewPort() const { return viewPort_; }

  double elasticity() const { return elasticity_; }
  void setElasticity(double v) { elasticity_ = v; }
  const std::string& horizontalScrollPolicy() const { return hPolicy_; }
  void setHorizontalScrollPolicy(const std::string& p) { hPolicy_ = p; }
  const std::string& verticalScrollPolicy() const { return vPolicy_; }
  void setVerticalScrollPolicy(const std::string& p) { vPolicy_ = p; }

  double horizontalScrollPosition() const { return hPos_; }
  virtual void setHorizontalScrollPosition(double v);
  double verticalScrollPosition() const { return vPos_; }
  virtual void setVerticalScrollPosition(double v);
  double minHorizontalScrollPosition() const { return minH_; }
  double maxHorizontalScrollPosition() const { return maxH_; }
  double minVerticalScrollPosition() const { return minV_; }
  double maxVerticalScrollPosition() const { return maxV_; }
  bool isScrolling() const { return scroller_.isScrolling(); }

  // Animates both positions to the targets, kept in range (duration NaN: DEFAULT_SCROLL_DURATION; 0 or
  // less: at once).
  void scrollToPosition(double horizontal, double vertical,
                        double duration = std::numeric_limits<double>::quiet_NaN());
  void stopScrolling();

  // Inside its size a touch that no child takes is the container's.
  gpu::DisplayObject* hitTest(const gpu::Point& local, bool forTouch = false) override;
  void dispose() override;

 protected:
  void draw() override;
  // The scroll range; by default 0 to how far the view port's content passes the container's size.
  virtual void refreshMinAndMaxScrollPositions();
  // Places the view port by the scroll positions.
  virtual void layoutChildren();
  // Clips the view port to the part in view.
  virtual void refreshClipRect();
  // The range itself, for subclasses.
  void setScrollRange(double minH, double maxH, double minV, double maxV) {
    minH_ = minH, maxH_ = maxH, minV_ = minV, maxV_ = maxV;
  }
  // Stores a position without the virtual setters (subclasses use it to set a position quietly).
  void storeHorizontalScrollPosition(double v) { hPos_ = v; }

 private:
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;
  void onTouch(gpu::Event& e) { scroller_.onTouch(e); }
  // ScrollerHost
  double scrollerPosition(int axis) const override { return axis == Vertical ? vPos_ : hPos_; }
  void setScrollerPosition(int axis, double v) override;
  double scrollerMin(int axis) const override { return axis == Vertical ? minV_ : minH_; }
  double scrollerMax(int axis) const override { return axis == Vertical ? maxV_ : maxH_; }
  bool scrollerDrags(int axis) const override {
    return axis == Vertical ? scrollsVertically() : scrollsHorizontally();
  }
  double scrollerElastic(double travel) const override { return travel * elasticity_; }
  void returnIntoRange() override;

  std::shared_ptr<gpu::Sprite> viewPort_;
  double elasticity_ = DEFAULT_ELASTICITY;
  std::string hPolicy_ = "auto", vPolicy_ = "auto";
  double hPos_ = 0, vPos_ = 0, minH_ = 0, maxH_ = 0, minV_ = 0, maxV_ = 0;
  Scroller scroller_{*this, *this, Scroller::Options{.claimsTouch = true, .announces = true, .throwReturns = false}};
  gpu::EventListener onTouch_ = gpu::EventListener::bind(this, &ScrollContainer::onTouch);
};

}  // namespace ctl
