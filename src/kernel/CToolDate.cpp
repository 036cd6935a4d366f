/*
 * Tests the local hour for night and turns ISO texts into UTC milliseconds; dateFromJsonString
 * passes numbers through untouched.
 */
#include "kernel/CToolDate.h"

#include <cmath>
#include <ctime>

#include "rt/RegExp.h"
#include "rt/System.h"

bool CToolDate::isCurrentTimeAtNight() {
  int h = rt::localNow().hours;
  return h < 6 || h > 17;
}

rt::Value CToolDate::dateFromJsonString(const rt::Value& value) {
  if (value.isNumber()) return value;
  if (!value.isString()) return nullptr;
  static const rt::RegExp iso("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2}(?:\\.\\d*)?)Z$");
  auto m = iso.matchAt(value.asString(), 0);
  if (!m) return nullptr;
  auto num = [&](size_t i) { return static_cast<int>(rt::parseInt(m->group(i), 10)); };
  struct tm tm {};
  // struct tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
  tm.tm_year = num(1) - 1900;
  tm.tm_mon = num(2) - 1;
  tm.tm_mday = num(3);
  tm.tm_hour = num(4);
  tm.tm_min = num(5);
  tm.tm_sec = num(6);
  // timegm reads the fields as UTC, so the machine's time zone does not shift the result:
  // 1970-01-01T00:01:00Z gives 60000.
  return static_cast<double>(timegm(&tm)) * 1000.0;
}
