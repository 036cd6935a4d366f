// Delayed tweens, tweens of an open record's own keys, and tweens inserted side by side in a timeline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Sprite.h"
#include "rt/DynamicObject.h"
#include "support/ManualLoop.h"
#include "tw/TimelineLite.h"
#include "tw/TweenLite.h"

namespace {

// Steps tweens and timelines by hand on a manual loop, so each position follows from the elapsed
// frames and can be computed. The tests create tweens, advance frame by frame, and compare
// property values and the order of completion callbacks. Running tweens are registered globally,
// which is what killTweensOf, killAll and activeCount work on; a tween left running would
// therefore show up in those counts.
class DelayTest : public ManualLoopTest {
 protected:
  // In milliseconds, as advance takes it, while tween lengths and delays are in seconds.
  static constexpr double kFrame = 1000.0 / 30;
};

TEST_F(DelayTest, NothingMovesBeforeTheDelayAndStartValuesAreReadWhenItHasPassed) {
  struct Case {
    double delay, seconds;
    std::vector<double> xs;  // x after each frame; the sprite is moved to 30 after the first frame
  };
  const std::vector<Case> cases = {
      // 0.05 s delay: frame 1 (33 ms) waits; frame 2 (67 ms) is 1/6 into 0.1 s, from 30.
      {0.05, 0.1, {0, 40, 60, 80, 90}},
      // A tween of no length after a delay ends on the frame that reaches the delay, not in the call.
      {0.05, 0, {0, 90, 90}},
      // No delay: the start (0) was read at creation.
      {0, 0.1, {30, 60, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + " seconds " + std::to_string(c.seconds));
    auto s = std::make_shared<fl::Sprite>();
    int updates = 0, completes = 0;
    tw::TweenLite::to(s, c.seconds,
                      tw::Vars{{"x", 90}}
                          .setEase(&tw::Linear::easeNone)
                          .setDelay(c.delay)
                          .setOnUpdate([&] { ++updates; })
                          .setOnComplete([&] { ++completes; }));
    // Holds for the case of zero length too: with a delay it cannot end inside the call.
    EXPECT_EQ(completes, 0);
    std::vector<double> xs;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      advance(kFrame);
      xs.push_back(s->x());
      // Moves the sprite only while the tween is still waiting. Without a delay the first frame
      // has already updated x to 30, so that case is left alone.
      if (i == 0 && updates == 0) s->setX(30);
    }
    ASSERT_EQ(xs.size(), c.xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-6) << "frame " << i + 1;
    EXPECT_EQ(completes, 1);
  }
}

// A key is tweened if the record has it and it holds a number. "label" holds text and "absent"
// does not exist, so the one must keep its value and the other must not be created.
TEST_F(DelayTest, AnOpenRecordsNumericOwnKeysMoveAndOtherKeysAreLeftOut) {
  auto record = std::make_shared<rt::DynamicObject>();
  record->set("num", rt::Value(3));
  record->set("label", rt::Value("x"));
  std::vector<double> seen;
  tw::TweenLite::to(record, 0.1,
                    tw::Vars{{"num", 9}, {"label", 1}, {"absent", 1}}
                        .setEase(&tw::Linear::easeNone)
                        .setOnUpdate([&] { seen.push_back(record->get("num").toNumber()); }));
  for (int i = 0; i < 4; ++i) advance(kFrame);
  // 0.1 s is three frames, giving 5, 7 and 9; the fourth frame must not update again.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen.at(0), 5, 1e-6);
  EXPECT_EQ(record->get("num").toNumber(), 9);
  EXPECT_EQ(record->get("label").toString(), "x");
  EXPECT_FALSE(record->has("absent"));
}

TEST_F(DelayTest, InsertedTweensRunSideBySideEachAfterItsDelayAndTheTimelineCompletesAfterTheLast) {
  std::vector<std::string> log;
  auto timeline = tw::TimelineLite::create([&] { log.push_back("timeline"); });
  std::vector<std::shared_ptr<fl::Sprite>> cards;
  for (int i = 0; i < 3; ++i) {
    cards.push_back(std::make_shared<fl::Sprite>());
    // All are inserted at 0, so the delay alone staggers them: starts at 0, 30 and 60 ms.
    timeline->insert(tw::TweenLite::to(cards.back(), 0.15,
                                       tw::Vars{{"y", 660}}
                                           .setEase(&tw::Linear::easeNone)
                                           .setDelay(i * 0.03)
                                           .setOnComplete([&log, i] { log.push_back(std::to_string(i)); })),
                     0);
  }
  timeline->play();
  // The latest end counts, not the sum: 0.06 s delay plus 0.15 s.
  EXPECT_NEAR(timeline->duration(), 0.21, 1e-9);
  advance(kFrame);
  // 33.3 ms: card 0 is 33.3 ms in, card 1 3.3 ms, card 2 still waits.
  EXPECT_NEAR(cards[0]->y(), 660 * kFrame / 150, 1e-6);
  EXPECT_NEAR(cards[1]->y(), 660 * (kFrame - 30) / 150, 1e-6);
  EXPECT_EQ(cards[2]->y(), 0);
  cards[2]->setY(100);  // read when its delay has passed
  advance(kFrame);
  // At 66.7 ms card 2 is 6.7 ms into its 150 ms, travelling the 560 left from 100 to 660, so it
  // stands near 124.9.
  EXPECT_NEAR(cards[2]->y(), 100 + 560 * (2 * kFrame - 60) / 150, 1e-6);
  for (int i = 0; i < 4; ++i) advance(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "1"}));  // 200 ms: card 2 ends at 210 ms
  advance(kFrame);
  // Frame 7 is at 233 ms. The last child's callback comes before the timeline's within the same
  // frame.
  EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2", "timeline"}));
  for (auto& c : cards) EXPECT_EQ(c->y(), 660);
  for (int i = 0; i < 5; ++i) advance(kFrame);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
}

