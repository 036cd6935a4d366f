/*
 * Stands a stopped clip frame at the edge of a rectangle and can draw a ring round it. Two entry
 * points, manuPoint for a bare rectangle and autoPoint for a display object, both show the view,
 * settle which container it sits in and record or clear the target. Both then end in point, which
 * moves the clip and redraws the ring.
 */
#include "guide/GestureView.h"

#include "fl/Display.h"
#include "fl/MovieClip.h"
#include "kernel/CToolLog.h"
#include "guide/GuideArt.h"
#include "guide/LockButtonView.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"

GestureView::GestureView() : VFlashNode("GestureView") { initUI(); }

void GestureView::initUI() {
  if (_built) return;
  _built = true;
  _circle = std::make_shared<fl::Sprite>();
  _circle->setMouseEnabled(false);
  _circle->setMouseChildren(false);
  // Added before the hand, so the hand is drawn over the ring.
  addChild(_circle);
  _gesture = std::dynamic_pointer_cast<fl::MovieClip>(makeLoadedSymbol(SYMBOL, LIBRARY, "GestureView"));
  setMouseEnabled(false);
  setMouseChildren(false);
  if (_gesture) addChild(_gesture);
}

void GestureView::show() { setVisible(true); }

void GestureView::hide() {
  setVisible(false);
  // The next point redraws the ring; show alone brings back the hand without it.
  _circle->graphics().clear();
}

void GestureView::moveInto(const std::shared_ptr<fl::DisplayObjectContainer>& parent) {
  // A null parent leaves the view where it is, and the view is not added again to the container it
  // is already in.
  if (parent && parent.get() != this->parent()) parent->addChild(self());
}

void GestureView::manuPoint(double x, double y, double width, double height, int type, bool isPlay,
                            bool hasCircle, const std::shared_ptr<fl::DisplayObjectContainer>& parent) {
  (void)isPlay;
  show();
  moveInto(parent);
  _target.reset();
  point(x, y, width, height, type, hasCircle);
}

std::shared_ptr<VFlashLayerScene> GestureView::getObjParentScene(const fl::DisplayObject& target) {
  // The walk begins above the target and ends at the first VFlashScene; if that one is not a
  // VFlashLayerScene the answer is null, even if one lies further up.
  for (auto* o = target.parent(); o; o = o->parent())
    if (auto* scene = dynamic_cast<VFlashScene*>(o))
      return std::dynamic_pointer_cast<VFlashLayerScene>(scene->self());
  return nullptr;
}

void GestureView::autoPoint(const std::shared_ptr<fl::DisplayObject>& target, int type, bool isPlay,
                            bool hasCircle, const std::shared_ptr<fl::DisplayObjectContainer>& parent) {
  (void)isPlay;
  if (!target) {
    CToolLog::o()->warn("GestureView.autoPoint: no target");
    return;
  }
  show();
  _gestureParent = parent;
  if (parent) {
    moveInto(parent);
  } else if (auto scene = getObjParentScene(*target); scene && scene->aboveLayer()) {
    moveInto(scene->aboveLayer());
  } else {
    CToolLog::o()->info("GestureView.autoPoint: the target is in no scene; the hand goes on the root's above layer");
    if (auto root = VFlashRootNode::o()) moveInto(root->aboveLayer());
  }
  _target = target;
  // Measured after the move, because the rectangle is wanted in this view's coordinates and those
  // depend on its parent.
  const fl::Rectangle shown = GuideUtils::getShownRect(*target, *this);
  point(shown.x, shown.y, shown.width, shown.height, type, hasCircle);
}

void GestureView::point(double x, double y, double w, double h, int type, bool hasCircle) {
  _pointed = fl::Rectangle{x, y, w, h};
  if (_gesture) {
    _gesture->gotoAndStop(rt::Value(type));
    // Looked up after each frame change, since the new frame may hold another "g".
    if (auto g = std::dynamic_pointer_cast<fl::InteractiveObject>(_gesture->getChildByName("g"))) {
      g->setMouseEnabled(false);
      if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(g)) c->setMouseChildren(false);
    }
    // For a rectangle at (100, 50) of 80 x 40, type 1 gives (100, 70), type 2 gives (180, 70) and
    // type 3 gives (140, 90).
    switch (type) {
      case 1:
        _gesture->setX(x), _gesture->setY(y + h / 2);
        break;
      case 2:
      case 4:
        _gesture->setX(x + w), _gesture->setY(y + h / 2);
        break;
      case 3:
        _gesture->setX(x + w / 2), _gesture->setY(y + h);
        break;
      default:
        break;
    }
  }
  auto& g = _circle->graphics();
  g.clear();
  if (hasCircle) {
    g.lineStyle(5, 0xFFFF00, 1, false, "normal", "", "", 3);
    g.drawEllipse(x, y, w, h);
  }
}
