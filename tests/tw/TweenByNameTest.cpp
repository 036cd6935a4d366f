// Tweens and writes by name reach overridden setters of display-list objects, move GPU objects by
// property name, and a tween of no length ends inside its call.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fl/Sprite.h"
#include "gpu/DisplayObject.h"
#include "rt/Loop.h"
#include "support/ManualLoop.h"
#include "tw/TimelineLite.h"
#include "tw/TweenLite.h"

namespace {

// A sprite that mirrors its x (plus 10), its scale and its visibility onto a partner.
class Mirrored : public fl::Sprite {
 public:
  std::shared_ptr<fl::Sprite> partner = std::make_shared<fl::Sprite>();
  // Reached only through virtual dispatch. A write by name that stored x directly, or called the
  // base setter by its class, would leave the partner where it was.
  void setX(double v) override {
    fl::Sprite::setX(v);
    partner->setX(v + 10);
  }
  void setScaleX(double v) override {
    fl::Sprite::setScaleX(v);
    partner->setScaleX(v);
  }
  void setVisible(bool v) override {
    fl::Sprite::setVisible(v);
    partner->setVisible(v);
  }
};

class TweenByNameTest : public ManualLoopTest {
 protected:
  static constexpr double kFrame = 1000.0 / 30;
};

TEST_F(TweenByNameTest, WritesByNameAndTweensReachTheOverride) {
  auto m = std::make_shared<Mirrored>();
  m->setProperty("x", rt::Value(5));
  m->setProperty("visible", rt::Value(false));
  // 5 plus the offset of 10; the partner moves only if setProperty went through the override.
  EXPECT_EQ(m->partner->x(), 15);
  EXPECT_FALSE(m->partner->visible());
  tw::TweenLite::to(m, 0.1, tw::Vars{{"x", 50}, {"scaleX", 0.5}});
  // 0.1 s takes three frames; the fourth is slack.
  for (int i = 0; i < 4; ++i) advance(kFrame);
  EXPECT_EQ(m->partner->x(), 60);
  EXPECT_EQ(m->partner->scaleX(), 0.5);
  // Through the base class, too.
  fl::DisplayObject& base = *m;
  base.setX(1);
  EXPECT_EQ(m->partner->x(), 11);
}

TEST_F(TweenByNameTest, AGpuObjectMovesByPropertyName) {
  auto s = std::make_shared<gpu::Sprite>();
  bool done = false;
  tw::TweenLite::to(s, 0.2, tw::Vars{{"y", -10}, {"scaleX", 2}}.setOnComplete([&] { done = true; }));
  // One frame of a 0.2 s tween, so y must lie strictly between start and target.
  advance(kFrame);
  EXPECT_GT(s->y(), -10);
  EXPECT_LT(s->y(), 0);
  // Seven frames in all, 233 ms, which is past the 200 ms length.
  for (int i = 0; i < 6; ++i) advance(kFrame);
  EXPECT_TRUE(done);
  EXPECT_EQ(s->y(), -10);
  EXPECT_EQ(s->scaleX(), 2);
}

TEST_F(TweenByNameTest, ATweenOfNoLengthEndsInsideTheCallAndTakesOverRunningTweens) {
  auto s = std::make_shared<gpu::Sprite>();
  tw::TweenLite::to(s, 1, tw::Vars{{"y", 100}});
  advance(kFrame);
  std::vector<double> seen;
  auto t = tw::TweenLite::to(s, 0, tw::Vars{{"y", -10}}.setOnComplete([&] { seen.push_back(s->y()); }));
  // The callback has run before to() returned and already saw the final y.
  EXPECT_EQ(seen, std::vector<double>{-10});
  EXPECT_FALSE(t->active());
  // 40 frames are 1.33 s, past the end of the first tween, which would have left y at 100 had it
  // kept the property.
  for (int i = 0; i < 40; ++i) advance(kFrame);
  EXPECT_EQ(s->y(), -10) << "the running tween lost its property";
  EXPECT_EQ(seen.size(), 1u);
}

// Unlike a tween of zero length, the callback never runs inside the call that sets it up.
TEST_F(TweenByNameTest, ADelayedCallOfNoLengthStillWaitsForAFrame) {
  int calls = 0;
  tw::TweenLite::delayedCall(0, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  advance(kFrame);
  EXPECT_EQ(calls, 1);
}

TEST(GpuFlattenTest, TheFlattenedMarkIsKeptUntilUnflatten) {
  gpu::Sprite s;
  EXPECT_FALSE(s.isFlattened());
  s.flatten();
  // Flattening twice is undone by one unflatten: it is a mark, not a count.
  s.flatten();
  EXPECT_TRUE(s.isFlattened());
  s.unflatten();
  EXPECT_FALSE(s.isFlattened());
}

}  // namespace

namespace {

TEST(CircEaseTest, InOutIsSymmetricAndSlowAtBothEnds) {
  EXPECT_NEAR(tw::Circ::easeInOut(0), 0, 1e-12);
  EXPECT_NEAR(tw::Circ::easeInOut(0.5), 0.5, 1e-12);
  EXPECT_NEAR(tw::Circ::easeInOut(1), 1, 1e-12);
  // Symmetry means f(t) + f(1 - t) = 1, checked here at a quarter and three quarters.
  EXPECT_NEAR(tw::Circ::easeInOut(0.25) + tw::Circ::easeInOut(0.75), 1, 1e-12);
  // Below the straight line near the start; by the symmetry it is just as slow near the end.
  EXPECT_LT(tw::Circ::easeInOut(0.1), 0.1);
}

class TimelineTest : public ManualLoopTest {
 protected:
  static constexpr double kFrame = 1000.0 / 30;
};

TEST_F(TimelineTest, ChildrenRunInSequenceEachFromWhereTheLastLeftAndCompleteOnceAtTheEnd) {
  auto s = std::make_shared<gpu::Sprite>();
  s->setX(0);
  int completes = 0;
  double completedAt = -1;
  const double start = rt::Loop::main().now();
  auto t = tw::TimelineLite::create([&] {
    ++completes;
    completedAt = rt::Loop::main().now() - start;
  });
  // to() appends, so this child fills 0 to 100 ms and the next one 100 to 300 ms. No play() is
  // needed.
  t->to(s, 0.1, tw::Vars{{"x", 100}}.setEase(&tw::Linear::easeNone));
  t->to(s, 0.2, tw::Vars{{"x", 300}}.setEase(&tw::Circ::easeInOut));
  EXPECT_DOUBLE_EQ(t->duration(), 0.3);
  std::vector<double> xs;
  for (int i = 0; i < 12; ++i) {
    advance(kFrame);
    xs.push_back(s->x());
  }
  // The second frame is at 66.7 ms, two thirds of the linear first child.
  EXPECT_NEAR(xs[1], 66.67, 0.01);
  EXPECT_EQ(xs[2], 100) << "the first child ends on the frame that reaches it";
  // Never falling shows that the second child starts from 100; a start value read at creation
  // would throw x back to 0.
  for (size_t i = 3; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
  EXPECT_EQ(xs.back(), 300);
  EXPECT_EQ(completes, 1);
  // The small tolerance absorbs the rounding of summed frame times.
  EXPECT_GE(completedAt, 300 - 1e-6);
  EXPECT_LT(completedAt, 300 + kFrame);
}

TEST_F(TimelineTest, AKilledTimelineStopsAndAnEmptyOneCompletesOnTheNextFrame) {
  auto s = std::make_shared<gpu::Sprite>();
  int completes = 0;
  auto t = tw::TimelineLite::create([&] { ++completes; });
  t->to(s, 0.3, tw::Vars{{"y", 100}});
  advance(kFrame);
  double y = s->y();
  t->kill();
  for (int i = 0; i < 20; ++i) advance(kFrame);
  EXPECT_EQ(s->y(), y);
  // The count must still be 0 here, because the empty timeline below uses the same counter and has
  // to bring it to exactly 1.
  EXPECT_EQ(completes, 0);
  auto empty = tw::TimelineLite::create([&] { ++completes; });
  EXPECT_EQ(completes, 0);
  advance(kFrame);
  EXPECT_EQ(completes, 1);
}

}  // namespace
