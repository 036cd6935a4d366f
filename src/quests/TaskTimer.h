// A one-second countdown between two dates given by the caller (milliseconds, from the server's time
// texts; the device clock is never read). Each tick of its repeating 1000 ms timer moves its own now on
// by 1000 ms, calls onChange and sends "TaskTimer::time change". Stop, dispose and destruction cancel
// the timer, so no tick reaches a listener after its view went. A date that is none (null, or a text
// that is no date) leaves the countdown at "00" x 3; it never ticks then.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"

namespace rt {
class TimerHandle;
}

class TaskTimer : public gpu::EventDispatcher {
 public:
  static constexpr const char* TIME_CHANGE = "TaskTimer::time change";
  TaskTimer();
  ~TaskTimer() override;
  TaskTimer(const TaskTimer&) = delete;
  TaskTimer& operator=(const TaskTimer&) = delete;

  // Dates as numbers of milliseconds (as CToolDate answers them); anything else stops the timer and
  // leaves it without data (logged).
  void setData(const rt::Value& now, const rt::Value& deadline);
  // Does nothing without data or while running.
  void start();
  void stop();
  void dispose();
  bool running() const;

  // [hours, minutes, seconds] left; "00" x 3 once the deadline is reached or without data.
  std::vector<std::string> getLeftTimeStr() const;
  // Each number up to 9 gets a leading zero; hours are not capped (100 hours stay "100").
  static std::vector<std::string> format(double ms);

  std::function<void()> onChange;

 private:
  void tick();
  std::unique_ptr<rt::TimerHandle> _timer;
  double _now = 0, _deadline = 0;
  bool _hasData = false;
};
