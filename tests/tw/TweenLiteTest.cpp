/*
 * Checks tweening by moving sprites and a sound channel on a loop whose time the tests advance by
 * hand. The ease tests are plain arithmetic on curves over 0 to 1. The tween tests give a target,
 * a duration in seconds and a Vars with end values, ease and callbacks, then call advance with
 * milliseconds and compare the target's properties and the callback counts. A tween first moves on
 * the frame after its creation, so results can be counted in frames: 0.1 s is three frames and 0.3
 * s is nine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fl/Sprite.h"
#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/Sound.h"
#include "support/ManualLoop.h"
#include "tw/TweenLite.h"

namespace {

// The sprite and the log are made anew for each test. Callbacks capture them by reference through
// the fixture, which outlives the calls to advance.
class TweenTest : public ManualLoopTest {
 protected:
  // One frame of the loop (30 frames a second).
  static constexpr double kFrame = 1000.0 / 30;
  std::shared_ptr<fl::Sprite> sprite = std::make_shared<fl::Sprite>();
  std::vector<std::string> log;
};

TEST(EaseTest, CurvesMatchTheirFormulas) {
  // A quarter circle: sqrt(1 - (0.5 - 1)^2) = sqrt(0.75) = 0.8660. The default ease is 1 - (1 -
  // 0.5)^2 = 0.75.
  EXPECT_NEAR(tw::Circ::easeOut(0.5), 0.8660, 1e-4);
  EXPECT_NEAR(tw::defaultEase(0.5), 0.75, 1e-12);
  EXPECT_DOUBLE_EQ(tw::Linear::easeNone(0.3), 0.3);
  // A curve that missed 0 or 1 at its ends would make a tween jump at the start or stop short of
  // its end value.
  for (tw::Ease e : {&tw::Linear::easeNone, &tw::Circ::easeOut, &tw::Back::easeOut, tw::defaultEase}) {
    EXPECT_NEAR(e(0), 0, 1e-12);
    EXPECT_NEAR(e(1), 1, 1e-12);
  }
}

TEST(EaseTest, SineAndPowerCurves) {
  EXPECT_NEAR(tw::Sine::easeOut(0.5), 0.7071, 1e-4);
  EXPECT_NEAR(tw::Sine::easeIn(0.5), 0.2929, 1e-4);
  EXPECT_DOUBLE_EQ(tw::Power1::easeIn(0.5), 0.25);
  EXPECT_DOUBLE_EQ(tw::Power0::easeIn(0.3), 0.3);
  for (tw::Ease e : {&tw::Sine::easeOut, &tw::Sine::easeIn, &tw::Power1::easeIn, &tw::Power0::easeIn}) {
    EXPECT_NEAR(e(0), 0, 1e-12);
    EXPECT_NEAR(e(1), 1, 1e-12);
  }
}

TEST(EaseTest, CircularInAndTheBackOutOfOvershootThree) {
  struct Case {
    tw::Ease ease;
    double t, v;
  } cases[] = {{&tw::Circ::easeIn, 0, 0},       {&tw::Circ::easeIn, 0.5, 1 - std::sqrt(0.75)},
               {&tw::Circ::easeIn, 1, 1},       {&tw::Back::easeOutOvershoot3, 0, 0},
               {&tw::Back::easeOutOvershoot3, 1, 1}, {&tw::Back::easeOutOvershoot3, 0.5, 1.25}};
  // For overshoot 3 at t = 0.5, with u = t - 1 = -0.5, the value is 1 + u^2 * (4u + 3) = 1 + 0.25
  // * 1 = 1.25.
  for (const auto& c : cases) EXPECT_NEAR(c.ease(c.t), c.v, 1e-12) << c.t;
  // The overshoot-3 curve peaks at 1.25 half way, above the default curve's 1.1.
  double peak = 0;
  // With 3000 steps, i = 1500 lands exactly on t = 0.5, where the peak is, so the tolerance can be
  // as tight as 1e-9.
  for (int i = 0; i <= 3000; ++i) peak = std::max(peak, tw::Back::easeOutOvershoot3(i / 3000.0));
  EXPECT_NEAR(peak, 1.25, 1e-9);
  EXPECT_LT(tw::Circ::easeIn(0.3), tw::Linear::easeNone(0.3));
}

TEST(EaseTest, BackOvershootsToAboutOnePointOneNearFiftyEightPercent) {
  double peak = 0, at = 0;
  for (int i = 0; i <= 10000; ++i) {
    double t = i / 10000.0, v = tw::Back::easeOut(t);
    // The strict comparison keeps the first t at which the peak is reached.
    if (v > peak) peak = v, at = t;
  }
  EXPECT_NEAR(peak, 1.1000, 1e-4);
  EXPECT_NEAR(at, 0.58, 0.005);
}

TEST(EaseTest, CircInAndBackWithItsOwnOvershoot) {
  EXPECT_NEAR(tw::Circ::easeIn(0.5), 1 - 0.8660254, 1e-6);
  struct Case {
    double overshoot, peak, at;
  } cases[] = {{3, 1.25, 0.5}, {1.70158, 1.1, 0.58}, {0, 1, 1}};
  // For overshoot s the peak lies at t = 1 - 2s / (3(s + 1)): 1 - 6/12 = 0.5 for s = 3, and about
  // 0.58 for 1.70158. With s = 0 the curve only rises, so its peak is its end value 1 at t = 1.
  for (const auto& c : cases) {
    double peak = 0, at = 0;
    for (int i = 0; i <= 10000; ++i) {
      double t = i / 10000.0, v = tw::Back::easeOutWith(t, c.overshoot);
      if (v > peak) peak = v, at = t;
    }
    EXPECT_NEAR(peak, c.peak, 1e-4) << c.overshoot;
    EXPECT_NEAR(at, c.at, 0.005) << c.overshoot;
  }
  // An ease takes t alone, so the overshoot is fixed inside a lambda without captures. Storing it
  // as tw::Ease first gives both entries of the braced list below the same type, which the loop
  // needs to deduce the list.
  tw::Ease backOut3 = [](double t) { return tw::Back::easeOutWith(t, 3); };
  for (tw::Ease e : {&tw::Circ::easeIn, backOut3}) {
    EXPECT_NEAR(e(0), 0, 1e-12);
    EXPECT_NEAR(e(1), 1, 1e-12);
  }
}

TEST_F(TweenTest, NineFramesFinishAPointThreeSecondTween) {
  sprite->setX(960);
  int updates = 0, completes = 0;
  tw::TweenLite::to(
      sprite, 0.3,
      tw::Vars{{"x", 0}}.setEase(&tw::Linear::easeNone).setOnUpdate([&] { ++updates; }).setOnComplete([&] {
        ++completes;
      }));
  // Eight frames are 266.7 of the 300 ms, so the linear tween has covered 8/9 of the way from 960
  // to 0 and x is about 106.67.
  advance(8 * kFrame);
  EXPECT_EQ(completes, 0);
  EXPECT_NEAR(sprite->x(), 960 - 960 * 8 / 9.0, 1e-6);
  advance(kFrame);
  EXPECT_EQ(completes, 1);
  // One update for each frame, the finishing one included, and none at creation.
  EXPECT_EQ(updates, 9);
  EXPECT_EQ(sprite->x(), 0);
  // Ten more frames show that a finished tween has left the engine: neither callback runs again
  // and the active count is back to zero.
  advance(10 * kFrame);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updates, 9);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
}

TEST_F(TweenTest, StartValuesAreReadAtCreationAndTheDefaultEaseApplies) {
  sprite->setY(100);
  // The tween lasts two frames, so the first one is at t = 0.5, where the default ease gives 0.75:
  // 100 + 100 * 0.75 = 175.
  tw::TweenLite::to(sprite, 2 * kFrame / 1000, tw::Vars{{"y", 200}});
  sprite->setY(0);  // too late: the tween started from 100
  advance(kFrame);
  EXPECT_NEAR(sprite->y(), 175, 1e-6);
  advance(kFrame);
  EXPECT_EQ(sprite->y(), 200);
}

TEST_F(TweenTest, ATweenKilledInItsOwnUpdateNeverCompletes) {
  // Declared before the call because the update callback uses it by reference. It is null while
  // the Vars are built and is set by the time the first frame runs the callback.
  std::shared_ptr<tw::TweenLite> t;
  t = tw::TweenLite::to(sprite, 0.1,
                        tw::Vars{{"x", 100}}
                            .setOnUpdate([&] {
                              log.push_back("update");
                              t->kill();
                            })
                            .setOnComplete([&] { log.push_back("complete"); }));
  advance(1000);
  EXPECT_EQ(log, std::vector<std::string>{"update"});
  EXPECT_FALSE(t->active());
  // A killed tween also lets go of its target, even while the caller still holds the tween.
  EXPECT_EQ(t->target(), nullptr);
}

TEST_F(TweenTest, ATweenMadeInAnothersCompleteRunsFromThen) {
  tw::TweenLite::to(sprite, 0.1, tw::Vars{{"x", 100}}.setEase(&tw::Linear::easeNone).setOnComplete([&] {
    // The first tween ends on the third frame, at 100 ms. The second counts its 100 ms from there,
    // not from the start of the test, and so ends at 200 ms.
    log.push_back("first done at " + std::to_string(rt::getTimer()));
    tw::TweenLite::to(sprite, 0.1, tw::Vars{{"x", 0}}.setEase(&tw::Linear::easeNone).setOnComplete([&] {
      log.push_back("second done at " + std::to_string(rt::getTimer()));
    }));
  }));
  advance(3 * kFrame);
  EXPECT_EQ(sprite->x(), 100);  // the second tween has not moved yet
  advance(kFrame);
  EXPECT_NEAR(sprite->x(), 100 - 100 / 3.0, 1e-6);
  advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"first done at 100", "second done at 200"}));
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetsTweens) {
  auto other = std::make_shared<fl::Sprite>();
  auto a = tw::TweenLite::to(sprite, 0.5, tw::Vars{{"x", 100}});
  auto b = tw::TweenLite::to(sprite, 0.5, tw::Vars{{"alpha", 0}});
  auto c = tw::TweenLite::to(other, 0.5, tw::Vars{{"x", 100}});
  advance(kFrame);
  // One frame has already moved x, so the value is read here rather than assumed. Killing leaves
  // the sprite where it is, neither rewound nor moved on to the end value.
  double x = sprite->x();
  tw::TweenLite::killTweensOf(sprite.get());
  advance(1000);
  EXPECT_EQ(sprite->x(), x);
  EXPECT_FALSE(a->active());
  EXPECT_FALSE(b->active());
  EXPECT_EQ(other->x(), 100);
}

TEST_F(TweenTest, ANewTweenTakesItsPropertiesFromTheTargetsRunningTweens) {
  int completes = 0;
  auto count = [&] { ++completes; };
  // Properties are taken one at a time. On the first frame the second tween takes x and leaves the
  // first with y, while alpha conflicts with neither.
  auto xy = tw::TweenLite::to(sprite, 1, tw::Vars{{"x", 100}, {"y", 100}}.setOnComplete(count));
  auto x = tw::TweenLite::to(sprite, 1, tw::Vars{{"x", 50}}.setOnComplete(count));
  auto alpha = tw::TweenLite::to(sprite, 1, tw::Vars{{"alpha", 0}}.setOnComplete(count));
  advance(kFrame);
  // Made together: the later one takes x from the earlier one on its first step.
  EXPECT_TRUE(xy->active());
  auto back = tw::TweenLite::to(sprite, 0.5, tw::Vars{{"x", -100}}.setEase(&tw::Linear::easeNone));
  EXPECT_TRUE(x->active());  // nothing is taken before the new tween's first step
  advance(kFrame);
  EXPECT_FALSE(x->active());  // left with nothing to move: killed, not completed
  EXPECT_TRUE(xy->active());
  // Of the three counted tweens, the one for x alone was killed when the last tween took x, so two
  // complete. The last tween has no callback and brings x to -100.
  advance(2000);
  EXPECT_EQ(sprite->x(), -100);
  EXPECT_EQ(sprite->y(), 100);
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(completes, 2);  // xy (still moving y) and alpha
}

TEST_F(TweenTest, ATweenHoldsItsTargetUntilItEnds) {
  std::weak_ptr<fl::Sprite> watch = sprite;
  tw::TweenLite::to(sprite, 0.2, tw::Vars{{"x", 10}});
  // The tween now holds the only strong reference. The sprite must survive the six frames of the
  // 0.2 s and be freed once the tween has ended.
  sprite.reset();
  advance(kFrame);
  EXPECT_FALSE(watch.expired());
  advance(1000);
  EXPECT_TRUE(watch.expired());
}

TEST_F(TweenTest, DelayedCallRunsOnceOnTheFrameThatReachesItsTime) {
  int calls = 0;
  auto d = tw::TweenLite::delayedCall(0.5, [&] { ++calls; });
  // 0.5 s is fifteen frames, or 500 ms. One millisecond short of that the fifteenth frame has not
  // run, so the call is still waiting.
  advance(15 * kFrame - 1);
  EXPECT_EQ(calls, 0);
  advance(1);
  EXPECT_EQ(calls, 1);
  advance(1000);
  EXPECT_EQ(calls, 1);

  auto killed = tw::TweenLite::delayedCall(0.1, [&] { ++calls; });
  killed->kill();
  advance(1000);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, AThrowingCallbackIsReportedAndOtherTweensGoOn) {
  // The throwing tween is created first and both end on the same frame, so the second one reaches
  // 7 only if the exception does not cut that frame short.
  tw::TweenLite::to(sprite, 0.1, tw::Vars{{"x", 5}}.setOnComplete([] { throw std::runtime_error("boom"); }));
  auto other = std::make_shared<fl::Sprite>();
  tw::TweenLite::to(other, 0.1, tw::Vars{{"x", 7}});
  advance(1000);
  EXPECT_EQ(other->x(), 7);
  EXPECT_EQ(uncaught.size(), 1u);
}

TEST_F(TweenTest, ALoopResetDropsTheTweensAndNewOnesRunAgain) {
  int completes = 0;
  tw::TweenLite::to(sprite, 0.1, tw::Vars{{"x", 5}}.setOnComplete([&] { ++completes; }));
  // The reset comes before any frame, so the first tween never moves x and never completes. The
  // tween made afterwards must still get frames from the same loop.
  rt::Loop::main().reset(clock);
  tw::TweenLite::to(sprite, 0.1, tw::Vars{{"y", 5}}.setOnComplete([&] { ++completes; }));
  advance(1000);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(sprite->x(), 0);
  EXPECT_EQ(sprite->y(), 5);
}

TEST_F(TweenTest, UnknownPropertiesAreLeftOut) {
  int completes = 0;
  // Two of the three names cannot be tweened. They are dropped one by one, without stopping x or
  // the complete callback.
  tw::TweenLite::to(sprite, 0.1,
                    tw::Vars{{"nope", 5}, {"numChildren", 3}, {"x", 4}}.setOnComplete([&] { ++completes; }));
  advance(1000);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(sprite->x(), 4);
}

}  // namespace

namespace {

class VolumeTweenTest : public ManualLoopTest {};

TEST_F(VolumeTweenTest, TheVolumePluginFadesAPlayingChannelLive) {
  // The channel starts at volume 0 and its silent samples only have to keep it playing for the
  // length of the fade.
  auto channel = rt::Sound::fromSamples(std::vector<int16_t>(rt::Sound::kRate * 2 * 10, 0))->play(0, 0, {0, 0});
  tw::TweenPlugin::activate({&tw::VolumePlugin::plugin()});
  tw::TweenLite::to(channel, 3, tw::Vars{{"volume", 1}}.setEase(&tw::Linear::easeNone));
  // 1500 ms is 45 of the fade's 90 frames, hence 0.5. The tolerance of 0.02 allows for a frame
  // either way, each being worth 1/90, about 0.011.
  advance(1500);
  EXPECT_NEAR(channel->soundTransform().volume, 0.5, 0.02);
  // One frame beyond the 3 s makes sure that the finishing step has run, which sets the end value
  // exactly.
  advance(1500 + 1000.0 / 30);
  EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 1);
}

TEST_F(VolumeTweenTest, VolumeOnAnObjectThatIsNoChannelIsLeftOut) {
  tw::TweenPlugin::activate({&tw::VolumePlugin::plugin()});
  auto sprite = std::make_shared<fl::Sprite>();
  bool done = false;
  // With volume left out the tween has nothing to move, yet it still runs its 0.1 s and completes.
  tw::TweenLite::to(sprite, 0.1, tw::Vars{{"volume", 1}}.setOnComplete([&] { done = true; }));
  advance(200);
  EXPECT_TRUE(done);
}

}  // namespace
