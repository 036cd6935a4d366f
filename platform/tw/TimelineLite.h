// A sequence of tweens on the tweens' clock. Each child starts when the one before it ends (its offset
// is the sum of the durations before it) and reads its start values from its target when it starts,
// so a child sees where the one before it left the target. onComplete runs once, on the first frame
// at or past the end of the last child; an empty timeline completes on the next frame. Killing the
// timeline stops every child where it is and calls nothing more.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tw/TweenLite.h"

namespace tw {

class TimelineLite : public std::enable_shared_from_this<TimelineLite> {
 public:
  // A timeline that starts now (its children are appended right after).
  static std::shared_ptr<TimelineLite> create(std::function<void()> onComplete = nullptr);

  // Appends a tween of target's properties over seconds (callbacks of vars are ignored).
  TimelineLite& to(std::shared_ptr<rt::Object> target, double seconds, Vars vars);
  void kill();
  bool active() const { return active_; }
  // The sum of the children's durations, in seconds.
  double duration() const { return totalMs_ / 1000; }

 private:
  struct Child {
    std::shared_ptr<rt::Object> target;
    Vars vars;
    double offsetMs, durationMs;
    bool started = false, done = false;
    std::vector<std::pair<std::string, double>> starts;
  };
  void update();
  void run();

  std::vector<Child> children_;
  std::function<void()> onComplete_;
  std::shared_ptr<TweenLite> driver_;
  double startMs_ = 0, totalMs_ = 0;
  bool active_ = true;
};

}  // namespace tw
