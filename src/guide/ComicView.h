// One page of the opening comic: the page's clip "mc_P" + n from its art library, the skip overlay
// ("spr_hud2" on pages 4 to 6, else "spr_hud") from "skip", the page's timed sounds; pages 1 and 2 fade
// in, page 8 types its text before the clip plays. When the clip ends the next page is requested and
// the page ends on a tap or 5000 ms later; the skip button ends it at once and skips the rest. Built
// when it first joins the stage; its timers, tweens and frame listener end with it.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Loop.h"
#include "ui/VUXSprite.h"

class ComicController;
class Swf;
class SwfMovieClip;
namespace gpu {
class TextField;
class Tween;
}

class ComicView : public VUXSprite {
 public:
  static constexpr double COMPLETE_MS = 5000;
  static constexpr int SOUND_FRAME_PAGE8 = 87;

  ComicView(int page, std::weak_ptr<ComicController> comicController);
  ~ComicView() override;

  int page() const { return _page; }
  const std::shared_ptr<SwfMovieClip>& content() const { return _content; }
  const std::shared_ptr<gpu::DisplayObject>& hud() const { return _hud; }
  bool waiting() const { return _completeTimeout.pending(); }
  // View frames counted by page 8's typing.
  int typedFrames() const { return _typedFrames; }

 protected:
  void initialize() override;

 private:
  void _initView();
  void _onComplete();
  void _onTouch(gpu::Event& event);
  void _onClickSkipButton(gpu::Event& event);
  void _end();
  void _fadeIn();
  void _playPage8();
  void _onTypingFrame(gpu::Event& event);
  void _playSoundAt(const std::string& soundName, int frame);
  void _playSound(const std::string& soundName);
  void _playSchedule();

  int _page;
  std::weak_ptr<ComicController> _comicController;
  std::shared_ptr<Swf> _swf;
  std::shared_ptr<SwfMovieClip> _content;
  std::shared_ptr<gpu::DisplayObject> _hud, _skipButton;
  std::shared_ptr<gpu::TextField> _infoText;
  // The juggler owns the running fade (its target is this view): held weakly, so that a view whose fade
  // never ends (the comic left during it) is not kept alive by its own tween.
  std::weak_ptr<gpu::Tween> _fade;
  rt::TimerHandle _completeTimeout;
  std::string _wholeText;
  size_t _wholeLength = 0;
  int _typedFrames = 0;
  bool _completed = false, _ended = false, _typingPlayed = false;
  gpu::EventListener _touchListener = gpu::EventListener::bind(this, &ComicView::_onTouch);
  gpu::EventListener _skipListener = gpu::EventListener::bind(this, &ComicView::_onClickSkipButton);
  gpu::EventListener _typingListener = gpu::EventListener::bind(this, &ComicView::_onTypingFrame);
};
