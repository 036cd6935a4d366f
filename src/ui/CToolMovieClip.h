// Drives a movie clip to a frame or to its end and then calls back. Each call attaches its own
// "enterFrame" listener to the clip (strongly held by the clip); nothing is kept in the helper, and any
// number of runs may watch one clip. The helper never starts the clip: the caller plays it, before or
// after the call. A callback runs after its listener is gone, so it may start a new run on the clip.
//
// - playToFrame / playToEnd (display-list clips) and playToFrameSwfMovieClip (art-library clips, on the
//   GPU engine's "enterFrame"): the run ends on the frame event whose target shows exactly the frame:
//   the clip is stopped when asked (an art-library clip with its child clips), the listener goes, then
//   the callback runs. A clip that stops before the frame, or never shows it, keeps its listener and
//   never calls back.
// - playToFrameByFrameStep / playToEndByFrameStep: a position starts at the clip's frame and grows by
//   frameStep on each frame event, and the clip goes to (and plays from) the position rounded half up;
//   the run ends once the position reaches the frame (the frame shown may already be past it). A step of
//   2 plays at twice the frame rate, 0.5 at half.
// - addOnceEventAtFrame: calls back on the first frame event on which the clip shows the frame or a
//   later one; it never moves or stops the clip.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "fl/MovieClip.h"
#include "ui/IFrameClip.h"

class CToolMovieClip {
 public:
  using Callback = std::function<void()>;

  static CToolMovieClip* o();

  // playToFrame with the clip's totalFrames, stopping there.
  void playToEnd(const std::shared_ptr<fl::MovieClip>& movieClip, Callback callback = nullptr);
  void playToFrame(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame, bool triggerStop,
                   Callback callback = nullptr);
  void playToFrameSwfMovieClip(const std::shared_ptr<IFrameClip>& swfMovieClip, uint32_t frame,
                               bool triggerStop, Callback callback = nullptr);
  // playToFrameByFrameStep with the clip's totalFrames, stopping there.
  void playToEndByFrameStep(const std::shared_ptr<fl::MovieClip>& movieClip, double frameStep = 1,
                            Callback callback = nullptr);
  void playToFrameByFrameStep(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame,
                              double frameStep = 1, bool triggerStop = true, Callback callback = nullptr);
  void addOnceEventAtFrame(const std::shared_ptr<fl::MovieClip>& movieClip, uint32_t frame,
                           Callback callback = nullptr);
};
