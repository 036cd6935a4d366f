// Time-of-day test and dates from the server's ISO texts. Dates are milliseconds since 1970 UTC.
#pragma once

#include "rt/Value.h"

class CToolDate {
 public:
  // True from 18:00 to 05:59 local time.
  static bool isCurrentTimeAtNight();
  // A date (a number of milliseconds) is answered as it is; a text "YYYY-MM-DDTHH:MM:SS[.fff]Z" gives
  // that UTC instant (the fraction dropped); anything else gives null.
  static rt::Value dateFromJsonString(const rt::Value& value);
};
