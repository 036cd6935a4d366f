/*
 * Blocks the stage around an open rectangle and waits for a press and release there to run a
 * callback once. The same two handlers serve both kinds of lock and tell them apart by _target:
 * set, the events come from the object itself; null, they come from the stage and the pointer
 * position is tested. _mouseDownValid carries the result of the press to the release.
 */
#include "guide/LockButtonView.h"

#include "fl/Display.h"
#include "fl/Stage.h"
#include "kernel/CToolLog.h"
#include "guide/GestureView.h"
#include "guide/GuideAlert.h"
#include "ui/VFlashRootNode.h"

// Adds up positions only, leaving out scale and rotation: a target at x 10 in a parent at x 100
// scaled by 2 gives 110, where getGlobalPos gives 120 if nothing above the parent shifts it.
fl::Point GuideUtils::getStagePos(const fl::DisplayObject& target) {
  fl::Point p{target.x(), target.y()};
  const fl::DisplayObject* root = VFlashRootNode::o().get();
  for (const fl::DisplayObject* o = target.parent(); o && o != root; o = o->parent()) {
    p.x += o->x();
    p.y += o->y();
  }
  return p;
}

fl::Point GuideUtils::getGlobalPos(const fl::DisplayObject& target) { return target.localToGlobal(fl::Point{0, 0}); }

fl::Rectangle GuideUtils::getShownRect(const fl::DisplayObject& target, const fl::DisplayObject& space) {
  return target.getBounds(&space);
}

namespace {
// Prefers the stage the root is on and falls back to the main stage when there is no root or it is
// on none.
fl::Stage* lockStage() {
  if (auto root = VFlashRootNode::o())
    if (auto* s = root->stage()) return s;
  return fl::Stage::main().get();
}
}  // namespace

LockButtonView::LockButtonView() : VFlashNode("LockButtonView"), _bg(std::make_shared<fl::Sprite>()) {
  // The fills go in first, so the hand and the bubble are drawn over them.
  addChild(_bg);
  _gesture = std::make_shared<GestureView>();
  addChild(_gesture);
  _gesture->hide();
  _guideAlert = std::make_shared<GuideAlert>(false);
  addChild(_guideAlert);
  _guideAlert->setMouseEnabled(false);
  _guideAlert->setMouseChildren(false);
  _guideAlert->hide();
}

void LockButtonView::showOverlays(const fl::Rectangle& handRect, int gestureType, const std::string& text,
                                  double posX, double posY) {
  if (gestureType >= 1) {
    // No parent is passed, so the hand stays a child of the lock and handRect is read in the
    // lock's coordinates.
    _gesture->manuPoint(handRect.x, handRect.y, handRect.width, handRect.height, gestureType, true, false);
    _gesture->show();
  } else {
    _gesture->hide();
  }
  if (!text.empty()) {
    _guideAlert->setVisible(true);
    // The cast drops fractions, so a position between -1 and 1 becomes 0 and centres the bubble on
    // that axis.
    _guideAlert->showInfo(text, nullptr, static_cast<int>(posX), static_cast<int>(posY));
  }
}

void LockButtonView::listenTarget(bool on) {
  if (!_target) return;
  if (on) {
    _target->addEventListener(fl::MouseEvent::MOUSE_UP, _onUp);
    _target->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onDown);
  } else {
    _target->removeEventListener(fl::MouseEvent::MOUSE_UP, _onUp);
    _target->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _onDown);
  }
}

void LockButtonView::listenStage(bool on) {
  auto* stage = lockStage();
  // The flag keeps repeated rectangle locks from registering the stage listeners twice.
  if (!stage || on == _stageListening) return;
  if (on) {
    stage->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onDown);
    stage->addEventListener(fl::MouseEvent::MOUSE_UP, _onUp);
  } else {
    stage->removeEventListener(fl::MouseEvent::MOUSE_DOWN, _onDown);
    stage->removeEventListener(fl::MouseEvent::MOUSE_UP, _onUp);
  }
  _stageListening = on;
}

