/*
 * Checks the log through the lines that the capture fixture collects: their format, the level
 * filter, the folding of repeated warnings and errors, and the assertion that throws only while
 * the debug flag is on. Calls go to shared objects such as CToolLog::o(), and the tests then
 * compare whole lines, or the bare texts that messages() returns. Clock, level and debug flag are
 * state outside the test object, so each test sets what it relies on first.
 */
#include <gtest/gtest.h>

#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/System.h"
#include "support/LogCapture.h"

class CToolLogTest : public LogCaptureTest {};

TEST_F(CToolLogTest, LineFormatOnAFixedClock) {
  // 5 March 2015, 09:03:07.045 local time (the tests run with TZ=Asia/Shanghai).
  double t = rt::localTimeMs(2015, 2, 5, 9, 3, 7, 45);
  rt::setWallClock([t] { return t; });
  CToolLog::o()->info("a", 2);
  CToolLog::o()->warn(rt::Value::array({1, 2}), "x");
  // Month 0 comes out as 1, and the zero seconds and milliseconds as single digits: no field is
  // padded.
  rt::setWallClock([] { return rt::localTimeMs(2016, 0, 9, 23, 59, 0, 0); });
  CToolLog::o()->error("january");
  EXPECT_EQ(lines, (std::vector<std::string>{"2015-3-5 9:3:7.45 [INFO] a,2", "2015-3-5 9:3:7.45 [WARN] 1,2,x",
                                             "2016-1-9 23:59:0.0 [ERROR] january"}));
}

TEST_F(CToolLogTest, LevelsFilterLines) {
  auto* log = CToolLog::o();
  log->loglevel(1);  // a release build
  log->debug("dropped");
  log->debug2(true, "dropped too");
  log->info("kept");
  log->loglevel(0);
  // Level 0 alone is not enough: the false flag drops this line even though debug lines are now
  // shown.
  log->debug("not asked", false);
  log->debug("shown");
  log->debug2(true, "x", 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"kept", "shown", "x,1"}));
}

TEST_F(CToolLogTest, AssertThrowsOnlyInADebugBuild) {
  auto* c = CToolConst::o();
  bool saved = c->IS_DEBUG;
  c->IS_DEBUG = true;
  EXPECT_NO_THROW(CToolAssert::assert_(true, "fine"));
  try {
    CToolAssert::assert_(false, "broken invariant");
    ADD_FAILURE() << "expected an error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "broken invariant");
    EXPECT_EQ(e.errorID(), 0);
  }
  // With the flag off, a failed condition returns normally, so callers carry on past it.
  c->IS_DEBUG = false;
  EXPECT_NO_THROW(CToolAssert::assert_(false, "release carries on"));
  c->IS_DEBUG = saved;
}

TEST_F(CToolLogTest, AWarningThatComesAgainIsLoggedOnceAndItsCountBeforeTheNextLine) {
  auto* log = CToolLog::o();
  for (int i = 0; i < 10000; ++i) log->warn("TaskItem: task 99999 has no dailytask row; left out");
  EXPECT_EQ(messages(), (std::vector<std::string>{"TaskItem: task 99999 has no dailytask row; left out"}));
  log->info("next");
  log->error("e");
  log->error("e");
  log->warn("e");  // another level is another line
  {
    CToolLog::ReplyScope scope("shop.shopHandler.buy");
    log->warn("w");
    log->warn("w");
  }
  log->warn("w");  // outside the reply: another line
  log->debug("d");
  log->debug("d");  // debug and info lines are never folded
  // Eleven lines: 2 for the task warning and its count, 1 for "next", 3 for "e", 3 for "w", 2 for
  // "d".
  EXPECT_EQ(lines.size(), 11u);
  EXPECT_EQ(messages(), (std::vector<std::string>{"TaskItem: task 99999 has no dailytask row; left out",
                                                  "TaskItem: task 99999 has no dailytask row; left out (10000 times in all)",
                                                  "next", "e", "e (2 times in all)", "e", "w", "w (2 times in all)", "w",
                                                  "d", "d"}));
  EXPECT_NE(lines[7].find("[WARN] w (2 times in all) (reply of shop.shopHandler.buy)"), std::string::npos) << lines[7];
}
