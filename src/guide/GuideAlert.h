// The guides' speech bubble: the window "vux.game.view.guide.alertWindow" of "guide.swf" with a text
// ("contentTxt", sized to its text, wrapped) over a background ("bgMC") that grows and shrinks with the
// text. showInfo places it at (x, y), a coordinate of 0 centring it on the 960 x 640 stage.
//
// With the mask the bubble also covers the stage with an invisible fill: while it is visible any press
// hides it and then calls the message's callback (kept for later presses). Without the mask (the lock's
// own bubble) the owner makes it ignore presses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObjectContainer;
class TextField;
}  // namespace fl

class GuideAlert : public VFlashLayer {
 public:
  static constexpr const char* SYMBOL = "vux.game.view.guide.alertWindow";
  static constexpr const char* LIBRARY = "guide.swf";

  explicit GuideAlert(bool useMask = true);

  void showInfo(const std::string& str, std::function<void()> cb = nullptr, int x = 0, int y = 0);
  void hide();

  const std::shared_ptr<fl::DisplayObjectContainer>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& contentTxt() const { return _contentTxt; }
  const std::shared_ptr<fl::DisplayObject>& background() const { return _alertBgMC; }
  int builtTextHeight() const { return _contentORGHeight; }
  int builtBackgroundHeight() const { return _bgORGHeight; }

 private:
  void initUI();
  void onMouseClick(rt::Event& e);

  std::shared_ptr<fl::DisplayObjectContainer> _ui;
  std::shared_ptr<fl::TextField> _contentTxt;
  std::shared_ptr<fl::DisplayObject> _alertBgMC;
  int _contentORGHeight = 0;
  int _bgORGHeight = 0;
  std::function<void()> _cb;
  bool _useMask;
  rt::EventListener _onClick = rt::EventListener::bind(this, &GuideAlert::onMouseClick);
};
