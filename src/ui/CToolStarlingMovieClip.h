// Plays an art-library clip to a frame: the run ends on the GPU engine's frame event on which the clip
// shows exactly the frame; the clip (and its child clips) stops when asked, the listener goes, then
// the callback runs (it may start a new run). Each call is its own run, held by the clip's listener;
// the helper never starts the clip, and a clip that never shows the frame never calls back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/IFrameClip.h"

namespace utils {

class CToolStarlingMovieClip {
 public:
  using Callback = std::function<void()>;

  static void playToFrame(const std::shared_ptr<IFrameClip>& movieClip, uint32_t frame, bool triggerStop,
                          Callback callback = nullptr);
};

}  // namespace utils
