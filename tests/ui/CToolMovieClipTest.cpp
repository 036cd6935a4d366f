// Playing a display-list clip to a frame or to its end: one frame event at a time, on a clip of ten
// empty frames. Both helpers of the name: the frame watchers and the runs of play.
#include "ui/CToolMovieClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fl/Frames.h"
#include "fl/MovieClip.h"
#include "rt/Event.h"
#include "support/ManualLoop.h"
#include "ui/UtilsCToolMovieClip.h"

namespace {

// Each test starts with a ten-frame clip. It is released before the base fixture is torn down, and
// the runs attached to it go with it.
class CToolMovieClipTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    clip = std::make_shared<fl::MovieClip>();
    clip->setTotalFrames(10);
  }
  void TearDown() override {
    clip.reset();
    ManualLoopTest::TearDown();
  }
  // Sends one frame event straight to the display list and leaves the clock where it is. Runs
  // timed by a rate need frameAt instead.
  static void frame() { fl::frames::broadcast(); }
  // One frame event at ms of the runtime's clock (getTimer).
  void frameAt(double ms) {
    clock->set(ms);
    frame();
  }
  // Replaces the clip instead of rewinding it, so that listeners left on the old one cannot act in
  // the next case.
  void fresh(int frames = 10) {
    clip = std::make_shared<fl::MovieClip>();
    clip->setTotalFrames(frames);
  }

  std::shared_ptr<fl::MovieClip> clip;
};

TEST_F(CToolMovieClipTest, CallsBackOnceOnTheExactFrame) {
  struct Case {
    const char* name;
    int start;
    bool playing;
    // In the first row the clip goes from 2 to 5 in three events and then stays there for the
    // other three. Without stopping, the same six events take it on to 8, still with a single
    // call.
    uint32_t frame;  // 0: to the end
    bool triggerStop;
    int events;
    int calls, shown;
    bool playingAfter, listening;
  } cases[] = {
      {"stops on the frame", 2, true, 5, true, 6, 1, 5, false, false},
      {"without stopping plays on", 2, true, 5, false, 6, 1, 8, true, false},
      {"to the end of a playing clip", 7, true, 0, true, 6, 1, 10, false, false},
      {"to the end of a clip stopped on its last frame", 10, false, 0, true, 1, 1, 10, false, false},
      {"a clip stopped elsewhere never calls back", 4, false, 0, true, 20, 0, 4, false, true},
      {"a frame the clip never shows", 2, true, 11, true, 30, 0, 2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.playing)
      clip->gotoAndPlay(c.start);
    else
      clip->gotoAndStop(c.start);
    int calls = 0;
    if (c.frame)
      CToolMovieClip::o()->playToFrame(clip, c.frame, c.triggerStop, [&calls] { ++calls; });
    else
      CToolMovieClip::o()->playToEnd(clip, [&calls] { ++calls; });
    // The events outnumber those needed to reach the target, so a second call or a clip that
    // failed to stop would show.
    for (int i = 0; i < c.events; ++i) frame();
    EXPECT_EQ(calls, c.calls);
    // The row for frame 11 is about the waiting: the clip keeps looping through its ten frames and
    // the run stays attached without a call.
    if (c.frame != 11) {
      EXPECT_EQ(clip->currentFrame(), c.shown);
    }
    EXPECT_EQ(clip->isPlaying(), c.playingAfter);
    // A run takes its listener off when it calls back. One whose frame never comes keeps
    // listening.
    EXPECT_EQ(clip->hasEventListener(rt::Event::ENTER_FRAME), c.listening);
    clip = std::make_shared<fl::MovieClip>();
    clip->setTotalFrames(10);
  }
}

TEST_F(CToolMovieClipTest, ACallbackMayStartTheNextRunOnTheSameClip) {
  std::vector<int> stops;
  clip->gotoAndPlay(1);
  CToolMovieClip::o()->playToFrame(clip, 3, true, [this, &stops] {
    stops.push_back(clip->currentFrame());
    // The first run stopped the clip on 3, so it has to be set playing again, since waiting for
    // the end of a stopped clip would never finish.
    clip->gotoAndPlay(3);
    CToolMovieClip::o()->playToEnd(clip, [this, &stops] { stops.push_back(clip->currentFrame()); });
  });
  // Two events reach frame 3 and seven more reach frame 10, so twelve leave some to spare. The
  // finished first run must not take the listener of the second one with it.
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(stops, (std::vector<int>{3, 10}));
  EXPECT_FALSE(clip->isPlaying());
  EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
}

