// Playing a display-list clip to a frame or to its end: one frame event at a time, on a clip of ten
// empty frames.
#include "ui/CToolMovieClip.h"

#include <gtest/gtest.h>

#include <memory>

#include "fl/Frames.h"
#include "fl/MovieClip.h"
#include "rt/Event.h"
#include "support/ManualLoop.h"

namespace {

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
  static void frame() { fl::frames::broadcast(); }

  std::shared_ptr<fl::MovieClip> clip;
};

TEST_F(CToolMovieClipTest, CallsBackOnceOnTheExactFrame) {
  struct Case {
    const char* name;
    int start;
    bool playing;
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
    for (int i = 0; i < c.events; ++i) frame();
    EXPECT_EQ(calls, c.calls);
    if (c.frame != 11) {
      EXPECT_EQ(clip->currentFrame(), c.shown);
    }
    EXPECT_EQ(clip->isPlaying(), c.playingAfter);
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
    clip->gotoAndPlay(3);
    CToolMovieClip::o()->playToEnd(clip, [this, &stops] { stops.push_back(clip->currentFrame()); });
  });
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(stops, (std::vector<int>{3, 10}));
  EXPECT_FALSE(clip->isPlaying());
  EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
}

TEST_F(CToolMovieClipTest, RunsOnOneClipAreIndependent) {
  std::vector<int> calls;
  clip->gotoAndPlay(1);
  CToolMovieClip::o()->playToFrame(clip, 6, false, [&calls] { calls.push_back(6); });
  CToolMovieClip::o()->playToFrame(clip, 3, false, [&calls] { calls.push_back(3); });
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_EQ(calls, (std::vector<int>{3, 6}));
}

}  // namespace
