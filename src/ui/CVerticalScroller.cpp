/*
 * Turns pointer presses on the stage into scrolling of a node's scroll rectangle. The mouse
 * handlers record positions and choose a state (isMove, isSlide, isAutoRoll); the frame handler
 * runs update as often as elapsed time asks, and update sets the speed and calls the subclass's
 * move. A release leads to a slide, or to a roll back when the viewport shows past the content.
 * The stage listeners come and go with the node's place on the stage.
 */
#include "ui/CVerticalScroller.h"

#include <cmath>

#include "rt/System.h"

namespace {

// One step of the mechanics lasts a thirtieth of a second.
constexpr double kStepMs = 33.333333333333336;

}  // namespace

// The stage listeners wait for ADDED_TO_STAGE, as they are bound through a weak pointer to the
// node, which a constructor cannot get yet.
CVerticalDrag::CVerticalDrag(int width, int height) : VFlashNode("") {
  maskRect = fl::Rectangle{0, 0, double(width), double(height)};
  assignRect();
  addEventListener(rt::Event::ADDED_TO_STAGE, rt::EventListener::bind(this, &CVerticalDrag::addListener));
}

// The stage listeners are weak: they lapse with the node.
CVerticalDrag::~CVerticalDrag() = default;

void CVerticalDrag::stopWaitingForStage() {
  removeEventListener(rt::Event::ADDED_TO_STAGE, rt::EventListener::bind(this, &CVerticalDrag::addListener));
}

void CVerticalDrag::listenStage(bool on) {
  auto self = std::static_pointer_cast<CVerticalDrag>(weak_from_this().lock());
  std::weak_ptr<CVerticalDrag> weak = self;
  auto down = rt::EventListener::bindWeak(weak, &CVerticalDrag::onStartDrag);
  auto up = rt::EventListener::bindWeak(weak, &CVerticalDrag::onStopDrag);
  auto moveFn = rt::EventListener::bindWeak(weak, &CVerticalDrag::onMove);
  if (on) {
    if (auto* s = stage()) {
      _stage = s->self();
      s->addEventListener(fl::MouseEvent::MOUSE_DOWN, down);
      s->addEventListener(fl::MouseEvent::MOUSE_UP, up);
    }
    return;
  }
  // Uses the stage remembered on adding. MOUSE_MOVE goes too, since the node may leave in the
  // middle of a drag, before onStopDrag has removed it.
  if (auto s = _stage.lock()) {
    s->removeEventListener(fl::MouseEvent::MOUSE_DOWN, down);
    s->removeEventListener(fl::MouseEvent::MOUSE_UP, up);
    s->removeEventListener(fl::MouseEvent::MOUSE_MOVE, moveFn);
  }
  _stage.reset();
}

void CVerticalDrag::addListener(rt::Event&) {
  stopWaitingForStage();
  addEventListener(rt::Event::REMOVED_FROM_STAGE, rt::EventListener::bind(this, &CVerticalDrag::removeListener));
  listenStage(true);
  addEventListener(rt::Event::ENTER_FRAME, rt::EventListener::bind(this, &CVerticalDrag::_onEnterFrame), false,
                   0, true);
}

void CVerticalDrag::removeListener(rt::Event&) {
  removeEventListener(rt::Event::REMOVED_FROM_STAGE,
                      rt::EventListener::bind(this, &CVerticalDrag::removeListener));
  addEventListener(rt::Event::ADDED_TO_STAGE, rt::EventListener::bind(this, &CVerticalDrag::addListener));
  removeEventListener(rt::Event::ENTER_FRAME, rt::EventListener::bind(this, &CVerticalDrag::_onEnterFrame));
  listenStage(false);
}

void CVerticalDrag::onStartDrag(rt::Event&) {
  const fl::Point p = pointerInView();
  if (!(p.x > 0 && p.x < width() && p.y > 0 && p.y < height())) return;
  // All three start equal, so a press without movement gives speed 0, not a jump from where the
  // last drag ended.
  oldMouse = currentMouse = startMouse = static_cast<int>(p.y);
  isMove = true;
  isSlide = false;
  if (auto s = _stage.lock()) {
    std::weak_ptr<CVerticalDrag> weak = std::static_pointer_cast<CVerticalDrag>(shared_from_this());
    s->addEventListener(fl::MouseEvent::MOUSE_MOVE, rt::EventListener::bindWeak(weak, &CVerticalDrag::onMove));
  }
  setMouseChildren(true);
}

