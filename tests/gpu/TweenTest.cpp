/*
 * Drives tweens by hand with fixed time steps and checks the sprite's properties, the callbacks
 * and the juggler's membership after each one. A juggler passes its time on to the tweens added to
 * it and drops a tween once it completes; one test advances the tween directly instead. Start
 * values are read when the tween first runs, not when it is made, so the order of setting and
 * advancing matters.
 */
#include "gpu/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    // With x starting at 200, 0.5 s of 2 s gives 200 + 100 x 0.25 = 225. The third step brings the
    // total to 2.5 s, and the values stop at their targets.
    juggler.advanceTime(s.seconds);
    EXPECT_DOUBLE_EQ(sprite->x(), s.x);
    EXPECT_DOUBLE_EQ(sprite->alpha(), s.alpha);
    EXPECT_EQ(completions, s.completions);
    EXPECT_EQ(juggler.contains(tween.get()), s.inJuggler);
  }
}

TEST_F(GpuTweenTest, EaseInIsTCubedAndScaleToMoveToFadeToNameTheirProperties) {
  auto sprite = std::make_shared<gpu::Sprite>();
  auto tween = std::make_shared<gpu::Tween>(sprite, 1, gpu::Transitions::EASE_IN);
  tween->moveTo(100, 200);
  tween->scaleTo(3);
  tween->fadeTo(0);
  // At half time the eased progress is 0.5 cubed, 0.125, so the scale goes from 1 to 1 + 2 x 0.125
  // = 1.25.
  tween->advanceTime(0.5);
  EXPECT_DOUBLE_EQ(sprite->x(), 12.5);
  EXPECT_DOUBLE_EQ(sprite->y(), 25);
  EXPECT_DOUBLE_EQ(sprite->scaleX(), 1.25);
  EXPECT_DOUBLE_EQ(sprite->scaleY(), 1.25);
  EXPECT_DOUBLE_EQ(sprite->alpha(), 0.875);
}

TEST_F(GpuTweenTest, StartUpdateRepeatAndCompleteCallbacksAndAReversedRepeatGoesThereAndBack) {
  auto sprite = std::make_shared<gpu::Sprite>();
  auto tween = std::make_shared<gpu::Tween>(sprite, 0.5);
  tween->animate("x", 100);
  tween->setDelay(0.25);
  tween->reverse = true;
  tween->repeatCount = 2;
  std::string log;
  tween->onStart = [&] { log += "s"; };
  tween->onUpdate = [&] { log += "u"; };
  tween->onRepeat = [&] { log += "r"; };
  tween->onComplete = [&] { log += "c"; };
  gpu::Juggler juggler;
  juggler.add(tween);
  struct Step {
    double seconds, x;
    const char* log;
  } steps[] = {
      {0.2, 0, ""},            // in the delay
      {0.05, 0, "su"},         // the delay's end: the start values are read
      {0.25, 50, "suu"},       // half-way out
      {0.25, 100, "suuur"},    // the turn
      {0.25, 50, "suuuru"},    // half-way back
      {0.25, 0, "suuuruuc"},   // home
      {0.25, 0, "suuuruuc"},
  };
  // The log accumulates over the steps. Two runs give one "r", at the turn; the end of the last
  // run gives "c" instead.
  for (const auto& s : steps) {
    juggler.advanceTime(s.seconds);
    EXPECT_NEAR(sprite->x(), s.x, 1e-9);
    EXPECT_EQ(log, s.log);
  }
  EXPECT_EQ(juggler.numObjects(), 0u);
}

TEST_F(GpuTweenTest, TheNextTweenJoinsTheJugglerWhenItsPredecessorCompletes) {
  auto sprite = std::make_shared<gpu::Sprite>();
  auto first = std::make_shared<gpu::Tween>(sprite, 0.5);
  first->animate("x", 10);
  auto second = std::make_shared<gpu::Tween>(sprite, 0.5);
  second->animate("x", 30);
  first->nextTween = second;
  gpu::Juggler juggler;
  juggler.add(first);
  juggler.advanceTime(0.5);
  EXPECT_TRUE(juggler.contains(second.get()));
  EXPECT_FALSE(juggler.contains(first.get()));
  EXPECT_DOUBLE_EQ(sprite->x(), 10);  // the follower waits for the next advance
  // Half of the way from 10 to 30. Had the follower read its start when it was made, at x = 0,
  // this would be 15.
  juggler.advanceTime(0.25);
  EXPECT_DOUBLE_EQ(sprite->x(), 20);
  juggler.advanceTime(0.25);
  EXPECT_EQ(juggler.numObjects(), 0u);
}

}  // namespace
