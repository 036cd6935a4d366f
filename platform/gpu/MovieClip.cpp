/*
 * Turns elapsed seconds into frame changes: time gathers in time_ and each step takes one frame's
 * worth off, so at 10 fps an advance of 0.25 s steps two frames and carries 0.05 s over.
 */
#include "gpu/MovieClip.h"

#include <algorithm>
#include <cmath>

namespace gpu {

const rt::ClassInfo& MovieClip::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<MovieClip>("starling.display.MovieClip", &Image::cls())
          .prop("loop", &MovieClip::loop, &MovieClip::setLoop)
          .prop("currentFrame", &MovieClip::currentFrame, &MovieClip::setCurrentFrame)
          .prop("fps", &MovieClip::fps, nullptr)
          .prop("numFrames", &MovieClip::numFrames, nullptr);
  return c;
}

// The base is initialised before textures_, so front() is read before the vector is moved from.
MovieClip::MovieClip(std::vector<std::shared_ptr<Texture>> textures, double fps)
    : Image(textures.empty() ? nullptr : textures.front()), textures_(std::move(textures)), fps_(fps) {}

void MovieClip::show(int frame) {
  current_ = frame;
  setTexture(textures_[static_cast<size_t>(frame)]);
}

void MovieClip::setCurrentFrame(int frame) {
  if (textures_.empty()) return;
  ++moves_;
  show(std::clamp(frame, 0, numFrames() - 1));
  time_ = 0;
  completed_ = false;
}

void MovieClip::advanceTime(double seconds) {
  if (textures_.empty() || !(fps_ > 0) || !std::isfinite(fps_) || !(seconds > 0)) return;
  const double frameTime = 1.0 / fps_;
  const int last = numFrames() - 1;
  time_ += seconds;
  auto keep = weak_from_this().lock();  // a listener may drop the clip
  while (time_ >= frameTime) {
    if (current_ < last) {
      time_ -= frameTime;
      show(current_ + 1);
      continue;
    }
    if (!loop_) {
      // Holding exactly one frame's time stops it piling up, and lets a later setLoop(true) wrap
      // on the next advance.
      time_ = frameTime;
      if (completed_) return;
      completed_ = true;
    } else {
      time_ -= frameTime;
      completed_ = false;
      show(0);
    }
    // Read before the dispatch, so a listener's setCurrentFrame, even to the same frame, changes
    // the count and ends this advance.
    const unsigned moves = moves_;
    dispatchEventWith(Event::COMPLETE);
    if (moves != moves_ || !loop_) return;
  }
}

}  // namespace gpu