TEST_F(DelayTest, ATimelineWithoutChildrenCompletesOnTheNextFrameNeverInsidePlay) {
  int completes = 0;
  auto timeline = tw::TimelineLite::create([&] { ++completes; });
  // A tween that ended already is left out.
  auto s = std::make_shared<fl::Sprite>();
  // Zero length without a delay ends inside to(), so the timeline stays empty.
  timeline->insert(tw::TweenLite::to(s, 0, tw::Vars{{"x", 5}}), 0);
  timeline->play();
  EXPECT_EQ(completes, 0);
  advance(kFrame);
  EXPECT_EQ(completes, 1);
  // Playing a completed timeline again must not call onComplete a second time.
  timeline->play();
  advance(kFrame);
  EXPECT_EQ(completes, 1);
}

TEST_F(DelayTest, KillingATimelineStopsItsInsertedTweensAndKillTweensOfReachesThem) {
  auto a = std::make_shared<fl::Sprite>(), b = std::make_shared<fl::Sprite>();
  int completes = 0;
  auto timeline = tw::TimelineLite::create([&] { ++completes; });
  auto ta = tw::TweenLite::to(a, 0.3, tw::Vars{{"x", 100}}.setOnComplete([&] { ++completes; }));
  auto tb = tw::TweenLite::to(b, 0.3, tw::Vars{{"x", 100}}.setDelay(0.1));
  timeline->insert(ta, 0).insert(tb, 0);
  // The children run without a call to play().
  advance(kFrame);
  // b is still inside its 0.1 s delay here, which is why its x stays 0 to the end.
  tw::TweenLite::killTweensOf(b.get());
  EXPECT_FALSE(tb->active());
  double x = a->x();
  EXPECT_GT(x, 0);
  timeline->kill();
  EXPECT_FALSE(ta->active());
  for (int i = 0; i < 20; ++i) advance(kFrame);
  EXPECT_EQ(a->x(), x);
  EXPECT_EQ(b->x(), 0);
  // Counts both a's onComplete and the timeline's; a kill triggers neither.
  EXPECT_EQ(completes, 0);
}

}  // namespace

namespace {

class KillAllTest : public ManualLoopTest {};

TEST_F(KillAllTest, EveryTweenDelayedCallAndTimelineStopsWhereItIsWithoutCompleting) {
  auto a = std::make_shared<fl::Sprite>(), b = std::make_shared<fl::Sprite>();
  int completes = 0;
  tw::TweenLite::to(a, 0.2, tw::Vars{{"x", 100}}.setEase(&tw::Linear::easeNone).setOnComplete([&] { ++completes; }));
  tw::TweenLite::delayedCall(0.1, [&] { ++completes; });
  auto timeline = tw::TimelineLite::create([&] { ++completes; });
  timeline->insert(tw::TweenLite::to(b, 0.2, tw::Vars{{"y", 100}}.setEase(&tw::Linear::easeNone)), 0);
  // A quarter of the 0.2 s tweens and half of the delayed call's wait, so everything is still
  // under way when killAll comes.
  advance(50);
  double ax = a->x(), by = b->y();
  EXPECT_GT(ax, 0);
  EXPECT_GT(by, 0);
  tw::TweenLite::killAll();
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
  // 500 ms more is well past each of the original end times.
  for (int i = 0; i < 10; ++i) advance(50);
  EXPECT_EQ(a->x(), ax);
  EXPECT_EQ(b->y(), by);
  EXPECT_EQ(completes, 0);
  // ended() means the timeline ran to its end; being killed does not count.
  EXPECT_FALSE(timeline->ended());
  // Tweens made afterwards run as usual.
  tw::TweenLite::to(a, 0.1, tw::Vars{{"x", 0}}.setOnComplete([&] { ++completes; }));
  for (int i = 0; i < 4; ++i) advance(50);
  // Exactly 1, from the new tween alone, since the killed ones added nothing.
  EXPECT_EQ(completes, 1);
}

}  // namespace
