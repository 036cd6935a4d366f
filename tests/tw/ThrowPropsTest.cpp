#include <gtest/gtest.h>

#include <memory>

#include "fl/Sprite.h"
#include "support/ManualLoop.h"
#include "tw/ThrowPropsPlugin.h"

namespace {

constexpr double kFrame = 1000.0 / 30;

class ThrowPropsTest : public ManualLoopTest {
 protected:
  std::shared_ptr<fl::Sprite> sprite = std::make_shared<fl::Sprite>();
  int updates = 0, completes = 0;

  std::shared_ptr<tw::TweenLite> throwY(double v, double min, double max, double r) {
    tw::ThrowVars vars;
    vars.throwProps = {{"y", tw::ThrowProp{v, min, max, r}}};
    vars.vars.setEase(&tw::Strong::easeOut).setOnUpdate([this] { ++updates; }).setOnComplete([this] {
      ++completes;
    });
    return tw::ThrowPropsPlugin::to(sprite, std::move(vars), 0.8, 0.3, 0.3);
  }
};

TEST(StrongEaseTest, FifthPowerEaseOut) {
  EXPECT_NEAR(tw::Strong::easeOut(0.5), 1 - 1 / 32.0, 1e-12);
  EXPECT_NEAR(tw::Strong::easeOut(0), 0, 1e-12);
  EXPECT_NEAR(tw::Strong::easeOut(1), 1, 1e-12);
}

TEST_F(ThrowPropsTest, EndsInRangeWithinItsDurationBounds) {
  struct Case {
    double start, v, min, max, r, end, seconds;
  };
  // Past the bottom edge thrown further: clamped to 0. Inside, a small throw: T = 0.5 s, travel v*T/2.
  // Without resistance: the shortest duration and no travel. A long throw: the longest duration.
  const Case cases[] = {
      {40, 30, -500, 0, 10, 0, 0.8},
      {-100, 20, -500, 0, 40, -95, 0.5},
      {-600, 12, -500, 0, 0, -500, 0.3},
      {-100, -55, -500, 0, 18, -100 - 55.0 * 55 / 18 / 2, 0.8},
  };
  for (const auto& c : cases) {
    sprite->setY(c.start);
    updates = completes = 0;
    auto t = throwY(c.v, c.min, c.max, c.r);
    EXPECT_NEAR(t->duration(), c.seconds, 1e-9) << c.start;
    int frames = 0;
    while (completes == 0 && frames < 100) advance(kFrame), ++frames;
    EXPECT_NEAR(sprite->y(), c.end, 1e-9) << c.start;
    EXPECT_EQ(completes, 1);
    // A frame lands every 1/30 s of the tween's life; its first may come at once.
    EXPECT_GE(updates, frames);
    EXPECT_LE(updates, frames + 1);
    int seen = updates;
    advance(5 * kFrame);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, seen);
  }
}

TEST_F(ThrowPropsTest, KilledThrowCallsNothingMore) {
  sprite->setY(40);
  auto t = throwY(30, -500, 0, 10);
  advance(kFrame);
  EXPECT_EQ(updates, 1);
  double at = sprite->y();
  t->kill();
  advance(30 * kFrame);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(sprite->y(), at);
}

}  // namespace
