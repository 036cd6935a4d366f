// Drives a display-list movie clip to a frame or to its end and then calls back. Each call attaches
// its own "enterFrame" listener to the clip (strongly held by the clip); nothing is kept in the helper,
// and any number of runs may watch one clip. The helper neither starts nor moves the clip: the caller
// plays it, before or after the call.
//
// A run ends on the frame event whose target shows exactly the frame: the clip is stopped when asked,
// the listener goes, then the callback runs (it may start a new run on the same clip). A clip that
// stops before the frame, or never shows it, keeps its listener and never calls back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "fl/MovieClip.h"

class CToolMovieClip {
 public:
  using Callback = std::function<void()>;

  static CToolMovieClip* o();

  // playToFrame with the clip's totalFrames, stopping there.
  void playToEnd(const std::shared_ptr<fl::MovieClip>& movieClip, Callback callback = nullptr);
  void playToFrame(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame, bool triggerStop,
                   Callback callback = nullptr);
};
