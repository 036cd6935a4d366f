/*
 * A run is a Watcher that belongs to the frame listener it is registered with; on a frame event it
 * compares the clip's frame with the wanted one and ends itself on a match.
 */
#include "ui/CToolStarlingMovieClip.h"

namespace utils {

namespace {

class Watcher {
 public:
  Watcher(IFrameClip* clip, uint32_t frame, bool triggerStop, CToolStarlingMovieClip::Callback callback)
      : clip_(clip), frame_(frame), triggerStop_(triggerStop), callback_(std::move(callback)) {}

  // The clip holds this watcher through its listener, so clip_ is alive whenever this runs.
  void onFrame(gpu::Event&) {
    // The sign test must come first: cast to unsigned, -1 would become 4294967295 and could match
    // a frame that large.
    if (clip_->currentFrame() < 0 || uint32_t(clip_->currentFrame()) != frame_) return;
    // Stop and removal precede the callback, so a clip the callback restarts is not stopped
    // afterwards.
    if (triggerStop_) clip_->stop(true);
    clip_->removeEventListener(gpu::Event::ENTER_FRAME, gpu::EventListener::bind(this, &Watcher::onFrame));
    if (auto cb = std::move(callback_)) cb();
  }

 private:
  IFrameClip* clip_;
  uint32_t frame_;
  bool triggerStop_;
  CToolStarlingMovieClip::Callback callback_;
};

}  // namespace

void CToolStarlingMovieClip::playToFrame(const std::shared_ptr<IFrameClip>& movieClip, uint32_t frame,
                                         bool triggerStop, Callback callback) {
  auto watcher = std::make_shared<Watcher>(movieClip.get(), frame, triggerStop, std::move(callback));
  movieClip->addEventListener(gpu::Event::ENTER_FRAME, gpu::EventListener::bind(watcher, &Watcher::onFrame));
}

}  // namespace utils
