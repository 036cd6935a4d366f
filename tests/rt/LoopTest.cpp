/*
 * Checks in which order, and at which loop times, timers and frame handlers run on the main loop.
 * Time moves only when a test says so: callbacks write to a local log or counter, advance or
 * followWall carries the loop forward by milliseconds, and the test then compares what was
 * recorded. The callbacks capture those locals by reference, so they must not outlive the test or
 * loop pass that scheduled them. Exceptions thrown by callbacks are collected in the fixture's
 * uncaught list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rt/Loop.h"
#include "support/ManualLoop.h"

class LoopTest : public ManualLoopTest {};

TEST_F(LoopTest, TimersRunInDeadlineThenCreationOrder) {
  std::vector<std::string> log;
  rt::setTimeout([&] { log.push_back("b100"); }, 100);
  rt::setTimeout([&] { log.push_back("a50"); }, 50);
  rt::setTimeout([&] { log.push_back("c100"); }, 100);
  uint32_t gone = rt::setTimeout([&] { log.push_back("cleared"); }, 60);
  rt::clearTimeout(gone);
  // One millisecond short of the shared deadline, so only the 50 ms timer may have run. The next
  // step reaches 100, where the two timers run in the order they were made.
  advance(99);
  EXPECT_EQ(log, (std::vector<std::string>{"a50"}));
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a50", "b100", "c100"}));
}

TEST_F(LoopTest, ZeroDelayNeverRunsSynchronously) {
  int ran = 0;
  rt::setTimeout([&] { ++ran; }, 0);
  EXPECT_EQ(ran, 0);
  // Advancing by nothing is enough to run a timer that is already due.
  advance(0);
  EXPECT_EQ(ran, 1);
}

// Inside a callback the timer reads that callback's deadline, 20, and not the 100 the loop is
// heading for. The inner timer therefore falls due at 20 + 30 = 50 and still runs within the same
// advance.
TEST_F(LoopTest, CallbacksSeeTheirOwnDeadlineAndScheduleFurtherWork) {
  std::vector<int> at;
  rt::setTimeout(
      [&] {
        at.push_back(rt::getTimer());
        rt::setTimeout([&] { at.push_back(rt::getTimer()); }, 30);
      },
      20);
  advance(100);
  EXPECT_EQ(at, (std::vector<int>{20, 50}));
  EXPECT_EQ(rt::getTimer(), 100);
}

TEST_F(LoopTest, IntervalsRepeatUntilCleared) {
  int n = 0;
  // Declared before the call because the callback reads it by reference. It holds the real id by
  // then, since the first run comes only inside advance.
  uint32_t id = 0;
  id = rt::setInterval(
      [&] {
        if (++n == 3) rt::clearInterval(id);
      },
      10);
  advance(1000);
  EXPECT_EQ(n, 3);
}

TEST_F(LoopTest, FramesAtTheFrameRateAndInterleavedWithTimers) {
  std::vector<std::string> log;
  auto& loop = rt::Loop::main();
  loop.addFrameHandler([&] { log.push_back("frame@" + std::to_string(rt::getTimer())); });
  rt::setTimeout([&] { log.push_back("t@" + std::to_string(rt::getTimer())); }, 40);
  // Two frames fall within 70 ms, and the timer due at 40 must run between them, not after both.
  advance(70);
  EXPECT_EQ(log, (std::vector<std::string>{"frame@33", "t@40", "frame@66"}));
  EXPECT_EQ(loop.frameCount(), 2u);
}

TEST_F(LoopTest, AnExceptionInACallbackIsReportedAndTheLoopGoesOn) {
  int later = 0;
  rt::setTimeout([] { throw std::runtime_error("timer broke"); }, 10);
  rt::setTimeout([&] { ++later; }, 20);
  rt::Loop::main().addFrameHandler([] { throw rt::Error("frame broke"); });
  // 34 ms takes in both timers and just the first frame, so each throwing callback reports once.
  advance(34);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(uncaught, (std::vector<std::string>{"timer broke", "frame broke"}));
}

// The count has already gone up when a tick's listener runs, so the first reads 1, and the
// completion event follows the third tick. The listener captures the pointer by reference; a copy
// would make the timer own itself.
TEST_F(LoopTest, RuntimeTimerCountsAndCompletes) {
  auto t = std::make_shared<rt::Timer>(100, 3);
  std::vector<std::string> log;
  t->addEventListener(rt::Timer::TIMER, rt::EventListener([&](rt::Event&) {
                        log.push_back("tick" + std::to_string(t->currentCount()));
                      }));
  t->addEventListener(rt::Timer::TIMER_COMPLETE,
                      rt::EventListener([&](rt::Event&) { log.push_back("done"); }));
  t->start();
  advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"tick1", "tick2", "tick3", "done"}));
  EXPECT_FALSE(t->running());
}

TEST_F(LoopTest, ADroppedTimerStopsTicking) {
  int ticks = 0;
  auto t = std::make_shared<rt::Timer>(10);
  t->addEventListener(rt::Timer::TIMER, rt::EventListener([&](rt::Event&) { ++ticks; }));
  t->start();
  advance(25);
  // Drops the only owner after the ticks at 10 and 20. The loop must not keep a running timer
  // alive or call it afterwards.
  t.reset();
  advance(100);
  EXPECT_EQ(ticks, 2);
}

// The program moves the loop on with the wall clock (followWall, here a millisecond at a time): at a
// clock rate the same frames and timers come in the same order at the same loop times, that many times
// sooner on the wall clock; a span taken from the wall clock (fromWall) keeps its wall-clock length.
TEST_F(LoopTest, AtAClockRateFramesAndTimersComeInTheSameOrderThatManyTimesSooner) {
  // At rate 4 the timer due at loop time 50 is reached at 12.5 ms on the wall and so runs at 13,
  // the next whole step. The span of 300 taken from the wall becomes 1200 loop milliseconds and
  // still ends at wall 300.
  struct Case {
    double rate;
    std::vector<std::string> expected;  // what ran: loop time, then the wall-clock millisecond it ran at
  } cases[] = {
      {1, {"frame@33/34", "t50@50/50", "frame@66/67", "t90@90/90", "wall300@300/300"}},
      {2, {"frame@33/17", "t50@50/25", "frame@66/34", "t90@90/45", "wall300@600/300"}},
      {4, {"frame@33/9", "t50@50/13", "frame@66/17", "t90@90/23", "wall300@1200/300"}},
  };
  for (const auto& c : cases) {
    auto& loop = rt::Loop::main();
    clock->set(0);
    // The reset must come before the rate is set, because it puts the rate back to 1.
    loop.reset(clock);
    loop.setClockRate(c.rate);
    EXPECT_EQ(loop.clockRate(), c.rate);
    std::vector<std::string> log;
    int wall = 0;
    auto note = [&](const std::string& what) {
      log.push_back(what + "@" + std::to_string(rt::getTimer()) + "/" + std::to_string(wall));
    };
    uint64_t frames = loop.addFrameHandler([&] {
      // Keeps the log to the first two frames; later ones would only fill it until the 300 ms
      // timer runs.
      if (rt::getTimer() < 95) note("frame");
    });
    rt::setTimeout([&] { note("t90"); }, 90);
    rt::setTimeout([&] { note("t50"); }, 50);
    rt::setTimeout([&] { note("wall300"); }, loop.fromWall(300));
    for (wall = 1; wall <= 300; ++wall) loop.followWall(wall);
    // The handler refers to this pass's log and wall, so it has to go before they do.
    loop.removeFrameHandler(frames);
    EXPECT_EQ(log, c.expected) << "rate " << c.rate;
  }
}

TEST_F(LoopTest, AClockRateOutOfBoundsIsIgnoredAndAResetGoesBackToTheWallClocksRate) {
  auto& loop = rt::Loop::main();
  loop.setClockRate(4);
  // NaN needs its own entry, since it compares false with both ends of a range.
  for (double bad : {0.0, -2.0, 0.0001, 5000.0, std::nan("")}) {
    loop.setClockRate(bad);
    EXPECT_EQ(loop.clockRate(), 4) << bad;
  }
  EXPECT_EQ(loop.fromWall(1000), 4000);
  EXPECT_EQ(loop.toWall(1000), 250);
  loop.reset(clock);
  EXPECT_EQ(loop.clockRate(), 1);
  EXPECT_EQ(loop.fromWall(1000), 1000);
}