TEST_F(CToolMovieClipTest, RunsOnOneClipAreIndependent) {
  std::vector<int> calls;
  clip->gotoAndPlay(1);
  // Neither run stops the clip, otherwise the one for frame 3 would keep the other from reaching
  // 6. The later frame is registered first, so the expected order comes from the frames and not
  // from the order of registration.
  CToolMovieClip::o()->playToFrame(clip, 6, false, [&calls] { calls.push_back(6); });
  CToolMovieClip::o()->playToFrame(clip, 3, false, [&calls] { calls.push_back(3); });
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_EQ(calls, (std::vector<int>{3, 6}));
}

TEST_F(CToolMovieClipTest, ASteppingRunGoesToItsPositionRoundedHalfUp) {
  struct Case {
    const char* name;
    uint32_t frame;  // 0: to the end
    double step;
    bool triggerStop;
    // From frame 1 with step 1.5 the positions are 2.5, 4, 5.5 and 7, shown as 3, 4, 6 and 7. With
    // target 6 the third event already shows 6, but the position 5.5 is still below it, so the run
    // takes one more step and ends on 7. With step 2 to the end, the fifth position would be 11
    // and is held at 10.
    std::vector<int> shown;  // after each event; the run ends on the last
    bool playingAfter;
  } cases[] = {
      {"step 1.5", 7, 1.5, true, {3, 4, 6, 7}, false},
      {"the position decides, not the frame shown", 6, 1.5, true, {3, 4, 6, 7}, false},
      {"half speed", 3, 0.5, true, {2, 2, 3, 3}, false},
      {"to the end, the last step clamped", 0, 2, true, {3, 5, 7, 9, 10}, false},
      {"without stopping", 4, 1, false, {2, 3, 4}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // The clip is stopped and the run moves it by itself. In the last row, which does not stop at
    // its target, the clip is left playing.
    clip->gotoAndStop(1);
    int calls = 0;
    std::vector<int> shown;
    auto cb = [&] { ++calls; };
    if (c.frame)
      CToolMovieClip::o()->playToFrameByFrameStep(clip, c.frame, c.step, c.triggerStop, cb);
    else
      CToolMovieClip::o()->playToEndByFrameStep(clip, c.step, cb);
    // The limit of 20 events makes a run that never calls back fail the test instead of hanging
    // it.
    while (calls == 0 && shown.size() < 20) {
      frame();
      shown.push_back(clip->currentFrame());
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clip->isPlaying(), c.playingAfter);
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
  }
}

TEST_F(CToolMovieClipTest, AOnceWatcherCallsBackAtTheFrameOrPastItWithoutTouchingTheClip) {
  struct Case {
    const char* name;
    int start;
    bool playing;
    uint32_t frame;
    // The watcher calls back once the current frame is at or past its own. From 1 to 5 takes four
    // events. With the clip already on 6, frame 3 counts as passed and the next event is enough.
    int events;  // until the call; 0: never
  } cases[] = {
      {"reached while playing", 1, true, 5, 4},
      {"a frame below the current one: the next event", 6, true, 3, 1},
      {"the frame shown, stopped", 4, false, 4, 1},
      {"stopped before it: never", 2, false, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    if (c.playing)
      clip->gotoAndPlay(c.start);
    else
      clip->gotoAndStop(c.start);
    int calls = 0, events = 0;
    CToolMovieClip::o()->addOnceEventAtFrame(clip, c.frame, [&] { ++calls; });
    while (calls == 0 && events < 20) {
      frame();
      ++events;
    }
    EXPECT_EQ(calls ? events : 0, c.events);
    // The watcher only looks: a playing clip must still be playing after the call, and a stopped
    // one still stopped.
    EXPECT_EQ(clip->isPlaying(), c.playing);
    EXPECT_EQ(clip->hasEventListener(rt::Event::ENTER_FRAME), calls == 0);
    frame();
    EXPECT_LE(calls, 1);
  }
}

TEST_F(CToolMovieClipTest, PlayRunsFromFrameOneToTheLastAtTheRuntimeRate) {
  // Zero and negative rates both mean one frame for each frame event, with the clip itself
  // playing.
  for (int setFrame : {0, -3}) {
    SCOPED_TRACE(setFrame);
    fresh();
    clip->gotoAndStop(5);
    int calls = 0, events = 0;
    utils::CToolMovieClip::play(
        clip, [&] { ++calls; }, setFrame);
    // play goes back to frame 1 although the clip stood on 5. That leaves nine events to reach
    // frame 10.
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_TRUE(clip->isPlaying());
    while (calls == 0 && events < 20) {
      frame();
      ++events;
    }
    EXPECT_EQ(events, 9);
    EXPECT_EQ(clip->currentFrame(), 10);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
  }
}

TEST_F(CToolMovieClipTest, PlayAtARateStepsOnceMoreThanItsIntervalHasPassed) {
  // 10 frames per second: a step once more than 100 ms have passed since the last one, timed from it.
  struct Step {
    double at;
    // A step needs strictly more than 100 ms: none at 100, one at 101. The next is timed from 101,
    // so 201 is too early and 202 is not. The long gap up to 500 still gives one step, not three.
    int shown;
  } steps[] = {{50, 1}, {100, 1}, {101, 2}, {201, 2}, {202, 3}, {500, 4}, {550, 4}, {601, 5}};
  // The clock is set before play because the first interval is counted from the moment play is
  // called.
  clock->set(0);
  fresh();
  int calls = 0;
  utils::CToolMovieClip::play(
      clip, [&] { ++calls; }, 10);
  EXPECT_EQ(clip->currentFrame(), 1);
  // With a rate the run moves a stopped clip itself. A playing clip would also advance on each
  // frame event.
  EXPECT_FALSE(clip->isPlaying());
  for (const auto& s : steps) {
    frameAt(s.at);
    EXPECT_EQ(clip->currentFrame(), s.shown) << s.at;
  }
  // Events 101 ms apart are each worth a step, so the clip moves on with every one until the run
  // ends.
  for (int i = 1; calls == 0 && i < 20; ++i) frameAt(601 + 101 * i);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clip->currentFrame(), 10);
  EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));

  // A one-frame clip calls back after the first interval and stays on its frame.
  calls = 0;
  clock->set(2000);
  fresh(1);
  utils::CToolMovieClip::play(
      clip, [&] { ++calls; }, 10);
  frameAt(2100);
  EXPECT_EQ(calls, 0);
  frameAt(2101);
  frameAt(2300);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(CToolMovieClipTest, ASecondPlayEndsTheFirstRunWhateverTheModes) {
  // Frame events 200 ms apart: a rate of 10 steps once an event, so either mode ends on the ninth event.
  // A first run left attached would step (or stop) the clip as well and end early.
  for (int first : {0, 10}) {
    for (int second : {0, 10}) {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      clock->set(0);
      fresh();
      std::vector<int> calls;
      utils::CToolMovieClip::play(
          clip, [&] { calls.push_back(1); }, first);
      // One event lets the first run move the clip before the second play starts it again from
      // frame 1.
      frameAt(200);
      utils::CToolMovieClip::play(
          clip, [&] { calls.push_back(2); }, second);
      int events = 0;
      while (calls.empty() && events < 20) frameAt(200 + 200 * ++events);
      EXPECT_EQ(events, 9);
      // Carries on from 2000 ms, where the ninth event fell. These events would bring out a late
      // call from the first run or a repeated one from the second.
      for (int i = 0; i < 12; ++i) frameAt(2200 + 200 * i);
      EXPECT_EQ(calls, std::vector<int>{2});
      EXPECT_EQ(clip->currentFrame(), 10);
      EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
    }
  }
}

TEST_F(CToolMovieClipTest, APlayRunGoesWithItsClipAndACallbackMayPlayAgain) {
  // The callback holds a copy of the token, so its use count tells whether the callback is still
  // alive. Falling to 1 after the reset also shows that the run does not keep its own clip alive.
  auto token = std::make_shared<int>(0);
  utils::CToolMovieClip::play(clip, [token] {});
  EXPECT_EQ(token.use_count(), 2);
  clip.reset();  // the run and its callback go with the clip
  EXPECT_EQ(token.use_count(), 1);

  fresh(3);
  int calls = 0;
  // Captures itself by reference and is handed to play again from inside its own call, so play has
  // to accept a new run while the old one is finishing.
  std::function<void()> again = [&] {
    if (++calls < 3) utils::CToolMovieClip::play(clip, again);
  };
  utils::CToolMovieClip::play(clip, again);
  // Each run over three frames takes two events, so three runs need six of the ten. The third call
  // starts no further run, which leaves no listener on the clip.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
}

}  // namespace