void CVerticalDrag::onMove(rt::Event&) {
  // Children lose mouse input once the recorded pointer is 10 pixels or more from the press;
  // onStopDrag gives it back.
  setMouseChildren(std::abs(currentMouse - startMouse) < 10);
  currentMouse = static_cast<int>(pointerInView().y);
}

// The node's coordinates follow its scroll rectangle; less the rectangle's corner they are the
// viewport's, which stay put while the content scrolls under the finger.
fl::Point CVerticalDrag::pointerInView() const {
  const fl::Rectangle view = scrollRect().value_or(fl::Rectangle{});
  return {mouseX() - view.x, mouseY() - view.y};
}

void CVerticalDrag::onStopDrag(rt::Event&) {
  if (auto s = _stage.lock()) {
    std::weak_ptr<CVerticalDrag> weak = std::static_pointer_cast<CVerticalDrag>(shared_from_this());
    s->removeEventListener(fl::MouseEvent::MOUSE_MOVE, rt::EventListener::bindWeak(weak, &CVerticalDrag::onMove));
  }
  if (isMove) {
    isMove = false;
    if (checkLocal()) {
      isSlide = false;
      roll();
    } else {
      speed *= 1.5;
      isSlide = true;
    }
  }
  setMouseChildren(true);
}

void CVerticalDrag::_onEnterFrame(rt::Event&) {
  const double now = rt::wallTimeMs();
  if (!_hasLastTime) {
    _hasLastTime = true;
    _lastTime = now;
  }
  // Rounds elapsed time to whole steps: 40 ms is 1.2 and gives 1, 60 ms is 1.8 and gives 2. The
  // first frame, or a clock set back, gives none.
  const int n = static_cast<int>(std::floor((now - _lastTime) / kStepMs + 0.5));
  for (int i = 0; i < n; ++i) update();
  _lastTime = now;
}

void CVerticalDrag::update() {
  if (isMove) {
    // The viewport moves against the pointer: from 200 to 190 gives speed 10, of which
    // CVerticalScroller's move applies 8.
    speed = oldMouse - currentMouse;
    oldMouse = currentMouse;
  } else if (isSlide) {
    speed *= 0.8;
    if (speed > -0.5 && speed < 0.5) {
      // Zeroed first, since roll may set a new speed, which the next step then uses.
      speed = 0;
      roll();
      isSlide = false;
      return;
    }
  } else if (isAutoRoll) {
    if (rollTimes == 0) {
      speed = 0;
      isAutoRoll = false;
    }
    --rollTimes;
  }
  if (speed != 0) {
    move();
    afterMove();
  }
}

// Content shorter than the viewport makes this true at any position, so a release then goes to
// roll, not to a slide.
bool CVerticalDrag::checkLocal() const {
  double top, bottom;
  if (!contentBounds(top, bottom)) return true;
  return maskRect.y < top || bottom < maskRect.y + maskRect.height;
}

void CVerticalDrag::roll() {
  double top, bottom;
  if (!contentBounds(top, bottom)) return;
  const double contentHeight = bottom - top;
  top -= startGap;
  double g = 0;
  if (contentHeight <= maskRect.height || maskRect.y < top)
    g = top - maskRect.y;
  else if (bottom < maskRect.y + maskRect.height)
    g = bottom - (maskRect.y + maskRect.height);
  if (g == 0) return;
  // Content from 0 to 1000 in a 400-pixel viewport at 750 gives g = 1000 - 1150 = -150: 3 steps of
  // -50, ending at 600.
  rollTimes = static_cast<int>(std::ceil(std::abs(g) / 70));
  speed = g / rollTimes;
  isSlide = false;
  isAutoRoll = true;
}

CVerticalScroller::CVerticalScroller(std::shared_ptr<fl::DisplayObject> d, int width, int height, int, int startX)
    : CVerticalDrag(width, height), display(std::move(d)), _startX(startX) {
  if (display) addChild(display);
}

void CVerticalScroller::move() {
  // A roll is not damped, as its steps must add up to the distance roll computed. A slide is
  // damped here and in update: speed 10 moves 6.4 pixels in the next step.
  if (!isAutoRoll) speed *= 0.8;
  maskRect.y += speed;
  assignRect();
}

bool CVerticalScroller::contentBounds(double& top, double& bottom) const {
  if (!display) return false;
  top = display->y();
  bottom = display->y() + display->height();
  return true;
}

void CVerticalScroller::scrollToY(int targetY) {
  maskRect.y = targetY;
  move();
}

void CVerticalScroller::dispose() {
  VFlashNode::dispose();
  // Leaving the stage arms this listener again, so a node disposed after its removal must drop it
  // here.
  stopWaitingForStage();
  maskRect.y = 0;
  assignRect();
}
