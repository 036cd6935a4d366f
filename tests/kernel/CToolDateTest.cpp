/*
 * Checks CToolDate's night test against a replaced wall clock and its parsing of JSON date texts
 * into milliseconds.
 */
#include <gtest/gtest.h>

#include "kernel/CToolDate.h"
#include "support/ManualLoop.h"

namespace {

using CToolDateTest = ManualLoopTest;

TEST_F(CToolDateTest, NightIsFrom18To0559) {
  struct Case {
    int hour, minute;
    bool night;
  } cases[] = {{5, 59, true}, {6, 0, false}, {17, 59, false}, {18, 0, true}, {0, 0, true}, {12, 0, false}};
  for (const auto& c : cases) {
    double at = rt::localTimeMs(2015, 0, 5, c.hour, c.minute);
    // The lambda copies the time, so the installed clock does not depend on the loop variable.
    rt::setWallClock([at] { return at; });
    EXPECT_EQ(CToolDate::isCurrentTimeAtNight(), c.night) << c.hour << ":" << c.minute;
  }
}

TEST_F(CToolDateTest, DateFromJsonString) {
  const double instant = 1425546187000.0;  // 2015-03-05 09:03:07 UTC
  // Fractions are dropped: ".045" and a bare dot give the same instant as whole seconds. A missing
  // Z, one-digit fields or a leading character give null, and a number passes through unchanged.
  struct Case {
    rt::Value value;
    rt::Value date;
  } cases[] = {
      {"2015-03-05T09:03:07Z", instant},
      {"2015-03-05T09:03:07.045Z", instant},
      {"2015-03-05T09:03:07.Z", instant},
      {"2015-03-05T09:03:07", nullptr},
      {"2015-3-5T09:03:07Z", nullptr},
      {"x2015-03-05T09:03:07Z", nullptr},
      {instant, instant},
      {nullptr, nullptr},
      {rt::Value::object(), nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(CToolDate::dateFromJsonString(c.value), c.date) << c.value.toString();
}

}  // namespace
