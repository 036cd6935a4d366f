// The frame watchers on an art-library clip: the one of ::CToolMovieClip and utils::CToolStarlingMovieClip,
// on a looping four-frame clip driven by the library's ticker on the GPU stage.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ArtFixture.h"
#include "ui/CToolMovieClip.h"
#include "ui/CToolStarlingMovieClip.h"

namespace {

class FrameWatchersTest : public ArtTest {};

using Watch =
    std::function<void(const std::shared_ptr<SwfMovieClip>&, uint32_t, bool, std::function<void()>)>;

TEST_F(FrameWatchersTest, EitherHelperCallsBackOnTheExactFrame) {
  // Both helpers go through the same cases, so a difference in their behaviour fails under the
  // helper's name.
  const std::pair<const char*, Watch> helpers[] = {
      {"CToolMovieClip.playToFrameSwfMovieClip",
       [](const auto& clip, uint32_t frame, bool stop, auto cb) {
         CToolMovieClip::o()->playToFrameSwfMovieClip(clip, frame, stop, std::move(cb));
       }},
      {"CToolStarlingMovieClip.playToFrame",
       [](const auto& clip, uint32_t frame, bool stop, auto cb) {
         utils::CToolStarlingMovieClip::playToFrame(clip, frame, stop, std::move(cb));
       }},
  };
  // The clip has frames 0 to 3. Frame 7 is never reached, so that watcher makes no call and the
  // clip plays on.
  struct Case {
    uint32_t frame;
    bool triggerStop;
    int calls;
    bool playingAfter;
  } cases[] = {{2, true, 1, false}, {3, false, 1, true}, {7, true, 0, true}};
  for (const auto& [name, watch] : helpers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " to " + std::to_string(c.frame));
      auto clip = counter(library(), 4, true);
      root->addChild(clip);
      int calls = 0;
      int shownAtCall = -1;
      watch(clip, c.frame, c.triggerStop, [&] {
        ++calls;
        shownAtCall = clip->currentFrame();
      });
      for (int i = 0; i < 12; ++i) frame();
      EXPECT_EQ(calls, c.calls);
      EXPECT_EQ(clip->isPlay(), c.playingAfter);
      // The watcher takes its listener off once it has fired; one still waiting keeps it.
      EXPECT_EQ(clip->hasEventListener(gpu::Event::ENTER_FRAME), c.calls == 0);
      if (c.calls) {
        EXPECT_EQ(shownAtCall, int(c.frame));
      }
      // Without a stop the clip has moved on by now, so only a stopping watcher pins the final
      // frame.
      if (c.triggerStop && c.calls) {
        EXPECT_EQ(clip->currentFrame(), int(c.frame));
      }
      clip->removeFromParent(true);
    }
  }
}

TEST_F(FrameWatchersTest, ACallbackMayWatchTheSameClipAgain) {
  auto clip = counter(library(), 4, true);
  root->addChild(clip);
  std::vector<int> stops;
  // The stop has to come before the callback: if it came afterwards it would undo the play() made
  // here, and frame 3 would not be reached. Removing the first watcher must also leave the one
  // added inside its callback in place.
  utils::CToolStarlingMovieClip::playToFrame(clip, 1, true, [&] {
    stops.push_back(clip->currentFrame());
    clip->play();
    CToolMovieClip::o()->playToFrameSwfMovieClip(clip, 3, true,
                                                 [&] { stops.push_back(clip->currentFrame()); });
  });
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(stops, (std::vector<int>{1, 3}));
  EXPECT_FALSE(clip->isPlay());
}

TEST_F(FrameWatchersTest, ThePerFrameEventComesForEachFrameShownWhenAnUpdateAdvancesSeveral) {
  auto clip = counter(library(150), 10, false);  // three library frames per display frame
  root->addChild(clip);
  std::vector<int> seen;
  gpu::EventListener onFrame([&](gpu::Event&) { seen.push_back(clip->currentFrame()); });
  clip->addEventListener(gpu::Event::ENTER_FRAME, onFrame);
  frame();
  frame();
  frame();
  // The expected list runs from 1 to the current frame, so a skipped or repeated frame shows as a
  // mismatch.
  std::vector<int> each;
  for (int f = 1; f <= clip->currentFrame(); ++f) each.push_back(f);
  EXPECT_EQ(seen, each) << "every frame shown, none twice";
  EXPECT_GE(seen.size(), 7u) << "several a display frame";
  size_t before = seen.size();
  // Once stopped, the clip advances no frames of its own, so a display frame adds just one event
  // and repeats the last frame number.
  clip->stop();
  frame();
  EXPECT_EQ(seen.size(), before + 1) << "a stopped clip gets the stage's event";
  EXPECT_EQ(seen.back(), seen[before - 1]);
  clip->removeFromParent(true);
}

}  // namespace
