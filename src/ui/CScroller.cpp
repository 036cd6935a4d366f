/*
 * Moves one display object from pointer input and tweens, and reports the moves through two
 * callbacks. A press registers a frame function and a stage release function; each frame then
 * samples the pointer and places the target by its distance from the press. The release turns the
 * samples into a throw or a fling, and the same frame function carries the fling on. Follow, fling
 * and tween steps end in checkTargetPosition, which compares against the stored position and edge
 * flags. A press or a requested scroll goes through stopAllScrolling first, so it does not compete
 * with an earlier motion.
 */
#include "ui/CScroller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fl/Stage.h"
#include "tw/ThrowPropsPlugin.h"
#include "ui/VFlashRootNode.h"

// Bound on a fling's speed on one axis; a throw is held to half of it, 55.
int CScroller::GESTURE_SCROLL_MAX_SPEED = 110;
int CScroller::GESTURE_SCROLL_SPEED_CHANGE = 6;
double CScroller::GESTURE_SCROLL_FACTOR = 2.0;

namespace {

// |v| limited to max, the sign kept (a value below 1 counts as negative).
int limit(int v, int max) {
  if (std::abs(v) <= max) return v;
  return v < 1 ? -max : max;
}

}  // namespace

CScroller::CScroller(std::shared_ptr<fl::DisplayObject> target,
                     std::shared_ptr<fl::DisplayObjectContainer> container, std::optional<fl::Rectangle> rect,
                     bool bounce, std::shared_ptr<fl::InteractiveObject> external,
                     CSystemEvent::MouseFunction externalMouseUpFunc)
    : scrollTarget(std::move(target)),
      isBounce(bounce),
      lastMousePositions(5, 1000),
      mouseContainer(std::move(container)),
      externalContainer(std::move(external)),
      _externalMouseUpFunc(std::move(externalMouseUpFunc)) {
  _downListener = rt::EventListener::bind(this, &CScroller::onMouseDown);
  _frameFn = CSystemEvent::FrameFunction::bind(this, &CScroller::onFrame);
  _upFn = CSystemEvent::MouseFunction::bind(this, &CScroller::onMouseUp);
  updateScrollRect(rect);
  addEvents();
}

CScroller::~CScroller() { destroy(); }

fl::Point CScroller::stagePointer() {
  fl::Stage* stage = VFlashRootNode::o()->stage();
  if (!stage) stage = fl::Stage::main().get();
  return {stage->mouseX(), stage->mouseY()};
}

void CScroller::addEvents() {
  if (mouseContainer) mouseContainer->addEventListener(fl::MouseEvent::MOUSE_DOWN, _downListener);
  if (externalContainer) externalContainer->addEventListener(fl::MouseEvent::MOUSE_DOWN, _downListener);
  if (_externalMouseUpFunc) CSystemEvent::addStageMouseUp(_externalMouseUpFunc);
  _active = true;
}

// Also drops the release and frame functions of a press or fling under way. A running tween goes
// on, since killing it is left to stopAllScrolling.
void CScroller::removeEvents() {
  if (mouseContainer) mouseContainer->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _downListener);
  if (externalContainer) externalContainer->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _downListener);
  if (_externalMouseUpFunc) CSystemEvent::removeStageMouseUp(_externalMouseUpFunc);
  CSystemEvent::removeStageMouseUp(_upFn);
  if (CSystemEvent::hasEnterFrame(_frameFn)) CSystemEvent::removeEnterFrame(_frameFn);
  _active = false;
}

void CScroller::setActive(bool flag) {
  if (flag && !_active)
    addEvents();
  else if (!flag && _active)
    removeEvents();
}

// The tweens hold a bare this in their callbacks, so they have to be killed before the object
// goes. A second call, as from the destructor, finds the events already removed.
void CScroller::destroy() {
  stopAllScrolling();
  if (_active) removeEvents();
  scrollEndCallback = nullptr;
  positionChangeCallback = nullptr;
}

void CScroller::onMouseDown(rt::Event&) {
  // Has to come before the registration below, since it removes the frame function.
  stopAllScrolling();
  CSystemEvent::addEnterFrame(_frameFn);
  CSystemEvent::addStageMouseUp(_upFn);
  lastMousePositions = CFixArray<fl::Point>(5, 1000);
  mouseDownPoint = stagePointer();
  mouseDownTargetPoision = fl::Point{scrollTarget->x(), scrollTarget->y()};
  recordMousePoint();
}

