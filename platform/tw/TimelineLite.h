// A timeline of tweens on the tweens' clock; it runs from its creation. to() appends a tween that starts
// when everything before it has ended (at the timeline's duration so far); insert() puts a tween made
// with TweenLite::to at a position, where it starts after its own delay, beside the others. A child
// reads its start values from its target when it starts, so a child sees where the one before it left
// the target. onComplete runs once, on the first frame at or past the end of the last child; a timeline
// without children completes on the next frame (never inside a call of the timeline). Killing the
// timeline stops every child where it is and calls nothing more.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tw/TweenLite.h"

namespace tw {

class TimelineLite : public std::enable_shared_from_this<TimelineLite> {
 public:
  // A timeline that starts now (its children are added right after).
  static std::shared_ptr<TimelineLite> create(std::function<void()> onComplete = nullptr);

  // Appends a tween of target's properties over seconds (the delay and callbacks of vars are ignored).
  TimelineLite& to(std::shared_ptr<rt::Object> target, double seconds, Vars vars);
  // Moves a running tween into the timeline, starting position seconds after the timeline's start
  // (plus the tween's delay); its callbacks run as it goes. A tween that already ended is left out.
  TimelineLite& insert(const std::shared_ptr<TweenLite>& tween, double position = 0);
  // Plays the timeline on from where it is. A timeline runs from its creation, so this starts nothing
  // new and never completes the timeline inside the call.
  void play() {}
  void kill();
  bool active() const { return active_; }
  // From the start to the end of the last child, in seconds.
  double duration() const { return totalMs_ / 1000; }

 private:
  void update();
  void run();

  std::vector<std::shared_ptr<TweenLite>> children_;
  std::function<void()> onComplete_;
  std::shared_ptr<TweenLite> driver_;
  double startMs_ = 0, totalMs_ = 0;
  bool active_ = true;
};

}  // namespace tw