void LockButtonView::autoLock(const std::shared_ptr<fl::DisplayObject>& target, int gestureType,
                              const std::string& text, double posX, double posY, double offsetWidth,
                              double offsetHeight, Callback cb) {
  if (!target) {
    CToolLog::o()->warn("LockButtonView.autoLock: no target; nothing locked");
    return;
  }
  // A lock replaces the one before it: an old target stops being listened to.
  listenTarget(false);
  _cb = std::move(cb);
  // The object is kept only when there is a callback to fire; otherwise listenTarget below finds
  // no target and returns.
  _target = _cb ? target : nullptr;
  listenTarget(true);
  // Where the target is drawn, in the coordinates the fills are drawn in.
  const fl::Rectangle shown = GuideUtils::getShownRect(*target, *this);
  // The offsets grow the rectangle about its centre: x 100 and width 80 with an offset of 20
  // become x 90 and width 100.
  _targetRect = {shown.x - offsetWidth / 2, shown.y - offsetHeight / 2, shown.width + offsetWidth,
                 shown.height + offsetHeight};
  drawMouseArea(_targetRect);
  showOverlays(shown, gestureType, text, posX, posY);
}

void LockButtonView::manualLock(double x, double y, double width, double height, int gestureType,
                                const std::string& text, double posX, double posY, Callback cb) {
  _cb = std::move(cb);
  if (_cb) listenStage(true);
  _targetRect = {x, y, width, height};
  drawMouseArea(_targetRect);
  showOverlays(_targetRect, gestureType, text, posX, posY);
}

void LockButtonView::unlock() {
  clearBg();
  _gesture->hide();
  _guideAlert->hide();
}

void LockButtonView::clearBg() { _bg->graphics().clear(); }

void LockButtonView::drawMouseArea(const fl::Rectangle& r) {
  auto& g = _bg->graphics();
  g.clear();
  // Strips above, left, right and below, which meet without overlapping. For a rectangle at (100,
  // 200) of 300 x 50 they are 960 x 200, 100 x 50, 560 x 50 from x 400, and 960 x 390 from y 250.
  const fl::Rectangle parts[] = {{0, 0, STAGE_W, r.y},
                                 {0, r.y, r.x, r.height},
                                 {r.x + r.width, r.y, STAGE_W - r.x - r.width, r.height},
                                 {0, r.y + r.height, STAGE_W, STAGE_H - r.y - r.height}};
  for (const auto& p : parts) {
    g.beginFill(0x000000, 0);
    g.drawRect(p.x, p.y, p.width, p.height);
    g.endFill();
  }
}

bool LockButtonView::CheckMouseRange(unsigned offset) const {
  auto* stage = lockStage();
  if (!stage) return false;
  double x = stage->mouseX(), y = stage->mouseY(), o = offset;
  // The bounds are strict: with x 100, width 80 and offset 10 the pointer must be above 110 and
  // below 170. A side of twice the offset or less can never match.
  return x > _targetRect.x + o && x < _targetRect.right() - o && y > _targetRect.y + o &&
         y < _targetRect.bottom() - o;
}

// With a target the event itself proves the press was on it. A stage press outside the range
// clears the flag, so the release after it is ignored.
void LockButtonView::onMouseDown(rt::Event&) { _mouseDownValid = _target || CheckMouseRange(10); }

void LockButtonView::onMouseUp(rt::Event&) {
  if (!_mouseDownValid) return;
  if (_target) {
    // Must come before _target is cleared, because listenTarget reads it.
    listenTarget(false);
    _target = nullptr;
    _mouseDownValid = false;
  } else {
    _mouseDownValid = false;
    // A release outside keeps the listeners and the callback, so the player can press again.
    if (!CheckMouseRange(10)) return;
    listenStage(false);
  }
  if (_cb) {
    // The callback is taken out of the member before it runs, so it fires once and may set a new
    // lock whose own callback is not wiped afterwards.
    auto cb = std::move(_cb);
    _cb = nullptr;
    cb();
  }
}
