// The guide pictures of the tutorials: getGuideAsset(name) answers the one clip kept for a guide picture
// name (a symbol of "guidepig.swf"), made on first request with a press that plays the click sound. The
// caller places it. An unknown name, or a symbol that is not loaded, answers null (logged).
//
// The input lock (LockButtonView) is made on its first use and added to the display root's above layer;
// autoLock, manuLock and unlock forward to it. The other overlays (hands, bubble, introduction) come with
// the tutorials that show them; until then autoPoint and manuPoint only record each call (the target and
// parent held weakly).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rt/Event.h"

namespace fl {
class DisplayObject;
}
class LockButtonView;

class GuideManager {
 public:
  static constexpr const char* LIBRARY = "guidepig.swf";
  static GuideManager* inst();
  // The symbol of a guide picture name ("" for none).
  static std::string symbolOf(const std::string& guideName);

  std::shared_ptr<fl::DisplayObject> getGuideAsset(const std::string& guideName);
  // Hides the guides' automatic pointing hand (the hand comes with the tutorials; until then this
  // only counts the calls).
  void hideAutoPoint() { ++_hideAutoPointCalls; }
  int hideAutoPointCalls() const { return _hideAutoPointCalls; }

  struct AutoPoint {
    std::weak_ptr<fl::DisplayObject> target;
    int type = 0;
    bool isPlay = false, hasCircle = true;
    std::weak_ptr<fl::DisplayObject> parent;
  };
  // Points the guide hand at target.
  void autoPoint(const std::shared_ptr<fl::DisplayObject>& target, int type, bool isPlay = false,
                 bool hasCircle = true, const std::shared_ptr<fl::DisplayObject>& parent = nullptr) {
    _autoPoints.push_back({target, type, isPlay, hasCircle, parent});
  }
  const std::vector<AutoPoint>& autoPoints() const { return _autoPoints; }

  struct ManuPoint {
    double x = 0, y = 0, width = 0, height = 0;
    int type = 0;
    bool isPlay = false, hasCircle = true;
    std::weak_ptr<fl::DisplayObject> parent;
  };
  // Points the guide hand at a rectangle in the parent's coordinates.
  void manuPoint(double x, double y, double width, double height, int type, bool isPlay = false,
                 bool hasCircle = true, const std::shared_ptr<fl::DisplayObject>& parent = nullptr) {
    _manuPoints.push_back({x, y, width, height, type, isPlay, hasCircle, parent});
  }
  const std::vector<ManuPoint>& manuPoints() const { return _manuPoints; }

  void unlock();
  void autoLock(const std::shared_ptr<fl::DisplayObject>& target, int gesture = 1, const std::string& text = "",
                double posX = 0, double posY = 0, double offsetX = 0, double offsetY = 0,
                std::function<void()> cb = nullptr);
  void manuLock(double x, double y, double width, double height, int gesture = 1, const std::string& text = "",
                double posX = 0, double posY = 0, std::function<void()> cb = nullptr);
  // The lock view, made (and placed on the root's above layer) on first use.
  const std::shared_ptr<LockButtonView>& lockButtonView();

 private:
  GuideManager() = default;
  std::map<std::string, std::shared_ptr<fl::DisplayObject>> _guideAsset;
  std::vector<AutoPoint> _autoPoints;
  std::vector<ManuPoint> _manuPoints;

  std::shared_ptr<LockButtonView> _lockButtonView;
  int _hideAutoPointCalls = 0;
  rt::EventListener _onClickGuide = [](rt::Event&) { onClickGuide(); };
  static void onClickGuide();
};
