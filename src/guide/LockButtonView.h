// The guide's input lock: four invisible (alpha 0) fills cover the 960 x 640 stage around one rectangle,
// so presses outside it go nowhere and presses inside reach what lies below. A lock on a display object
// (autoLock) takes the rectangle the object is drawn in (GuideUtils::getShownRect: every transform above
// it applied, its content wherever it lies from its origin); with a callback it listens on the object
// itself, and a press and a release on it call the callback once. A lock on a rectangle (manualLock)
// with a callback listens on the stage and needs a press and a release inside the rectangle shrunk by
// 10 on each side.
//
// The lock carries its own hand (gesture 1 or more points it at the rectangle, without the offsets and
// without a ring; 0 or less hides it) and its own speech bubble (a non-empty text shows it at the given
// place; the bubble never takes presses). unlock clears the fills and hides both: a callback that has
// not fired stays armed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fl/Geom.h"
#include "rt/Event.h"
#include "ui/VFlashNode.h"

namespace fl {
class DisplayObject;
class Sprite;
}  // namespace fl
class GestureView;
class GuideAlert;

class GuideUtils {
 public:
  // The target's x and y plus those of its ancestors, up to (not including) the display root.
  static fl::Point getStagePos(const fl::DisplayObject& target);
  // The stage position of the target's origin: every transform on the way up, the target's own
  // included, applies.
  static fl::Point getGlobalPos(const fl::DisplayObject& target);
  // The rectangle the target is drawn in (its content wherever it lies from its origin, through every
  // transform of either ancestor chain), in the coordinates of space: what a lock or a hand drawn in
  // space must cover or point at.
  static fl::Rectangle getShownRect(const fl::DisplayObject& target, const fl::DisplayObject& space);
};

class LockButtonView : public VFlashNode {
 public:
  using Callback = std::function<void()>;
  static constexpr double STAGE_W = 960, STAGE_H = 640;

  LockButtonView();

  void autoLock(const std::shared_ptr<fl::DisplayObject>& target, int gestureType = 1, const std::string& text = "",
                double posX = 0, double posY = 0, double offsetWidth = 0, double offsetHeight = 0,
                Callback cb = nullptr);
  void manualLock(double x, double y, double width, double height, int gestureType = 1,
                  const std::string& text = "", double posX = 0, double posY = 0, Callback cb = nullptr);
  void unlock();
  // The pointer lies inside the locked rectangle shrunk by offset on each side.
  bool CheckMouseRange(unsigned offset = 10) const;

  const fl::Rectangle& targetRect() const { return _targetRect; }
  const std::shared_ptr<fl::Sprite>& bg() const { return _bg; }
  bool armed() const { return static_cast<bool>(_cb); }
  const std::shared_ptr<GestureView>& gesture() const { return _gesture; }
  const std::shared_ptr<GuideAlert>& guideAlert() const { return _guideAlert; }

 private:
  void onMouseDown(rt::Event& e);
  void onMouseUp(rt::Event& e);
  void drawMouseArea(const fl::Rectangle& r);
  void clearBg();
  void listenTarget(bool on);
  void listenStage(bool on);
  void showOverlays(const fl::Rectangle& handRect, int gestureType, const std::string& text, double posX,
                    double posY);

  std::shared_ptr<fl::Sprite> _bg;
  std::shared_ptr<GestureView> _gesture;
  std::shared_ptr<GuideAlert> _guideAlert;
  fl::Rectangle _targetRect;
  Callback _cb;
  std::shared_ptr<fl::DisplayObject> _target;
  bool _mouseDownValid = false;
  bool _stageListening = false;
  rt::EventListener _onDown = rt::EventListener::bind(this, &LockButtonView::onMouseDown);
  rt::EventListener _onUp = rt::EventListener::bind(this, &LockButtonView::onMouseUp);
};