void CScroller::recordMousePoint() {
  fl::Point p = stagePointer();
  lastMousePositions.push(p);
  // More than 30 pixels on either axis counts as dragging: 30 does not, 31 does. The target itself
  // follows from the first frame regardless.
  if (mouseDownPoint && (std::abs(p.x - mouseDownPoint->x) > 30 || std::abs(p.y - mouseDownPoint->y) > 30))
    setIsDraging(true);
}

// While dragging, the container and its children get no mouse input, so the content under the
// finger does not react. The release still arrives because it is heard on the stage.
void CScroller::setIsDraging(bool isDrag) {
  isDraging = isDrag;
  if (mouseContainer) {
    mouseContainer->setMouseEnabled(!isDrag);
    mouseContainer->setMouseChildren(!isDrag);
  }
}

// Works from the press points rather than the previous frame, so truncation does not add up. With
// the press at 200, the target at -50 and the pointer at 180, x becomes 180 - 200 - 50 = -70.
// Nothing is clamped here, so the target can be pulled past an edge.
void CScroller::followMousePoint() {
  auto s = lastMousePositions.getAtTail(0);
  if (!s || !mouseDownPoint || !mouseDownTargetPoision) return;
  scrollTarget->setX(static_cast<int>(s->x - mouseDownPoint->x + mouseDownTargetPoision->x));
  scrollTarget->setY(static_cast<int>(s->y - mouseDownPoint->y + mouseDownTargetPoision->y));
  checkTargetPosition(false);
}

void CScroller::onFrame() {
  if (mouseDownPoint) {
    recordMousePoint();
    followMousePoint();
  }
  // During a throw the tweens own the position, so the fling step is skipped.
  if (!gestureScrollVelocity || isBounceTrigger) return;
  double x0 = scrollTarget->x(), y0 = scrollTarget->y();
  fl::Point v = *gestureScrollVelocity;
  fl::Point c = gestureScrollVelocityChange.value_or(fl::Point{});
  scrollTarget->setX(x0 + v.x);
  scrollTarget->setY(y0 + v.y);
  checkTargetPosition(false);
  // The position check may have stopped or replaced the fling.
  if (!gestureScrollVelocity) return;
  // The speed drops after the move: from 40 with a change of -6 the frames move 40, 34, 28, 22, 16
  // and 10 pixels, and at 4 the fling ends.
  gestureScrollVelocity->x += c.x;
  gestureScrollVelocity->y += c.y;
  v = *gestureScrollVelocity;
  const fl::Rectangle r = scrollRect.value_or(fl::Rectangle{});
  // Ends when an axis is slower than its change, which would soon turn it round, or when the
  // target kept its position despite a speed. Either axis ends the fling for both.
  bool stop = (r.width != 0 && c.x != 0 && std::abs(v.x) < std::abs(c.x)) ||
              (r.height != 0 && c.y != 0 && std::abs(v.y) < std::abs(c.y)) ||
              (r.width != 0 && v.x != 0 && x0 == static_cast<int>(scrollTarget->x())) ||
              (r.height != 0 && v.y != 0 && y0 == static_cast<int>(scrollTarget->y()));
  if (stop) stopAllScrolling();
}

void CScroller::onMouseUp(fl::MouseEvent&) {
  // With the press points cleared, onFrame no longer follows the pointer while the fling runs.
  mouseDownPoint.reset();
  mouseDownTargetPoision.reset();
  CSystemEvent::removeStageMouseUp(_upFn);
  startGestureScrolling();
  setIsDraging(false);
}

