/*
 * Counts down by moving a stored now towards a fixed deadline. The owner calls setData, then
 * start(); a tick only advances _now and sends the event, and the listener fetches the texts with
 * getLeftTimeStr.
 */
#include "quests/TaskTimer.h"

#include <cmath>

#include "rt/Loop.h"

TaskTimer::TaskTimer() : _timer(std::make_unique<rt::TimerHandle>()) {}

TaskTimer::~TaskTimer() { stop(); }

void TaskTimer::setData(const rt::Value& now, const rt::Value& deadline) {
  _hasData = now.isNumber() && deadline.isNumber() && std::isfinite(now.asNumber()) &&
             std::isfinite(deadline.asNumber());
  _now = _hasData ? now.asNumber() : 0;
  _deadline = _hasData ? deadline.asNumber() : 0;
}

void TaskTimer::start() {
  // A second interval would advance _now twice a second.
  if (running()) return;
  *_timer = rt::TimerHandle::interval(rt::Loop::Callback([this] { tick(); }), 1000);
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
  _now += 1000;
  dispatchEventWith(TIME_CHANGE);
}

std::vector<std::string> TaskTimer::getLeftTimeStr() const {
  if (!_hasData) return {};
  double left = std::floor((_deadline - _now) / 1000);
  if (!(left > 0)) return {"00", "00", "00"};
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  auto s = static_cast<long long>(left);
  // 3,725,000 ms left give s = 3725, hence "01", "02", "05".
  return {two(s / 3600), two(s / 60 % 60), two(s % 60)};
}
