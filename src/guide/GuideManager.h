// The tutorials' overlays, one of each for the whole run: the input lock, the scrolling introduction,
// the speech bubble (masked, hidden) and two pointing hands (hidden), added in that order to the display
// root's above layer when the manager is first reached (after "guide.swf" and "guidepig.swf" are
// loaded). The operations forward to them; autoPoint2 points the second hand (no parent, with a ring),
// which hideAutoPoint leaves alone; autoPoint3 does nothing.
//
// getGuideAsset(name) answers the one clip kept for a guide picture name (a symbol of "guidepig.swf"),
// made on first request with a press that plays the click sound. The caller places it. An unknown name,
// or a symbol that is not loaded, answers null (logged). What a hand points at is the hand's own to tell
// (GestureView::target, pointed).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "rt/Event.h"

namespace fl {
class DisplayObject;
}
class GestureView;
class GuideAlert;
class LockButtonView;
class TextIntroduceView;

class GuideManager {
 public:
  static constexpr const char* LIBRARY = "guidepig.swf";
  static GuideManager* inst();
  // The symbol of a guide picture name ("" for none).
  static std::string symbolOf(const std::string& guideName);

  std::shared_ptr<fl::DisplayObject> getGuideAsset(const std::string& guideName);
  // The clip kept for a guide picture name when one was made, else null (nothing is made here).
  // Every guide picture made so far, by guide name.
  const std::map<std::string, std::shared_ptr<fl::DisplayObject>>& madeGuideAssets() const { return _guideAsset; }
  std::shared_ptr<fl::DisplayObject> madeGuideAsset(const std::string& guideName) const {
    auto it = _guideAsset.find(guideName);
    return it == _guideAsset.end() ? nullptr : it->second;
  }
  // Hides the first hand (the second stays).
  void hideAutoPoint();
  void hideAutoPoint2();
  int hideAutoPointCalls() const { return _hideAutoPointCalls; }

  // Points the guide hand at target.
  void autoPoint(const std::shared_ptr<fl::DisplayObject>& target, int type, bool isPlay = false,
                 bool hasCircle = true, const std::shared_ptr<fl::DisplayObject>& parent = nullptr);
  void autoPoint2(const std::shared_ptr<fl::DisplayObject>& target, int type);
  void autoPoint3(const std::shared_ptr<fl::DisplayObject>&, int) {}

  // Points the guide hand at a rectangle in the parent's coordinates.
  void manuPoint(double x, double y, double width, double height, int type, bool isPlay = false,
                 bool hasCircle = true, const std::shared_ptr<fl::DisplayObject>& parent = nullptr);
  void manuPoint2(double x, double y, double width, double height, int type, bool isPlay = false,
                  bool hasCircle = true);

  void unlock();
  void autoLock(const std::shared_ptr<fl::DisplayObject>& target, int gesture = 1, const std::string& text = "",
                double posX = 0, double posY = 0, double offsetX = 0, double offsetY = 0,
                std::function<void()> cb = nullptr);
  void manuLock(double x, double y, double width, double height, int gesture = 1, const std::string& text = "",
                double posX = 0, double posY = 0, std::function<void()> cb = nullptr);
  void showIntroduce(const std::string& intro, std::function<void()> callback, bool useTween = false);
  void stopIntroduce();
  void popGuideAlert(const std::string& infoStr, std::function<void()> cb = nullptr, int x = 0, int y = 0);

  const std::shared_ptr<LockButtonView>& lockButtonView() const { return _lockButtonView; }
  const std::shared_ptr<TextIntroduceView>& textIntroduceView() const { return _textIntroduceView; }
  const std::shared_ptr<GestureView>& gestureView() const { return _gestureView; }
  const std::shared_ptr<GestureView>& gestureView2() const { return _gestureView2; }
  const std::shared_ptr<GuideAlert>& guideAlert() const { return _guideAlert; }

 private:
  GuideManager();
  std::map<std::string, std::shared_ptr<fl::DisplayObject>> _guideAsset;

  std::shared_ptr<LockButtonView> _lockButtonView;
  std::shared_ptr<TextIntroduceView> _textIntroduceView;
  std::shared_ptr<GestureView> _gestureView;
  std::shared_ptr<GestureView> _gestureView2;
  std::shared_ptr<GuideAlert> _guideAlert;
  int _hideAutoPointCalls = 0;
  rt::EventListener _onClickGuide = [](rt::Event&) { onClickGuide(); };
  static void onClickGuide();
};