void CScroller::startGestureScrolling() {
  auto newest = lastMousePositions.getAtTail(0);
  int n = std::min(lastMousePositions.length(), 5);
  auto older = lastMousePositions.getAtTail(n - 1);
  if (!isBounce) return;
  const fl::Rectangle r = scrollRect.value_or(fl::Rectangle{});
  double x = scrollTarget->x(), y = scrollTarget->y();
  // Resting exactly on an edge counts too, and one axis at an edge sends both through the throw.
  if ((r.height != 0 && (y >= r.bottom() || y <= r.top())) ||
      (r.width != 0 && (x >= r.right() || x <= r.left())))
    isBounceTrigger = true;

  if (isBounceTrigger) {
    // Starts the throw of one axis. Samples 103 pixels apart with n = 5 give 103 / 5 = 20, and a
    // quarter of that is 5. Without samples the first velocity, which already contains the factor
    // 2, is cut to an eighth, so 40 gives 5 as well. The resistance is then 2 horizontally and 1
    // vertically.
    auto throwAxis = [&](const char* axis, double diff, double first, double min, bool horizontal) {
      int v;
      if (newest && older)
        v = static_cast<int>(static_cast<int>(diff / n) * 0.25);
      else
        v = static_cast<int>(first * 0.125);
      v = limit(v, GESTURE_SCROLL_MAX_SPEED / 2);
      tw::ThrowVars vars;
      int resistance = horizontal ? static_cast<int>(v * 0.5) : static_cast<int>(v / 3.0);
      vars.throwProps = {
          {axis, tw::ThrowProp{static_cast<double>(v), min, 0, static_cast<double>(resistance)}}};
      // The first throw to complete stops the other axis too.
      vars.vars.setEase(&tw::Strong::easeOut).setOnUpdate([this] { onTweenUpdate(); }).setOnComplete([this] {
        stopAllScrolling();
      });
      // A scroll asked for during the press is replaced, not forgotten: kept with the throws, it is
      // killed with them, so no tween outlives the scroller.
      if (autoTween && std::find(_throwTweens.begin(), _throwTweens.end(), autoTween) == _throwTweens.end())
        _throwTweens.push_back(autoTween);
      autoTween = tw::ThrowPropsPlugin::to(scrollTarget, std::move(vars), 0.8, 0.3, 0.3);
      _throwTweens.push_back(autoTween);
    };
    fl::Point first = gestureScrollFirstVelocity.value_or(fl::Point{});
    if (r.width != 0) throwAxis("x", newest && older ? newest->x - older->x : 0, first.x, r.left(), true);
    if (r.height != 0) throwAxis("y", newest && older ? newest->y - older->y : 0, first.y, r.top(), false);
    return;
  }

  // The same 103 pixels give 20 * 2.0 = 40, under the cap of 110, with a change of -6 against the
  // movement. Truncation turns a drift of fewer than n pixels into 0.
  auto fling = [&](double diff, double side, int& v, int& change) {
    v = 0;
    change = 0;
    if (side == 0 || !newest || !older) return;
    v = limit(static_cast<int>(static_cast<int>(diff / n) * GESTURE_SCROLL_FACTOR), GESTURE_SCROLL_MAX_SPEED);
    change = v == 0 ? 0 : (v < 0 ? GESTURE_SCROLL_SPEED_CHANGE : -GESTURE_SCROLL_SPEED_CHANGE);
  };
  int vx, vy, cx, cy;
  fling(newest && older ? newest->x - older->x : 0, r.width, vx, cx);
  fling(newest && older ? newest->y - older->y : 0, r.height, vy, cy);
  if (vx == 0 && vy == 0) {
    stopAllScrolling();
    return;
  }
  gestureScrollVelocityChange = fl::Point{static_cast<double>(cx), static_cast<double>(cy)};
  gestureScrollVelocity = fl::Point{static_cast<double>(vx), static_cast<double>(vy)};
  gestureScrollFirstVelocity = gestureScrollVelocity;
}

// Like the fling, but from the last two samples: 31 pixels give 31 / 2 = 15, then 30. A single
// sample is compared with itself and gives 0.
std::optional<fl::Point> CScroller::calcFirstVelocity() const {
  auto newest = lastMousePositions.getAtTail(0);
  int n = std::min(lastMousePositions.length(), 2);
  auto before = lastMousePositions.getAtTail(n - 1);
  if (!newest || !before) return std::nullopt;
  const fl::Rectangle r = scrollRect.value_or(fl::Rectangle{});
  auto axis = [&](double diff, double side) {
    if (side == 0) return 0;
    return limit(static_cast<int>(static_cast<int>(diff / n) * 2.0), GESTURE_SCROLL_MAX_SPEED);
  };
  return fl::Point{static_cast<double>(axis(newest->x - before->x, r.width)),
                   static_cast<double>(axis(newest->y - before->y, r.height))};
}

// The edge check runs first because it needs the last position, which is stored at the end. That
// position is read again after the callbacks, so a move made by a callback is not reported later
// as a new one.
void CScroller::checkTargetPosition(bool isNeedEndCallback) {
  if (!scrollRect) return;
  if (!gestureScrollFirstVelocity) gestureScrollFirstVelocity = calcFirstVelocity();
  checkScrollEndChange(isNeedEndCallback);
  double x = scrollTarget->x(), y = scrollTarget->y();
  if (positionChangeCallback && (x != lastTargetX || y != lastTargetY)) {
    // The copy keeps the function alive if the callback replaces or clears the field.
    auto cb = positionChangeCallback;
    cb();
  }
  lastTargetX = scrollTarget->x();
  lastTargetY = scrollTarget->y();
}

