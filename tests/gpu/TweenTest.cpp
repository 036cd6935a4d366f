#include "gpu/Tween.h"

#include <gtest/gtest.h>

#include <memory>

#include "gpu/DisplayObject.h"
#include "gpu/Juggler.h"
#include "support/ManualLoop.h"

namespace {

using GpuTweenTest = ManualLoopTest;

TEST_F(GpuTweenTest, MovesFromTheValuesAtTheFirstAdvanceLinearlyThenCompletesOnceAndLeavesTheJuggler) {
  auto sprite = std::make_shared<gpu::Sprite>();
  sprite->setX(100);
  auto tween = std::make_shared<gpu::Tween>(sprite, 2, gpu::Transitions::LINEAR);
  tween->animate("x", 300);
  tween->animate("alpha", 0);
  int completions = 0;
  tween->onComplete = [&] { ++completions; };
  gpu::Juggler juggler;
  juggler.add(tween);
  sprite->setX(200);  // taken as the start: nothing has advanced yet
  struct Step {
    double seconds, x, alpha;
    int completions;
    bool inJuggler;
  } steps[] = {
      {0.5, 225, 0.75, 0, true}, {1, 275, 0.25, 0, true}, {1, 300, 0, 1, false}, {1, 300, 0, 1, false}};
  for (const auto& s : steps) {
    juggler.advanceTime(s.seconds);
    EXPECT_DOUBLE_EQ(sprite->x(), s.x);
    EXPECT_DOUBLE_EQ(sprite->alpha(), s.alpha);
    EXPECT_EQ(completions, s.completions);
    EXPECT_EQ(juggler.contains(tween.get()), s.inJuggler);
  }
}

}  // namespace
