// A tween: moves numeric properties of an object (set by name through its class table) from the values
// they hold at the first advance to the values given to animate, over a time in seconds, on a juggler.
//
//   auto t = std::make_shared<gpu::Tween>(sprite, 0.5, gpu::Transitions::LINEAR);
//   t->animate("alpha", 0);
//   t->onComplete = [] { ... };
//   starling->juggler().add(t);
//
// Transitions: "linear" and "easeIn" (t cubed); another name is taken as linear. Once its time is
// reached (within a nanosecond, so that whole frames add up to it) the tween sets the end values, calls onComplete once and leaves its juggler; its nextTween,
// when set, then joins that juggler.
//
// A delay (seconds) comes before the start: nothing is set until the advances have passed it; the
// start values are read then (onStart is called), and the time an advance goes past the delay counts
// into the tween. onUpdate is called after every advance that set values.
//
// repeatCount runs the tween that many times (0: forever); each turn but the last ends with onRepeat,
// and the time past the turn counts into the next one (values are written from the next advance on, so
// the turning advance shows the turning point). With reverse every second turn runs backwards
// (the same path from the end values to the start values).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Juggler.h"
#include "rt/Object.h"

namespace gpu {

struct Transitions {
  static constexpr const char* LINEAR = "linear";
  static constexpr const char* EASE_IN = "easeIn";
};

class Tween : public IAnimatable {
 public:
  Tween(std::shared_ptr<rt::Object> target, double time, std::string transition = Transitions::LINEAR);
  // Adds a property to move to endValue (a property animated twice keeps the last end value).
  void animate(const std::string& property, double endValue);
  void moveTo(double x, double y);
  void scaleTo(double factor);
  void fadeTo(double alpha);
  void advanceTime(double seconds) override;
  std::shared_ptr<IAnimatable> takeSuccessor() override;
  double delay() const { return delay_; }
  void setDelay(double seconds);
  bool finished() const override { return isComplete(); }
  bool isComplete() const { return completed_; }
  const std::shared_ptr<rt::Object>& target() const { return target_; }
  double currentTime() const { return currentTime_; }
  double totalTime() const { return totalTime_; }
  const std::string& transition() const { return transition_; }
  // The end value given for property (NaN when it is not animated).
  double endValue(const std::string& property) const;

  bool reverse = false;
  int repeatCount = 1;
  std::shared_ptr<Tween> nextTween;
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onRepeat;
  std::function<void()> onComplete;

 private:
  struct Property {
    std::string name;
    double start = 0;
    double end = 0;
  };
  double ease(double ratio) const;
  std::shared_ptr<rt::Object> target_;
  double totalTime_;
  double currentTime_ = 0;  // below 0 while the delay runs
  double delay_ = 0;
  std::string transition_;
  std::vector<Property> properties_;
  int cycle_ = 0;
  bool started_ = false;
  bool completed_ = false;
};

}  // namespace gpu