void CScroller::checkScrollEndChange(bool isNeedEndCallback) {
  const fl::Rectangle r = *scrollRect;
  double x = scrollTarget->x(), y = scrollTarget->y();
  bool left = x == r.left(), right = x == r.right(), top = y == r.top(), bottom = y == r.bottom();
  bool moved = x != lastTargetX || y != lastTargetY;
  // Leaving an edge is a change just as reaching it is. Edges are compared exactly, so a target
  // past one is not at it.
  bool changed = moved && (left != arriveLeftEnd || right != arriveRightEnd || top != arriveTopEnd ||
                           bottom != arriveBottomEnd);
  arriveLeftEnd = left;
  arriveRightEnd = right;
  arriveTopEnd = top;
  arriveBottomEnd = bottom;
  if ((isNeedEndCallback || changed) && scrollEndCallback) {
    auto cb = scrollEndCallback;
    cb(left, right, top, bottom);
  }
}

void CScroller::scrollTo(int targetX, int targetY, int ms, tw::Vars* tween, std::function<void()> cb) {
  stopAllScrolling();
  const fl::Rectangle r = scrollRect.value_or(fl::Rectangle{});
  // std::clamp needs left <= right and top <= bottom, so the rectangle must not be reversed.
  int x = static_cast<int>(std::clamp<double>(targetX, r.left(), r.right()));
  int y = static_cast<int>(std::clamp<double>(targetY, r.top(), r.bottom()));
  tw::Vars own;
  tw::Vars& vars = tween ? *tween : own;
  // Old x and y entries go, so the clamped ones are the only targets. The given tween's onComplete
  // stays unless cb is set.
  std::erase_if(vars.props, [](const auto& p) { return p.first == "x" || p.first == "y"; });
  vars.props.emplace_back("x", x);
  vars.props.emplace_back("y", y);
  vars.onUpdate = [this] { onTweenUpdate(); };
  if (cb) vars.onComplete = std::move(cb);
  startAutoTween(ms, vars);
}

// Rounds in the direction of travel: from -10.5 an offset of 20 goes to 10 and one of -20 to -31.
// An offset of 0 rounds down.
void CScroller::scrollOffset(int offsetX, int offsetY, int ms, tw::Vars* tween) {
  double x = scrollTarget->x() + offsetX, y = scrollTarget->y() + offsetY;
  int nx = static_cast<int>(offsetX <= 0 ? std::floor(x) : std::ceil(x));
  int ny = static_cast<int>(offsetY <= 0 ? std::floor(y) : std::ceil(y));
  scrollTo(nx, ny, ms, tween);
}

void CScroller::scrollToEnd(int targetX, int targetY, int ms, tw::Vars* tween) {
  stopAllScrolling();
  tw::Vars own;
  tw::Vars& vars = tween ? *tween : own;
  const fl::Rectangle r = scrollRect.value_or(fl::Rectangle{});
  double d = 0;
  if (targetX != 0) {
    double nx = targetX < 1 ? r.left() : r.right();
    std::erase_if(vars.props, [](const auto& p) { return p.first == "x"; });
    vars.props.emplace_back("x", nx);
    d = std::abs(nx - scrollTarget->x());
  }
  if (targetY != 0) {
    double ny = targetY < 1 ? r.top() : r.bottom();
    std::erase_if(vars.props, [](const auto& p) { return p.first == "y"; });
    vars.props.emplace_back("y", ny);
    d = std::max(std::abs(ny - scrollTarget->y()), d);
  }
  vars.onUpdate = [this] { onTweenUpdate(); };
  // The longer of the two distances counts: 50 pixels at ms = 1000 take 250 ms.
  int duration = d >= 200 ? ms : static_cast<int>(ms * d / 200);
  startAutoTween(duration, vars);
}

void CScroller::startAutoTween(int ms, tw::Vars vars) {
  autoTween = tw::TweenLite::to(scrollTarget, ms / 1000.0, std::move(vars));
}

void CScroller::onTweenUpdate() { checkTargetPosition(false); }

// Ends flings, throws and tweens but leaves the press points and the release function, so a press
// under way still gets its release. Each field is emptied before its tweens are killed.
void CScroller::stopAllScrolling() {
  gestureScrollVelocity.reset();
  if (auto t = std::move(autoTween)) t->kill();
  autoTween = nullptr;
  for (auto& t : std::exchange(_throwTweens, {})) t->kill();
  if (CSystemEvent::hasEnterFrame(_frameFn)) CSystemEvent::removeEnterFrame(_frameFn);
  isBounceTrigger = false;
}
