// The guides' pointing hand: frame `type` of the hand clip ("vux.game.view.guide.gesture" of
// "guide.swf"), stopped, placed at an edge of the rectangle pointed at, with an optional yellow ring
// (an ellipse outline through the rectangle's bounds). The view never takes presses. It builds itself
// when made, so "guide.swf" is loaded first; without it the hand is left out (logged).
//
// Anchors by type: 1 the middle of the left edge, 2 and 4 the middle of the right edge, 3 the middle of
// the bottom edge; any other type leaves the hand where it was. GESTURE_DOWN is 1, like GESTURE_RIGHT.
#pragma once

#include <memory>

#include "fl/Geom.h"
#include "ui/VFlashNode.h"

namespace fl {
class DisplayObject;
class DisplayObjectContainer;
class MovieClip;
class Sprite;
}  // namespace fl
class VFlashLayerScene;

class GestureView : public VFlashNode {
 public:
  static constexpr int GESTURE_RIGHT = 1;
  static constexpr int GESTURE_LEFT = 2;
  static constexpr int GESTURE_UP = 3;
  static constexpr int GESTURE_DOWN = 1;
  static constexpr const char* SYMBOL = "vux.game.view.guide.gesture";
  static constexpr const char* LIBRARY = "guide.swf";

  GestureView();

  void show();
  // Hides the view and clears the ring.
  void hide();
  // Points at a rectangle in the coordinates of the view's parent; with a parent the view moves there
  // first. isPlay is accepted and changes nothing.
  void manuPoint(double x, double y, double width, double height, int type, bool isPlay = false,
                 bool hasCircle = true, const std::shared_ptr<fl::DisplayObjectContainer>& parent = nullptr);
  // Points at a display object (the rectangle it is drawn in, GuideUtils::getShownRect): the view moves
  // into the given parent, else the above layer of the object's nearest scene, else (logged) the root's
  // above layer.
  void autoPoint(const std::shared_ptr<fl::DisplayObject>& target, int type, bool isPlay = false,
                 bool hasCircle = true, const std::shared_ptr<fl::DisplayObjectContainer>& parent = nullptr);

  // The first ancestor of the target that is a layer scene, or null.
  static std::shared_ptr<VFlashLayerScene> getObjParentScene(const fl::DisplayObject& target);

  const std::shared_ptr<fl::MovieClip>& gesture() const { return _gesture; }
  const std::shared_ptr<fl::Sprite>& circle() const { return _circle; }
  // What the hand points at now: the object of the last autoPoint (empty after a manuPoint, which
  // points at a bare rectangle), and the rectangle pointed at, in the view's own coordinates.
  const std::weak_ptr<fl::DisplayObject>& target() const { return _target; }
  const fl::Rectangle& pointed() const { return _pointed; }

 private:
  void initUI();
  void point(double x, double y, double w, double h, int type, bool hasCircle);
  void moveInto(const std::shared_ptr<fl::DisplayObjectContainer>& parent);

  std::shared_ptr<fl::MovieClip> _gesture;
  std::shared_ptr<fl::Sprite> _circle;
  std::weak_ptr<fl::DisplayObjectContainer> _gestureParent;
  std::weak_ptr<fl::DisplayObject> _target;
  fl::Rectangle _pointed;
  bool _built = false;
};
