// The guides' scrolling introduction: a long text in the dialogue's text panel, seen through a window of
// 887.9 x 246.35. start() shows it; a second later a text taller than the window scrolls up linearly in
// 15 s until its last line reaches the window's bottom, then after a 3 s pause the view hides and calls
// back once. A text that fits never scrolls and never calls back: its caller ends it with stop().
//
// stop() cancels every pending step (the start, the scroll and the end pause) and hides the view; the
// text stays where it is and the callback stays stored. Delayed calls and tweens end with the view.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/VFlashLayer.h"

namespace fl {
class Sprite;
class TextField;
}  // namespace fl
namespace tw {
class TweenLite;
}
class DramaDialogView6;

class TextIntroduceView : public VFlashLayer {
 public:
  static constexpr double TEXT_WIDTH = 887.9, WINDOW_HEIGHT = 246.35, TEXT_X = 41, TEXT_Y = 190, SPEED = 15;

  TextIntroduceView();
  ~TextIntroduceView() override;

  void initIntroduce(const std::string& introduce, std::function<void()> callback, bool useTween = false);
  void start();
  void stop();

  const std::shared_ptr<fl::TextField>& introduce() const { return _introduce; }
  const std::shared_ptr<fl::Sprite>& window() const { return _mask; }
  const std::shared_ptr<DramaDialogView6>& panel() const { return _bg; }

 private:
  void initView();
  void checkScroll();
  void onShowComplete();
  void cancelPending();

  std::shared_ptr<DramaDialogView6> _bg;
  std::shared_ptr<fl::Sprite> _mask;
  std::shared_ptr<fl::TextField> _introduce;
  std::shared_ptr<tw::TweenLite> _tweenInst;
  std::shared_ptr<tw::TweenLite> _delayTweenInst;
  std::shared_ptr<tw::TweenLite> _endPauseInst;
  std::function<void()> _callback;
};
