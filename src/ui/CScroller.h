// Finger scrolling of one display object inside a rectangle of allowed positions: it follows the
// finger past a 30-pixel threshold, flings on release with a per-frame slow-down, throws a target left
// on or past an edge back into range, and scrolls to positions and ends with tweens. The position
// callback hears of every change, the end callback of arrivals at the rectangle's edges.
//
// The rectangle's right and bottom edges are 0 (the scroll container builds it so); the throw back
// takes 0 as the upper bound. All velocities are in pixels a frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "fl/Display.h"
#include "fl/Geom.h"
#include "rt/Event.h"
#include "tw/TweenLite.h"
#include "ui/CFixArray.h"
#include "ui/CSystemEvent.h"

class CScroller : public rt::EventDispatcher {
 public:
  using EndCallback = std::function<void(bool left, bool right, bool top, bool bottom)>;

  static int GESTURE_SCROLL_MAX_SPEED;
  static int GESTURE_SCROLL_SPEED_CHANGE;
  static double GESTURE_SCROLL_FACTOR;

  CScroller(std::shared_ptr<fl::DisplayObject> scrollTarget,
            std::shared_ptr<fl::DisplayObjectContainer> mouseContainer,
            std::optional<fl::Rectangle> scrollRect, bool isBounce = false,
            std::shared_ptr<fl::InteractiveObject> externalContainer = nullptr,
            CSystemEvent::MouseFunction externalMouseUpFunc = nullptr);
  ~CScroller() override;
  CScroller(const CScroller&) = delete;
  CScroller& operator=(const CScroller&) = delete;

  void setScrollEndCallback(EndCallback cb) { scrollEndCallback = std::move(cb); }
  void setPositionChangeCallback(std::function<void()> cb) { positionChangeCallback = std::move(cb); }
  void updateScrollRect(std::optional<fl::Rectangle> rect) { scrollRect = rect; }

  // Tweens to the position clamped into the rectangle. tween, when given, is filled in and used (it
  // may carry an ease).
  void scrollTo(int targetX, int targetY, int ms = 100, tw::Vars* tween = nullptr,
                std::function<void()> cb = nullptr);
  void scrollOffset(int offsetX, int offsetY, int ms = 1000, tw::Vars* tween = nullptr);
  // A non-zero argument picks an end on its axis: below 1 the left (top), else the right (bottom).
  // Shorter trips than 200 pixels take their share of ms.
  void scrollToEnd(int targetX = 0, int targetY = 0, int ms = 1000, tw::Vars* tween = nullptr);
  // What a release starts: nothing without bounce, a throw back from an edge, else a fling.
  void startGestureScrolling();
  void setActive(bool flag);
  void destroy();

  std::shared_ptr<fl::DisplayObject> scrollTarget;
  bool isBounce;
  std::optional<fl::Rectangle> scrollRect;
  std::optional<fl::Point> gestureScrollVelocity;
  std::optional<fl::Point> gestureScrollVelocityChange;
  std::shared_ptr<tw::TweenLite> autoTween;
  bool isDraging = false;
  std::optional<fl::Point> mouseDownPoint;
  std::optional<fl::Point> mouseDownTargetPoision;
  CFixArray<fl::Point> lastMousePositions;
  std::shared_ptr<fl::DisplayObjectContainer> mouseContainer;
  double lastTargetX = 0, lastTargetY = 0;
  bool arriveLeftEnd = false, arriveRightEnd = false, arriveTopEnd = false, arriveBottomEnd = false;
  EndCallback scrollEndCallback;
  std::function<void()> positionChangeCallback;
  std::shared_ptr<fl::InteractiveObject> externalContainer;
  bool isBounceTrigger = false;
  std::optional<fl::Point> gestureScrollFirstVelocity;

 private:
  void addEvents();
  void removeEvents();
  void checkTargetPosition(bool isNeedEndCallback = false);
  void checkScrollEndChange(bool isNeedEndCallback = false);
  void onMouseDown(rt::Event& e);
  void recordMousePoint();
  void followMousePoint();
  void onFrame();
  void onMouseUp(fl::MouseEvent& e);
  std::optional<fl::Point> calcFirstVelocity() const;
  void startAutoTween(int ms, tw::Vars vars);
  void onTweenUpdate();
  void stopAllScrolling();
  void setIsDraging(bool isDrag);
  static fl::Point stagePointer();

  CSystemEvent::MouseFunction _externalMouseUpFunc;
  bool _active = false;
  // Every throw tween of the last bounce (one an axis); a stop ends them all.
  std::vector<std::shared_ptr<tw::TweenLite>> _throwTweens;
  rt::EventListener _downListener;
  CSystemEvent::FrameFunction _frameFn;
  CSystemEvent::MouseFunction _upFn;
};
