/*
 * Drives the frame ticker of a library with small probe animations and real clips. FPSUtil turns
 * display frames into a number of library frames, and SwfUpdateManager listens for ENTER_FRAME on
 * the root and updates its registered animations that many times. The tests fix when the ticker
 * listens, what a pass does when animations are added, removed, dropped or throw in the middle of
 * it, and what remains allowed after dispose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArtFixture.h"
#include "artlib/FPSUtil.h"
#include "artlib/SwfUpdateManager.h"

namespace {

class TickerTest : public ArtTest {};

// An animation that counts its updates and may act during them.
struct Probe : ISwfAnimation {
  std::vector<std::string>* log = nullptr;
  std::string id;
  // Null stands for off stage: the ticker then keeps the registration but skips update().
  gpu::Stage* on = nullptr;
  // Runs after the id is logged, so a probe that removes itself still shows up for that pass.
  std::function<void()> during;
  void update() override {
    if (log) log->push_back(id);
    if (during) during();
  }
  gpu::Stage* animationStage() override { return on; }
  std::string animationName() const override { return id; }
};

TEST_F(TickerTest, RateKeeperCountsTheLibraryFramesOfEachDisplayFrame) {
  // At 24 on a 60 display one display frame is worth 0.4 library frames, so 0.4, 0.8, 1.2 pays out
  // at the third call. A frame gathered exactly may wait for the next call: at 30 on 60 two halves
  // give 0 and the third gives 1, and at 60 on 30 the first call gives 1 instead of 2. Zero and
  // negative rates give no frames.
  struct Case {
    int fps;
    double display;
    std::vector<int> counts;
  } cases[] = {
      {24, 60, {0, 0, 1, 0, 1, 0, 0, 1, 0, 1}},
      {30, 60, {0, 0, 1, 0, 1, 0, 1}},
      {60, 30, {1, 2, 2, 2}},
      {0, 60, {0, 0, 0}},
      {-5, 60, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    rt::Loop::main().setFrameRate(c.display);
    FPSUtil util(c.fps);
    std::vector<int> got;
    for (size_t i = 0; i < c.counts.size(); ++i) got.push_back(util.update());
    EXPECT_EQ(got, c.counts) << c.fps << " at " << c.display;
  }
}

TEST_F(TickerTest, TwentyFourAtSixtyGivesTwentyFourPassesInSixtyFrames) {
  FPSUtil util(24);
  int total = 0;
  rt::Loop::main().setFrameRate(60);
  for (int i = 0; i < 60; ++i) total += util.update();
  EXPECT_EQ(total, 24);
}

TEST_F(TickerTest, WritingTheRateRestartsTheAccumulatorAndPauseKeepsIt) {
  rt::Loop::main().setFrameRate(60);
  FPSUtil util(30);
  util.update();
  util.setFps(30);  // the half frame gathered is dropped
  // With the old half frame kept, the second of these calls would already return 1.
  EXPECT_EQ(util.update(), 0);
  EXPECT_EQ(util.update(), 0);
  EXPECT_EQ(util.update(), 1);
  util.pause();
  EXPECT_EQ(util.update(), 0);
  util.resume();
  // Seconds per library frame, about 0.0333. The doubles are compared exactly, so the arithmetic
  // is kept in this order; 1.0 / 30 might round differently.
  EXPECT_EQ(util.fpsTime(), 1000.0 / 30 * 0.001);
}

TEST_F(TickerTest, ListensOnlyWhileItHasAnimationsAndRegistersEachOnce) {
  auto t = std::make_shared<SwfUpdateManager>(60, root, "lib");
  auto a = std::make_shared<Probe>();
  EXPECT_FALSE(root->hasEventListener(gpu::Event::ENTER_FRAME));
  t->addSwfAnimation(a);
  t->addSwfAnimation(a);
  EXPECT_EQ(t->animationCount(), 1u);
  EXPECT_TRUE(root->hasEventListener(gpu::Event::ENTER_FRAME));
  // Registered twice but stored once, so a single removal empties the ticker and ends its
  // listening.
  t->removeSwfAnimation(a.get());
  EXPECT_FALSE(t->hasSwfAnimation(a.get()));
  EXPECT_FALSE(root->hasEventListener(gpu::Event::ENTER_FRAME));
}

TEST_F(TickerTest, APassVisitsAddedAnimationsAndSkipsNobodyWhenOneIsRemoved) {
  auto swf = library(50);
  auto& t = *swf->swfUpdateManager();
  std::vector<std::string> log;
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>(), c = std::make_shared<Probe>(),
       d = std::make_shared<Probe>();
  for (auto [p, id] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}})
    p->id = id, p->log = &log, p->on = stage.get();
  // Captured by reference, so the probe does not own itself through its own callback.
  a->during = [&] { t.removeSwfAnimation(a.get()); };  // stops itself
  b->during = [&] {
    t.removeSwfAnimation(c.get());
    t.addSwfAnimation(d);
  };
  t.addSwfAnimation(a);
  t.addSwfAnimation(b);
  t.addSwfAnimation(c);
  frame();
  // b must still get its turn after a has left the list in front of it. c is removed before its
  // turn and never runs, while d, added by b, is reached within the same pass.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
  log.clear();
  b->during = nullptr;
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "d"}));
}

TEST_F(TickerTest, AnAnimationOffStageStaysRegisteredWithoutUpdates) {
  auto swf = library(50);
  std::vector<std::string> log;
  auto a = std::make_shared<Probe>();
  a->id = "a", a->log = &log;
  swf->swfUpdateManager()->addSwfAnimation(a);
  frame();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(swf->swfUpdateManager()->hasSwfAnimation(a.get()));
  a->on = stage.get();
  frame();
  EXPECT_EQ(log.size(), 1u);
}

// A screen let go with its clips still playing (the home's menu clips when the home is left): the
// library's ticker must not keep them, and with none left it stops listening for frames.
TEST_F(TickerTest, APlayingClipItsOwnersDropGoesWithThemAndTheTickerStopsListening) {
  auto swf = library(50);
  auto& t = *swf->swfUpdateManager();
  auto kept = counter(swf, 3, true);
  auto dropped = counter(swf, 3, true);
  root->addChild(kept);
  root->addChild(dropped);
  kept->play();
  dropped->play();
  frame();
  ASSERT_EQ(t.animationCount(), 2u);
  // A weak pointer watches the clip without becoming an owner that would keep it alive.
  std::weak_ptr<SwfMovieClip> gone = dropped;
  root->removeChild(dropped);
  dropped.reset();
  EXPECT_TRUE(gone.expired()) << "the ticker still holds a clip no one else does";
  const int before = shown(*kept);
  frame();
  // Read after a frame, which leaves open whether a dead entry is cleared at once or by the next
  // pass.
  EXPECT_EQ(t.animationCount(), 1u);
  EXPECT_TRUE(t.hasSwfAnimation(kept.get()));
  // The three frames wrap round: 2 is followed by 0.
  EXPECT_EQ(shown(*kept), (before + 1) % 3) << "the clip still held goes on playing";
  std::weak_ptr<SwfMovieClip> last = kept;
  root->removeChild(kept);
  kept.reset();
  EXPECT_TRUE(last.expired());
  frame();
  EXPECT_FALSE(root->hasEventListener(gpu::Event::ENTER_FRAME));
}

TEST_F(TickerTest, AThrowingAnimationIsReportedOnceAndDroppedWhileTheOthersGoOn) {
  auto swf = library(50, "{}", "battle");
  std::vector<std::string> log;
  auto bad = std::make_shared<Probe>(), good = std::make_shared<Probe>();
  bad->id = "mc_broken", bad->on = stage.get(),
  bad->during = [] { throw rt::Error("no instance 3 of spr_x"); };
  good->id = "good", good->on = stage.get(), good->log = &log;
  // Registered ahead of the good one, so the two updates of "good" show that the throw did not end
  // the pass.
  swf->swfUpdateManager()->addSwfAnimation(bad);
  swf->swfUpdateManager()->addSwfAnimation(good);
  frame();
  frame();
  EXPECT_EQ(log.size(), 2u);
  // Two frames ran but one report came, since the thrower was dropped after the first. The report
  // names both the library and the animation.
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_NE(uncaught[0].find("battle"), std::string::npos);
  EXPECT_NE(uncaught[0].find("mc_broken"), std::string::npos);
  EXPECT_FALSE(swf->swfUpdateManager()->hasSwfAnimation(bad.get()));
}

TEST_F(TickerTest, ADisposedTickerRefusesRegistrationButNotRemoval) {
  auto t = std::make_shared<SwfUpdateManager>(60, root, "lib");
  auto a = std::make_shared<Probe>();
  t->addSwfAnimation(a);
  t->dispose();
  EXPECT_FALSE(root->hasEventListener(gpu::Event::ENTER_FRAME));
  // Removal stays harmless so that clips and their library can be torn down in either order.
  EXPECT_NO_THROW(t->removeSwfAnimation(a.get()));
  EXPECT_THROW(t->addSwfAnimation(a), rt::Error);
}

TEST_F(TickerTest, ALibraryStartingDuringAnotherLibrarysPassRunsFromTheNextFrame) {
  auto first = library(50), second = library(50);
  std::vector<std::string> log;
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>();
  a->id = "a", b->id = "b";
  for (auto* p : {a.get(), b.get()}) p->log = &log, p->on = stage.get();
  a->during = [&] { second->swfUpdateManager()->addSwfAnimation(b); };
  first->swfUpdateManager()->addSwfAnimation(a);
  frame();
  // b's ticker starts listening in the middle of the frame event and has to wait for the next one.
  // An animation added to the ticker that is already running gets its turn in the same pass.
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  a->during = nullptr;
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(TickerTest, LibraryRateAndTimeStep) {
  auto swf = library(24);
  EXPECT_EQ(swf->fps(), 24);
  // The time step follows the rate: about 0.0417 seconds at 24 and 0.0333 at 30.
  EXPECT_EQ(swf->passedTime(), 1000.0 / 24 * 0.001);
  swf->setFps(30);
  EXPECT_EQ(swf->fps(), 30);
  EXPECT_EQ(swf->passedTime(), 1000.0 / 30 * 0.001);
  swf->dispose(false);
  EXPECT_THROW(swf->setFps(10), rt::Error);
}

}  // namespace
