// Tweens on the main loop's clock: TweenLite.to moves numeric properties of a runtime object (set by
// name through its class's property table) from their values at creation to the given end values.
// On an open record (rt::DynamicObject) an undeclared name moves the record's own key of that name
// when it holds a number.
//
// A delay (Vars::setDelay, seconds) puts the start that much later: nothing is set or called before
// it, and the start values are read from the target on the first frame at or past it.
//
// One frame handler of the main loop runs every tween. Each frame sets the values for the time passed
// since the tween was made, then calls onUpdate. The first frame at or past the end (within 1e-6 ms,
// so that whole frames add up to the duration) sets the end values, calls onUpdate, then onComplete
// once; the tween then lets go of its target and callbacks. A killed tween calls nothing more and lets
// go at once.
//
// Overwriting is automatic: on its first step a tween takes the properties it moves away from the
// running tweens of the same target (those that have stepped); one left with nothing to move is
// killed, without its onComplete. Tweens of other properties of the target go on. With overwrite set
// (Vars::setOverwrite), making the tween first kills every running tween of its target.
//
// Frames run over a snapshot of the tweens, so a callback may kill any tween or start new ones; a
// tween made during a frame first moves on the next frame. An exception from a callback is reported
// as uncaught and the other tweens go on.
//
// The tweens belong to the current runtime. Like the display list's frame broadcast, the handler is
// put back after a reset of the loop; the reset drops every tween that was running.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rt/Object.h"
#include "tw/Ease.h"

namespace tw {

// What a tween does: end values by property name, the ease (null: defaultEase) and the callbacks.
//   tw::TweenLite::to(panel, 0.3, tw::Vars{{"x", 0}}.setEase(tw::Circ::easeOut).setOnComplete(done));
struct Vars {
  Vars() = default;
  Vars(std::initializer_list<std::pair<std::string, double>> p) : props(p) {}
  Vars& setEase(Ease e) {
    ease = e;
    return *this;
  }
  Vars& setOnUpdate(std::function<void()> f) {
    onUpdate = std::move(f);
    return *this;
  }
  Vars& setOnComplete(std::function<void()> f) {
    onComplete = std::move(f);
    return *this;
  }
  Vars& setOverwrite(bool v) {
    overwrite = v;
    return *this;
  }
  Vars& setDelay(double seconds) {
    delay = seconds;
    return *this;
  }

  std::vector<std::pair<std::string, double>> props;
  Ease ease = nullptr;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  bool overwrite = false;
  double delay = 0;
};

// A property that a plugin moves in place of the target's own property table. Activated plugins are
// asked first: get answers nothing when the target is not one the plugin knows.
struct TweenPlugin {
  std::string name;
  std::function<std::optional<double>(const rt::Object&)> get;
  std::function<void(rt::Object&, double)> set;
  // Makes the plugins known to every tween made afterwards (once each by name).
  static void activate(std::initializer_list<const TweenPlugin*> plugins);
};

// "volume": the sound volume of a sound channel (its soundTransform).
struct VolumePlugin {
  static const TweenPlugin& plugin();
};

class TweenLite : public std::enable_shared_from_this<TweenLite> {
 public:
  // A tween of target's properties over seconds. Properties the target does not have (or cannot
  // read and write) are left out. A tween of 0 seconds (or less) sets the end values and calls its
  // callbacks before it returns (it takes its properties from the target's running tweens first).
  static std::shared_ptr<TweenLite> to(std::shared_ptr<rt::Object> target, double seconds, Vars vars);
  // Calls f once, seconds from now, on the frame that reaches that time.
  static std::shared_ptr<TweenLite> delayedCall(double seconds, std::function<void()> f);
  // Kills every running tween of target.
  static void killTweensOf(const rt::Object* target);
  // Kills every running tween, delayed call and timeline child without completing any of them; a
  // timeline so cut off never completes.
  static void killAll();
  // How many tweens are running (tests).
  static size_t activeCount();

  // Stops the tween where it is: nothing more is set or called.
  void kill();
  // True until the tween has completed or was killed.
  bool active() const { return active_; }
  // True once a timeline steps the tween.
  bool inTimeline() const { return inTimeline_; }
  const std::shared_ptr<rt::Object>& target() const { return target_; }
  double duration() const { return durationMs_ / 1000; }
  double delay() const { return delayMs_ / 1000; }

  // Runs one step at the loop's time now (the frame handler calls this).
  void step(double now);

  TweenLite(std::shared_ptr<rt::Object> target, double seconds, Vars vars, double now);

 private:
  friend class TimelineLite;
  // Hands the tween to a timeline: from now on only the timeline steps it, with its delay counted from
  // startMs, and its start values are read when it starts.
  void placeAt(double startMs);
  // Puts a tween among the running ones (so that killTweensOf and activeCount reach it).
  static void track(const std::shared_ptr<TweenLite>& t);

  struct Prop {
    std::string name;
    double start, end;
    const TweenPlugin* plugin = nullptr;
    bool own = false;  // an open record's own key
  };
  static double read(const Prop& p, const rt::Object& target);
  static void write(const Prop& p, rt::Object& target, double v);
  void release();
  // Takes this tween's properties from the running tweens of its target.
  void overwriteOthers();

  std::shared_ptr<rt::Object> target_;
  std::vector<Prop> props_;
  Ease ease_;
  std::function<void()> onUpdate_, onComplete_;
  double startMs_, durationMs_, delayMs_;
  bool active_ = true, started_ = false, startsRead_ = true, inTimeline_ = false;
};

}  // namespace tw
