// Tweens and writes by name reach overridden setters of display-list objects, move GPU objects by
// property name, and a tween of no length ends inside its call.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fl/Sprite.h"
#include "gpu/DisplayObject.h"
#include "support/ManualLoop.h"
#include "tw/TweenLite.h"

namespace {

// A sprite that mirrors its x (plus 10), its scale and its visibility onto a partner.
class Mirrored : public fl::Sprite {
 public:
  std::shared_ptr<fl::Sprite> partner = std::make_shared<fl::Sprite>();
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
  EXPECT_EQ(m->partner->x(), 15);
  EXPECT_FALSE(m->partner->visible());
  tw::TweenLite::to(m, 0.1, tw::Vars{{"x", 50}, {"scaleX", 0.5}});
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
  advance(kFrame);
  EXPECT_GT(s->y(), -10);
  EXPECT_LT(s->y(), 0);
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
  EXPECT_EQ(seen, std::vector<double>{-10});
  EXPECT_FALSE(t->active());
  for (int i = 0; i < 40; ++i) advance(kFrame);
  EXPECT_EQ(s->y(), -10) << "the running tween lost its property";
  EXPECT_EQ(seen.size(), 1u);
}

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
  s.flatten();
  EXPECT_TRUE(s.isFlattened());
  s.unflatten();
  EXPECT_FALSE(s.isFlattened());
}

}  // namespace
