/*
 * Runs timers, frame ticks and pollers, with the timers and ticks taken from one queue ordered by
 * deadline. A new timer keeps its callback in timers_ and puts only its id in the queue; runNext
 * looks the id up when the deadline comes. Id 0 stands for the frame tick, which queues its own
 * successor. advance moves a manual clock from deadline to deadline, while runDue follows a real
 * one. TimerHandle and Timer build on the ids of the main loop.
 */
#include "rt/Loop.h"

#include <limits>

#include <chrono>
#include <thread>

#include "rt/Error.h"
#include "rt/Runtime.h"

namespace rt {

double SteadyClock::now() const {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

Loop& Loop::main() { return Runtime::current().loop(); }

Loop::Loop() { reset(std::make_shared<SteadyClock>()); }

bool Loop::drain() {
  bool any = !timers_.empty() || !frameHandlers_.empty() || !pollers_.empty();
  auto timers = std::move(timers_);
  timers_.clear();
  // The frame tick goes too, so no frame runs again until reset() queues a new one.
  queue_ = {};
  frameHandlers_.clear();
  pollers_.clear();
  timers.clear();  // callbacks go here, with the loop empty and whole
  return any;
}

void Loop::reset(std::shared_ptr<Clock> clock) {
  if (!clock) clock = std::make_shared<SteadyClock>();
  drain();
  clock_ = std::move(clock);
  // Points into the clock that clock_ owns, and is null for any other kind of clock.
  manual_ = dynamic_cast<ManualClock*>(clock_.get());
  start_ = clock_->now();
  queue_ = {};
  frames_ = 0;
  frameRate_ = 30;
  rate_ = 1;
  framePolling_ = true;
  nextFrame_ = start_ + 1000.0 / frameRate_;
  queue_.push({nextFrame_, seq_++, 0});
}

void Loop::schedule(uint32_t id, double at) { queue_.push({at, seq_++, id}); }

uint32_t Loop::setTimeout(Callback f, double ms) {
  uint32_t id = nextId_++;
  // The second test catches NaN, which would spoil the order of the queue.
  if (ms < 0 || ms != ms) ms = 0;
  timers_[id] = Timer{std::move(f), ms, false};
  schedule(id, now() + ms);
  return id;
}

uint32_t Loop::setInterval(Callback f, double ms) {
  uint32_t id = nextId_++;
  if (ms < 1 || ms != ms) ms = 1;  // an interval always moves time on
  timers_[id] = Timer{std::move(f), ms, true};
  schedule(id, now() + ms);
  return id;
}

// The queue keeps its entry, which runNext discards when it comes up.
void Loop::cancel(uint32_t id) { timers_.erase(id); }

void Loop::setClockRate(double rate) {
  // Written as a negation so that NaN is refused as well.
  if (!(rate >= 0.001 && rate <= 1000)) return;
  rate_ = rate;
}

void Loop::followWall(double wallMs) {
  if (!manual_) return;
  // At rate 2 and a start of 0, 500 ms of wall time give a target of 1000.
  const double target = start_ + wallMs * rate_;
  if (target > manual_->now()) advance(target - manual_->now());
}

void Loop::setFrameRate(double fps) {
  if (fps <= 0 || fps != fps) return;
  // The tick already queued keeps its deadline; the new rate counts from the one after it.
  frameRate_ = fps;
}

uint64_t Loop::addFrameHandler(Callback f) {
  uint64_t id = nextHandler_++;
  frameHandlers_.add(Handler{id, std::move(f)});
  return id;
}

void Loop::removeFrameHandler(uint64_t id) {
  frameHandlers_.removeFirst([id](const Handler& h) { return h.id == id; });
}

bool Loop::hasFrameHandler(uint64_t id) const {
  return frameHandlers_.contains([id](const Handler& h) { return h.id == id; });
}

uint64_t Loop::addPoller(Callback f) {
  uint64_t id = nextHandler_++;
  pollers_.add(Handler{id, std::move(f)});
  return id;
}

void Loop::removePoller(uint64_t id) {
  pollers_.removeFirst([id](const Handler& h) { return h.id == id; });
}

void Loop::runPollers() {
  pollers_.run([](const Handler& h) { guarded("poller", [&] { h.fn(); }); });
}

void Loop::runFrame() {
  ++frames_;
  if (framePolling_) runPollers();
  frameHandlers_.run([](const Handler& h) { guarded("enterFrame", [&] { h.fn(); }); });
}

bool Loop::runNext(double t, ManualClock* manual) {
  while (!queue_.empty()) {
    Due d = queue_.top();
    if (d.at > t) return false;
    queue_.pop();
    if (d.id == 0) {
      // Time moves to the deadline first, so the callback reads its due time from now().
      if (manual && d.at > manual->now()) manual->set(d.at);
      nextFrame_ = d.at + 1000.0 / frameRate_;
      // Queued before the frame runs: a handler that calls reset() clears it with the rest, where
      // a later push would give the restarted loop a second tick.
      queue_.push({nextFrame_, seq_++, 0});
      runFrame();
      return true;
    }
    auto it = timers_.find(d.id);
    if (it == timers_.end()) continue;  // cleared
    if (manual && d.at > manual->now()) manual->set(d.at);
    // A copy, because the entry may be erased below or by the callback itself.
    Callback fn = it->second.fn;
    if (it->second.repeat) {
      // Counts from the deadline, not from now, so lateness does not add up: an interval of 100
      // due at 100 but run at 130 is next due at 200.
      schedule(d.id, d.at + it->second.interval);
    } else {
      timers_.erase(it);
    }
    guarded("timer", [&] { fn(); });
    return true;
  }
  return false;
}

void Loop::advance(double ms) {
  if (!manual_) return;
  // The target is fixed here, and timers set by callbacks still run if they fall due before it. In
  // advance(100) from 0, a timeout at 40 that sets another of 40 has that one run at 80.
  double target = manual_->now() + (ms > 0 ? ms : 0);
  while (runNext(target, manual_)) {
  }
  if (manual_->now() < target) manual_->set(target);
}

double Loop::nextDue() const {
  return queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.top().at;
}

void Loop::runDue() {
  runPollers();
  // Read once: a deadline past t waits for the next call, even if it passes while callbacks run.
  double t = now();
  while (runNext(t, nullptr)) {
  }
}

bool Loop::runUntil(const std::function<bool()>& done, double maxMs) {
  double end = now() + maxMs;
  while (!done()) {
    if (manual_) {
      if (manual_->now() >= end) break;
      advance(1);
      continue;
    }
    runDue();
    if (done()) break;
    double t = now();
    if (t >= end) break;
    double next = queue_.empty() ? t + 5 : queue_.top().at;
    // The cap of 5 ms keeps the pollers running while no timer is near. With 12 ms to the next
    // deadline and 3 to the end, it sleeps 3.
    double wait = std::min({next - t, end - t, 5.0});
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
  }
  return done();
}

uint32_t setTimeout(Loop::Callback f, double ms) { return Loop::main().setTimeout(std::move(f), ms); }
void clearTimeout(uint32_t id) { Loop::main().clearTimeout(id); }
uint32_t setInterval(Loop::Callback f, double ms) { return Loop::main().setInterval(std::move(f), ms); }
void clearInterval(uint32_t id) { Loop::main().clearInterval(id); }
int getTimer() { return Loop::main().getTimer(); }

// ---- Timer ---------------------------------------------------------------------------------------------

TimerHandle TimerHandle::timeout(Loop::Callback f, double ms) {
  return TimerHandle(Loop::main().setTimeout(std::move(f), ms));
}

TimerHandle TimerHandle::interval(Loop::Callback f, double ms) {
  return TimerHandle(Loop::main().setInterval(std::move(f), ms));
}

TimerHandle& TimerHandle::operator=(TimerHandle&& o) noexcept {
  if (this != &o) {
    // The handle's own timer must go first, or it would run on with no owner.
    cancel();
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

void TimerHandle::cancel() {
  if (id_) Loop::main().clearInterval(id_);
  id_ = 0;
}

bool TimerHandle::pending() const { return id_ && Loop::main().pending(id_); }

void Timer::setDelay(double d) {
  delay_ = d;
  if (running()) {
    // The new delay starts in full from now, and currentCount_ is kept.
    stop();
    start();
  }
}

void Timer::start() {
  if (tick_.id()) return;
  tick_ = TimerHandle::interval(Loop::Callback::bind(this, &Timer::tick), delay_ < 1 ? 1 : delay_);
}

void Timer::stop() { tick_.cancel(); }

void Timer::reset() {
  stop();
  currentCount_ = 0;
}

void Timer::tick() {
  auto keep = weak_from_this().lock();  // a listener may drop the last reference to this timer
  ++currentCount_;
  Event e(TIMER);
  dispatchEvent(e);
  if (repeatCount_ > 0 && currentCount_ >= repeatCount_) {
    // Stopped before the event, so a listener may call start() again. Without reset() the count
    // stays: at 3 of 3, the next tick makes 4 and completes again.
    stop();
    Event done(TIMER_COMPLETE);
    dispatchEvent(done);
  }
}

}  // namespace rt
