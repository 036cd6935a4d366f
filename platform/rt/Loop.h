// The one main-thread frame loop: frames, timers and pollers, over an injectable clock. The current
// runtime owns it (Loop::main() is Runtime::current().loop()).
//
// The application runs it on the real clock; tests use a ManualClock and advance(ms), which runs every
// timer and frame that falls due, in deadline order (equal deadlines in creation order). A delay of 0
// never runs synchronously. Exceptions thrown by callbacks are caught at the callback's boundary and
// passed to the uncaught-error handler (see Error.h); the loop goes on.
//
// A headless test run may set a clock rate (setClockRate): the program then moves the loop's time on that
// many times faster than the wall clock (followWall), so frames, timers, tweens and delayed calls come that
// many times sooner, in the same order. What keeps to the wall clock (a request's time-out, a connection's
// limits, a countdown of a server's deadline) takes its span through fromWall, which is the same at any
// rate in wall-clock time.
//
// Frame handlers and pollers are CallbackLists: a handler removed during a frame does not run later in
// it, one added during a frame waits for the next.
//
// A callback that must not outlive its owner either binds the owner weakly
// (Callback::guarded(weak_from_this(), ...) or Callback::bindWeak) or is held by a TimerHandle that
// clears it when the handle goes. Nothing else ties a callback to its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <vector>

#include "rt/CallbackList.h"
#include "rt/Event.h"
#include "rt/Fn.h"

namespace rt {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;  // monotonic milliseconds
};

class SteadyClock : public Clock {
 public:
  double now() const override;
};

class ManualClock : public Clock {
 public:
  double now() const override { return t_; }
  void set(double t) { t_ = t; }

 private:
  double t_ = 0;
};

class Loop {
 public:
  using Callback = Fn<void()>;

  // The current runtime's loop (see Runtime.h): the loop belongs to the runtime, not to this class.
  static Loop& main();

  // A loop on the real clock; the runtime makes one (see Runtime.h).
  Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // Drops every timer, frame handler and poller and starts again on the given clock (tests).
  void reset(std::shared_ptr<Clock> clock);
  // Drops every timer, frame handler and poller. What they held is destroyed after the loop is empty,
  // so a destructor that clears a timer or removes a handler finds the loop whole. Answers whether
  // anything was dropped.
  bool drain();
  bool manual() const { return manual_ != nullptr; }

  double now() const { return clock_->now(); }
  // How many times faster than the wall clock the loop's time runs (1 unless a run sets it; at least
  // 1/1000, at most 1000). reset() brings it back to 1.
  double clockRate() const { return rate_; }
  void setClockRate(double rate);
  // The loop's milliseconds in which wallMs of the wall clock pass, and the other way round.
  double fromWall(double wallMs) const { return wallMs * rate_; }
  double toWall(double loopMs) const { return loopMs / rate_; }
  // The wall-clock time (milliseconds since the loop started) at which the loop's time reaches at.
  double wallAt(double at) const { return (at - start_) / rate_; }
  // Manual clock driven by the program: runs everything that falls due up to the loop's time of wallMs
  // of the wall clock since the start, at the clock rate (advance() to it; time never goes back).
  void followWall(double wallMs);
  // Milliseconds since the loop started (the runtime's getTimer()).
  int getTimer() const { return static_cast<int>(now() - start_); }

  uint32_t setTimeout(Callback f, double ms);
  uint32_t setInterval(Callback f, double ms);
  void clearTimeout(uint32_t id) { cancel(id); }
  void clearInterval(uint32_t id) { cancel(id); }
  bool pending(uint32_t id) const { return timers_.count(id) != 0; }
  // Timers waiting (one-shots and intervals).
  size_t timerCount() const { return timers_.size(); }

  // Frames: handlers run once a frame, in the order they were added.
  double frameRate() const { return frameRate_; }
  void setFrameRate(double fps);
  uint64_t addFrameHandler(Callback f);
  void removeFrameHandler(uint64_t id);
  // False once removed, and after reset().
  bool hasFrameHandler(uint64_t id) const;
  uint64_t frameCount() const { return frames_; }

