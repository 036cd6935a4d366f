// Plays a display-list clip from its first frame to its last and then calls back: the second helper
// of this name, apart from ::CToolMovieClip (which watches for a frame and keeps no state).
//
// play keeps one run per clip, recorded in the game's map of runs by clip. The run is held by the
// clip's "enterFrame" listener only: it goes with the clip (the map does not keep the clip or the run
// alive). A new play for a clip whose run is still going ends that run without its callback, whatever
// its mode, and starts afresh: one run, one driver.
//
// - setFrame < 1: the clip goes to frame 1 and plays at the runtime's rate; the run ends on the frame
//   event that shows the last frame.
// - setFrame >= 1, a rate in frames per second: the clip shows frame 1, stopped, and steps one frame on
//   a frame event once more than 1000 / setFrame ms (runtime time, getTimer) have passed since the last
//   step (timed from that step's frame event); the run ends on the event that steps onto the last
//   frame (a one-frame clip: after the first interval).
// At the end the clip is stopped, the listener and the record go, then the callback runs (it may start
// a new run on the clip).
#pragma once

#include <functional>
#include <memory>

#include "fl/MovieClip.h"

namespace utils {

class CToolMovieClip {
 public:
  using Callback = std::function<void()>;

  static void play(const std::shared_ptr<fl::MovieClip>& mc, Callback cb, int setFrame = 0);
};

}  // namespace utils
