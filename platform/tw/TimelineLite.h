// A timeline of tweens on the tweens' clock; it runs from its creation. to() appends a tween that starts
// when everything before it has ended (at the timeline's duration so far), after its own delay, and runs
// its callbacks as it goes; insert() puts a tween made with TweenLite::to at a position, where it starts
// after its own delay, beside the others. A child reads its start values from its target when it
// starts, so a child sees where the one before it left the target; a child that moves nothing (its
// target already holds the end values) still takes its time.
//
// Tweens may be appended while the timeline runs, also from a child's onComplete: the new child starts
// where the timeline's end was (no gap), and the timeline does not complete in between. onComplete
// runs once, on the first frame at or past the end of the last child once no child is still running;
// a timeline without children completes on the next frame (never inside a call of the timeline).
// stop() (or kill()) stops every child where it is and calls nothing more. Its state reads as running,
// ended (run to its end: onComplete has run) or stopped.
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

  // Appends a tween of target's properties over seconds, after vars' delay, with vars' callbacks.
  TimelineLite& to(std::shared_ptr<rt::Object> target, double seconds, Vars vars);
  // Moves a running tween into the timeline, starting position seconds after the timeline's start
  // (plus the tween's delay); its callbacks run as it goes. A tween that already ended is left out,
  // and so is every tween once the timeline ended or was stopped.
  TimelineLite& insert(const std::shared_ptr<TweenLite>& tween, double position = 0);
  // Plays the timeline on from where it is. A timeline runs from its creation, so this starts nothing
  // new and never completes the timeline inside the call.
  void play() {}
  // Stops the timeline and its children where they are; nothing more is set or called.
  void stop();
  void kill() { stop(); }
  // Neither ended nor stopped.
  bool active() const { return !ended_ && !stopped_; }
  // Ran to its end: the last child ended and onComplete was called.
  bool ended() const { return ended_; }
  bool stopped() const { return stopped_; }
  // From the start to the end of the last child, in seconds.
  double duration() const { return totalMs_ / 1000; }

 private:
  void update();
  void run();
  void finish();

  std::vector<std::shared_ptr<TweenLite>> children_;
  std::function<void()> onComplete_;
  std::shared_ptr<TweenLite> driver_;
  double startMs_ = 0, totalMs_ = 0;
  bool ended_ = false, stopped_ = false;
};

}  // namespace tw
