/*
 * Counts down towards a deadline by moving a stored now on with each timer tick. setData must
 * supply two finite numbers before start has an effect, and listeners of TIME_CHANGE read the rest
 * through getLeftTimeStr. Reaching the deadline does not end the ticks; they go on with "00" texts
 * until stop, dispose or destruction.
 */
#include "kernel/TaskTimer.h"

#include <algorithm>
#include <cmath>

#include "kernel/CToolLog.h"
#include "rt/Loop.h"

TaskTimer::TaskTimer() : _timer(std::make_unique<rt::TimerHandle>()) {}

TaskTimer::~TaskTimer() { stop(); }

void TaskTimer::setData(const rt::Value& now, const rt::Value& deadline) {
  _hasData = now.isNumber() && deadline.isNumber() && std::isfinite(now.asNumber()) &&
             std::isfinite(deadline.asNumber());
  _now = _hasData ? now.asNumber() : 0;
  _deadline = _hasData ? deadline.asNumber() : 0;
  if (!_hasData) {
    stop();
    CToolLog::o()->warn("TaskTimer: a task's now or deadline is no date; its countdown stays at 00:00:00");
  }
}

void TaskTimer::start() {
  if (!_hasData || running()) return;
  // A second of the wall clock, whatever the loop's clock rate: the deadline is the server's.
  *_timer = rt::TimerHandle::interval(rt::Loop::Callback([this] { tick(); }), rt::Loop::main().fromWall(1000));
}

void TaskTimer::stop() {
  if (_timer) _timer->cancel();
}

void TaskTimer::dispose() {
  stop();
  removeEventListeners();
}

bool TaskTimer::running() const { return _timer && _timer->pending(); }

void TaskTimer::tick() {
  // Moved on before the event, so a listener that asks for the time left already gets the new
  // value.
  _now += 1000;
  dispatchEventWith(TIME_CHANGE);
}

std::vector<std::string> TaskTimer::getLeftTimeStr() const {
  if (!_hasData || _deadline < _now) return {"00", "00", "00"};
  return format(_deadline - _now);
}

std::vector<std::string> TaskTimer::format(double ms) {
  auto two = [](double v) {
    std::string t = std::to_string(static_cast<long long>(v));
    return v < 10 ? "0" + t : t;
  };
  double t = std::max(0.0, std::floor(ms));
  // 3725999 ms gives 1 hour with 125999 left, then 2 minutes, then 5 seconds: "01", "02", "05".
  double hours = std::floor(t / 3600000), rest = t - hours * 3600000;
  double minutes = std::floor(rest / 60000), seconds = std::floor((rest - minutes * 60000) / 1000);
  return {two(hours), two(minutes), two(seconds)};
}
