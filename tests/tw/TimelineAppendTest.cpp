// Tweens appended to a running timeline, also from a child's onComplete: they follow without a gap and
// the timeline does not complete in between; a child that holds a value takes its time; stop() and the
// readable states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/DisplayObject.h"
#include "support/ManualLoop.h"
#include "tw/TimelineLite.h"
#include "tw/TweenLite.h"

namespace {

class TimelineAppendTest : public ManualLoopTest {
 protected:
  static constexpr double kFrame = 1000.0 / 30;
  // Frames until ms after t0 (the last one short, never past ms).
  void until(double ms) {
    while (rt::Loop::main().now() + kFrame <= t0 + ms) advance(kFrame);
    if (t0 + ms > rt::Loop::main().now()) advance(t0 + ms - rt::Loop::main().now());
  }
  double t0 = 0;
};

TEST_F(TimelineAppendTest, AChildsCallbackAppendsTheNextWithoutAGapAndTheTimelineEndsOnceAfterTheLast) {
  auto s = std::make_shared<gpu::Sprite>();
  std::vector<std::string> log;
  t0 = rt::Loop::main().now();
  double endedAt = -1;
  auto t = tw::TimelineLite::create([&] {
    log.push_back("end");
    endedAt = rt::Loop::main().now() - t0;
  });
  std::weak_ptr<tw::TimelineLite> weak = t;
  t->to(s, 0.5, tw::Vars{{"y", -30}}.setEase(&tw::Linear::easeNone).setDelay(2).setOnComplete([&, weak] {
    log.push_back("out");
    s->setY(30);
    auto tl = weak.lock();
    tl->to(s, 0.5, tw::Vars{{"y", 0}}.setEase(&tw::Linear::easeNone));
    tl->to(s, 6, tw::Vars{{"y", 0}}.setOnComplete([&] { log.push_back("held"); }));  // moves nothing
  }));
  t->play();
  EXPECT_DOUBLE_EQ(t->duration(), 2.5);
  struct Step {
    double ms, y;
  } steps[] = {{1990, 0}, {2250, -15}, {2500, 30}, {2750, 15}, {3000, 0}, {8990, 0}};
  for (const auto& st : steps) {
    until(st.ms);
    SCOPED_TRACE(st.ms);
    EXPECT_NEAR(s->y(), st.y, 30 * kFrame / 500 + 1e-6);  // frames come every kFrame
    EXPECT_TRUE(t->active());
    EXPECT_FALSE(t->ended());
  }
  EXPECT_DOUBLE_EQ(t->duration(), 9);
  EXPECT_EQ(log, (std::vector<std::string>{"out"}));
  until(9000 + kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"out", "held", "end"}));
  EXPECT_GE(endedAt, 9000 - 1e-6);
  EXPECT_LT(endedAt, 9000 + kFrame);
  EXPECT_TRUE(t->ended());
  EXPECT_FALSE(t->stopped());
  // Ended: nothing more is taken.
  t->to(s, 1, tw::Vars{{"y", 100}});
  until(11000);
  EXPECT_EQ(s->y(), 0);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
}

TEST_F(TimelineAppendTest, AppendsFromOutsideWhileRunningStartAtTheEndSoFar) {
  auto s = std::make_shared<gpu::Sprite>();
  int completes = 0;
  t0 = rt::Loop::main().now();
  auto t = tw::TimelineLite::create([&] { ++completes; });
  t->to(s, 1, tw::Vars{{"x", 100}}.setEase(&tw::Linear::easeNone));
  until(500);
  t->to(s, 1, tw::Vars{{"x", 0}}.setEase(&tw::Linear::easeNone));  // from 1 s on
  until(1500);
  EXPECT_NEAR(s->x(), 50, 1e-6);
  EXPECT_EQ(completes, 0);
  until(2000);
  EXPECT_EQ(s->x(), 0);
  EXPECT_EQ(completes, 1);
}

TEST_F(TimelineAppendTest, StopLeavesEverythingWhereItIsAndReadsAsStopped) {
  auto s = std::make_shared<gpu::Sprite>();
  int calls = 0;
  t0 = rt::Loop::main().now();
  auto t = tw::TimelineLite::create([&] { ++calls; });
  t->to(s, 1, tw::Vars{{"x", 100}}.setEase(&tw::Linear::easeNone).setOnComplete([&] { ++calls; }));
  until(400);
  t->stop();
  EXPECT_TRUE(t->stopped());
  EXPECT_FALSE(t->active());
  EXPECT_FALSE(t->ended());
  const double x = s->x();
  EXPECT_NEAR(x, 40, 1e-6);
  t->to(s, 1, tw::Vars{{"x", 0}});
  t->play();
  until(3000);
  EXPECT_EQ(s->x(), x);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
}

}  // namespace
