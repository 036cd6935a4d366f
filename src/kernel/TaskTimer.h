// A one-second countdown between two dates given by the caller (milliseconds, from the server's time
// texts; the device clock is never read). Each tick of its repeating 1000 ms timer moves its own now on
// by 1000 ms and sends "TaskTimer::time change". Stop, dispose and destruction cancel the timer, so no
// tick reaches a listener after its view went. A date that is none (null, or a text that is no date)
// leaves the countdown at "00" x 3, logged; it never ticks then.
#pragma once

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

  // Dates as numbers of milliseconds; anything else leaves the timer without data (and stops it).
  void setData(const rt::Value& now, const rt::Value& deadline);
  void start();
  void stop();
  void dispose();
  bool running() const;

  // [hours, minutes, seconds] left, "0"-padded below 10, hours not capped; ["00", "00", "00"] once the
  // deadline is reached or without data.
  std::vector<std::string> getLeftTimeStr() const;
  // Hours, minutes and seconds of ms, each number up to 9 with a leading zero (100 hours stay "100").
  static std::vector<std::string> format(double ms);

 private:
  void tick();
  std::unique_ptr<rt::TimerHandle> _timer;
  double _now = 0, _deadline = 0;
  bool _hasData = false;
};
