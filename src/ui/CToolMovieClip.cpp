#include "ui/CToolMovieClip.h"

#include "rt/Event.h"

namespace {

// One run: held by the clip's listener only.
class FrameWatcher {
 public:
  FrameWatcher(uint32_t frame, bool triggerStop, CToolMovieClip::Callback callback)
      : frame_(frame), triggerStop_(triggerStop), callback_(std::move(callback)) {}

  void onFrame(rt::Event& e) {
    auto* clip = dynamic_cast<fl::MovieClip*>(e.target());
    if (!clip || clip->currentFrame() < 0 || uint32_t(clip->currentFrame()) != frame_) return;
    if (triggerStop_) clip->stop();
    // The dispatch holds this listener's state (and so this watcher) until the call returns.
    clip->removeEventListener(rt::Event::ENTER_FRAME, rt::EventListener::bind(this, &FrameWatcher::onFrame));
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
  playToFrame(movieClip, uint32_t(movieClip->totalFrames()), true, std::move(callback));
}

void CToolMovieClip::playToFrame(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame,
                                 bool triggerStop, Callback callback) {
  auto watcher = std::make_shared<FrameWatcher>(frame, triggerStop, std::move(callback));
  movieClip->addEventListener(rt::Event::ENTER_FRAME,
                              rt::EventListener::bind(watcher, &FrameWatcher::onFrame));
}
