// The guide pictures of the tutorials: getGuideAsset(name) answers the one clip kept for a guide picture
// name (a symbol of "guidepig.swf"), made on first request with a press that plays the click sound. The
// caller places it. An unknown name, or a symbol that is not loaded, answers null (logged). The overlays
// of the guides (lock, hands, bubble, introduction) come with the tutorials.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "rt/Event.h"

namespace fl {
class DisplayObject;
}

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

 private:
  GuideManager() = default;
  std::map<std::string, std::shared_ptr<fl::DisplayObject>> _guideAsset;
  int _hideAutoPointCalls = 0;
  rt::EventListener _onClickGuide = [](rt::Event&) { onClickGuide(); };
  static void onClickGuide();
};
