/*
 * Waits for clips to reach a frame by attaching a watcher object to the clip's frame event. A
 * helper call creates the watcher and binds it to the clip, whose listener keeps it alive, and
 * returns without waiting. On a frame event the watcher's onFrame tests the clip, or moves it
 * first when stepping; at the end it removes its listener and then calls back. The step and once
 * watchers share the base's fields and its finish, but bring their own onFrame.
 */
#include "ui/CToolMovieClip.h"

#include <cmath>

#include "rt/Event.h"

namespace {

// The frame a clip shows, as the watchers compare it (a clip never shows a frame below 0).
uint32_t shownFrame(int frame) { return frame < 0 ? 0 : uint32_t(frame); }

// One run on a display-list clip: held by the clip's listener only. The dispatch holds the listener's
// state (and so the watcher) until the call returns, so a watcher may remove itself.
class FrameWatcher {
 public:
  FrameWatcher(uint32_t frame, bool triggerStop, CToolMovieClip::Callback callback)
      : frame_(frame), triggerStop_(triggerStop), callback_(std::move(callback)) {}

  void onFrame(rt::Event& e) {
    auto* clip = dynamic_cast<fl::MovieClip*>(e.target());
    // The test for a negative frame comes before the cast, which would turn -1 into 4294967295.
    if (!clip || clip->currentFrame() < 0 || uint32_t(clip->currentFrame()) != frame_) return;
    // Stopped before the callback, so a callback that plays the clip again is not undone.
    if (triggerStop_) clip->stop();
    finish(*clip, &FrameWatcher::onFrame);
  }

 protected:
  // method has to be the onFrame that was bound for this watcher: the functions are not virtual,
  // and the removal names the listener by object and method.
  template <class W>
  void finish(fl::MovieClip& clip, void (W::*method)(rt::Event&)) {
    clip.removeEventListener(rt::Event::ENTER_FRAME, rt::EventListener::bind(static_cast<W*>(this), method));
    if (auto cb = std::move(callback_)) cb();
  }

  uint32_t frame_;
  bool triggerStop_;
  CToolMovieClip::Callback callback_;
};

class StepWatcher : public FrameWatcher {
 public:
  StepWatcher(const fl::MovieClip& clip, uint32_t frame, double frameStep, bool triggerStop,
              CToolMovieClip::Callback callback)
      : FrameWatcher(frame, triggerStop, std::move(callback)),
        step_(frameStep),
        position_(clip.currentFrame()) {}

  // Moves first and tests after, so the last position is shown too. From frame 1 to frame 3 with a
  // step of 0.5, the positions 1.5, 2, 2.5 and 3 show frames 2, 2, 3 and 3, and the run ends on
  // the fourth event. The fraction kept in position_ is what lets steps below 1 advance.
  void onFrame(rt::Event& e) {
    auto* clip = dynamic_cast<fl::MovieClip*>(e.target());
    if (!clip) return;
    position_ += step_;
    clip->gotoAndPlay(rt::Value(std::floor(position_ + 0.5)));
    // With a step of 0 a later frame is never reached and the watcher stays on the clip.
    if (!(position_ >= double(frame_))) return;
    if (triggerStop_) clip->stop();
    finish(*clip, &StepWatcher::onFrame);
  }

 private:
  double step_;
  double position_;
};

class OnceWatcher : public FrameWatcher {
 public:
  OnceWatcher(uint32_t frame, CToolMovieClip::Callback callback)
      : FrameWatcher(frame, false, std::move(callback)) {}

  void onFrame(rt::Event& e) {
    auto* clip = dynamic_cast<fl::MovieClip*>(e.target());
    // A negative frame counts as 0 here, so a wait for frame 0 ends on the first event.
    if (!clip || shownFrame(clip->currentFrame()) < frame_) return;
    finish(*clip, &OnceWatcher::onFrame);
  }
};

// One run on an art-library clip, on the GPU engine's frame event.
class SwfFrameWatcher {
 public:
  SwfFrameWatcher(uint32_t frame, bool triggerStop, CToolMovieClip::Callback callback)
      : frame_(frame), triggerStop_(triggerStop), callback_(std::move(callback)) {}

  // Takes the same steps as FrameWatcher::onFrame, but apart from it because the GPU event and
  // listener are other types.
  void onFrame(gpu::Event& e) {
    auto* clip = dynamic_cast<IFrameClip*>(e.target());
    if (!clip || clip->currentFrame() < 0 || uint32_t(clip->currentFrame()) != frame_) return;
    if (triggerStop_) clip->stop();
    clip->removeEventListener(gpu::Event::ENTER_FRAME,
                              gpu::EventListener::bind(this, &SwfFrameWatcher::onFrame));
    if (auto cb = std::move(callback_)) cb();
  }

 private:
  uint32_t frame_;
  bool triggerStop_;
  CToolMovieClip::Callback callback_;
};

}  // namespace

CToolMovieClip* CToolMovieClip::o() {
  static CToolMovieClip instance;
  return &instance;
}

void CToolMovieClip::playToEnd(const std::shared_ptr<fl::MovieClip>& movieClip, Callback callback) {
  // totalFrames is read once, at the call.
  playToFrame(movieClip, shownFrame(movieClip->totalFrames()), true, std::move(callback));
}

void CToolMovieClip::playToFrame(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame,
                                 bool triggerStop, Callback callback) {
  // The clip's present frame is not checked here, so even a clip already on the frame calls back
  // only from a frame event.
  auto watcher = std::make_shared<FrameWatcher>(frame, triggerStop, std::move(callback));
  movieClip->addEventListener(rt::Event::ENTER_FRAME,
                              rt::EventListener::bind(watcher, &FrameWatcher::onFrame));
}

void CToolMovieClip::playToFrameSwfMovieClip(const std::shared_ptr<IFrameClip>& swfMovieClip, uint32_t frame,
                                             bool triggerStop, Callback callback) {
  auto watcher = std::make_shared<SwfFrameWatcher>(frame, triggerStop, std::move(callback));
  swfMovieClip->addEventListener(gpu::Event::ENTER_FRAME,
                                 gpu::EventListener::bind(watcher, &SwfFrameWatcher::onFrame));
}

void CToolMovieClip::playToEndByFrameStep(const std::shared_ptr<fl::MovieClip>& movieClip, double frameStep,
                                          Callback callback) {
  playToFrameByFrameStep(movieClip, shownFrame(movieClip->totalFrames()), frameStep, true,
                         std::move(callback));
}

void CToolMovieClip::playToFrameByFrameStep(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame,
                                            double frameStep, bool triggerStop, Callback callback) {
  // The start position is read now, so moves of the clip before the first event do not shift it.
  auto watcher =
      std::make_shared<StepWatcher>(*movieClip, frame, frameStep, triggerStop, std::move(callback));
  movieClip->addEventListener(rt::Event::ENTER_FRAME,
                              rt::EventListener::bind(watcher, &StepWatcher::onFrame));
}

void CToolMovieClip::addOnceEventAtFrame(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame,
                                         Callback callback) {
  // A clip already past the frame calls back on its next event instead of waiting to come round
  // again.
  auto watcher = std::make_shared<OnceWatcher>(frame, std::move(callback));
  movieClip->addEventListener(rt::Event::ENTER_FRAME,
                              rt::EventListener::bind(watcher, &OnceWatcher::onFrame));
}