  // Pollers run at the start of every frame and on every turn of the real loop (sockets, HTTP).
  uint64_t addPoller(Callback f);
  void removePoller(uint64_t id);

  // Runs the pollers once without moving time (socket and HTTP I/O), on either clock.
  void pump() { runPollers(); }
  // Whether frames run the pollers (true by default). Lockstep tests turn it off so that I/O happens
  // only in pump(), at the times they choose.
  void setFramePolling(bool on) { framePolling_ = on; }
  bool framePolling() const { return framePolling_; }

  // When the earliest timer or frame falls due (infinity when nothing waits; a cleared timer may still
  // count).
  double nextDue() const;
  // Manual clock: moves time forward by ms, running everything that falls due, in order.
  void advance(double ms);
  // Real clock: runs what is due now.
  void runDue();
  // Real clock: runs the loop until done() answers true or maxMs passed. Answers done().
  bool runUntil(const std::function<bool()>& done, double maxMs);

 private:
  struct Timer {
    Callback fn;
    double interval = 0;  // 0: one-shot
    bool repeat = false;
  };
  struct Handler {
    uint64_t id;
    Callback fn;
    bool removed = false;
  };
  struct Due {
    double at;
    uint64_t seq;
    uint32_t id;  // 0: the frame tick
    bool operator>(const Due& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };

  void cancel(uint32_t id);
  void schedule(uint32_t id, double at);
  void runFrame();
  void runPollers();
  // Runs the earliest item due at or before t; answers false when there is none.
  bool runNext(double t, ManualClock* manual);

  std::shared_ptr<Clock> clock_ = std::make_shared<SteadyClock>();
  ManualClock* manual_ = nullptr;
  double start_ = 0;
  double frameRate_ = 30;
  double rate_ = 1;
  bool framePolling_ = true;
  double nextFrame_ = 0;
  uint64_t frames_ = 0;
  uint64_t seq_ = 0;
  uint32_t nextId_ = 1;
  uint64_t nextHandler_ = 1;
  std::map<uint32_t, Timer> timers_;
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> queue_;
  CallbackList<Handler> frameHandlers_;
  CallbackList<Handler> pollers_;
};

// Owns one timer of the main loop: clears it when cancelled, reassigned or destroyed. A member
// handle is how an object ties its timers to its own lifetime.
class TimerHandle {
 public:
  TimerHandle() = default;
  // Takes over a timer made with setTimeout or setInterval.
  explicit TimerHandle(uint32_t id) : id_(id) {}
  static TimerHandle timeout(Loop::Callback f, double ms);
  static TimerHandle interval(Loop::Callback f, double ms);
  TimerHandle(TimerHandle&& o) noexcept : id_(o.id_) { o.id_ = 0; }
  TimerHandle& operator=(TimerHandle&& o) noexcept;
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }

  void cancel();
  // True while the timer may still run (a one-shot that ran is no longer pending).
  bool pending() const;
  uint32_t id() const { return id_; }

 private:
  uint32_t id_ = 0;
};

// The runtime's global timer functions, on the main loop.
uint32_t setTimeout(Loop::Callback f, double ms);
void clearTimeout(uint32_t id);
uint32_t setInterval(Loop::Callback f, double ms);
void clearInterval(uint32_t id);
int getTimer();

// The runtime's Timer object: "timer" every delay ms, "timerComplete" after repeatCount ticks
// (0: for ever).
class Timer : public EventDispatcher {
 public:
  static constexpr const char* TIMER = "timer";
  static constexpr const char* TIMER_COMPLETE = "timerComplete";

  explicit Timer(double delay = 0, int repeatCount = 0) : delay_(delay), repeatCount_(repeatCount) {}
  double delay() const { return delay_; }
  void setDelay(double d);
  int repeatCount() const { return repeatCount_; }
  void setRepeatCount(int n) { repeatCount_ = n; }
  int currentCount() const { return currentCount_; }
  bool running() const { return tick_.id() != 0; }
  void start();
  void stop();
  void reset();

 private:
  void tick();
  double delay_;
  int repeatCount_;
  int currentCount_ = 0;
  TimerHandle tick_;  // the loop calls back a raw `this`: the handle clears it when this timer goes
};

}  // namespace rt
