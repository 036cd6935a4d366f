#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "support/DisplayTree.h"
#include "support/ManualLoop.h"

using namespace fl;

class MovieClipTest : public ManualLoopTest {
 protected:
  // Frame 1 shows a and b, frame 2 c and d, frame 3 the six objects e0 to e5 (more than the others
  // together, so that showing it grows the clip's own lists).
  void SetUp() override {
    ManualLoopTest::SetUp();
    makeClip();
  }
  void makeClip() {
    clip = std::make_shared<MovieClip>();
    objects.clear();
    std::vector<std::vector<FramePlacement>> frames(3);
    for (const char* n : {"a", "b"}) frames[0].push_back(place(n, 1));
    for (const char* n : {"c", "d"}) frames[1].push_back(place(n, 2));
    for (int i = 0; i < 6; ++i) frames[2].push_back(place("e" + std::to_string(i), 3));
    clip->setTimeline(std::move(frames));
    clip->stop();
  }
  FramePlacement place(const std::string& n, int frame) {
    auto o = named(n);
    objects[n] = o;
    return {o, Matrix::translation(10 * frame, 0), 1.0, n};
  }
  // Runs fn once, the first time obj hears type.
  void once(const std::string& obj, const std::string& type, std::function<void()> fn) {
    auto done = std::make_shared<bool>(false);
    objects[obj]->addEventListener(type, rt::EventListener([done, fn](rt::Event&) {
                                     if (*done) return;
                                     *done = true;
                                     fn();
                                   }));
  }

  std::shared_ptr<MovieClip> clip;
  std::map<std::string, std::shared_ptr<Sprite>> objects;
};

TEST_F(MovieClipTest, AListenerThatChangesTheFrameDuringAFrameChangeWins) {
  const std::vector<std::string> frame1{"a", "b"}, frame3{"e0", "e1", "e2", "e3", "e4", "e5"};
  struct Case {
    const char* what;
    const char* object;  // whose event jumps
    const char* type;
    int jumpTo;
    std::vector<std::string> shown;
    int frame;
  } cases[] = {
      // a leaves first on the way to frame 2; its listener goes to frame 3.
      {"removed, to a bigger frame", "a", "removed", 3, frame3, 3},
      // c comes in first on frame 2; its listener goes back to frame 1, which must not keep c.
      {"added, back to the frame left", "c", "added", 1, frame1, 1},
      {"added, to another frame", "c", "added", 3, frame3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeClip();
    std::vector<int> scripts;
    clip->addFrameScript(1, [&] { scripts.push_back(2); });
    clip->addFrameScript(2, [&] { scripts.push_back(3); });
    once(c.object, c.type, [this, to = c.jumpTo] { clip->gotoAndStop(to); });
    clip->gotoAndStop(2);
    EXPECT_EQ(clip->currentFrame(), c.frame);
    EXPECT_EQ(names(*clip), c.shown);
    for (const auto& [n, o] : objects) {
      bool shown = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
      EXPECT_EQ(o->parent() == clip.get(), shown) << n;
    }
    // The frame that was left from inside its own change never ran its script.
    EXPECT_EQ(scripts, c.frame == 3 ? std::vector<int>{3} : std::vector<int>{});
    // The timeline goes on from there as usual.
    clip->gotoAndStop(2);
    EXPECT_EQ(names(*clip), (std::vector<std::string>{"c", "d"}));
  }
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(MovieClipTest, GoingToTheFrameShownChangesNothing) {
  int scripts = 0;
  clip->addFrameScript(0, [&] { ++scripts; });
  auto a = objects["a"], b = objects["b"];
  a->setX(123);
  a->setAlpha(0.25);
  a->setName("renamed");
  clip->removeChild(b);

  clip->gotoAndStop(1);
  clip->gotoAndPlay(1);
  EXPECT_TRUE(clip->isPlaying());
  clip->stop();
  EXPECT_EQ(a->x(), 123);
  EXPECT_EQ(a->alpha(), 0.25);
  EXPECT_EQ(a->name(), "renamed");
  EXPECT_EQ(names(*clip), std::vector<std::string>{"renamed"});
  EXPECT_EQ(scripts, 0);

  // A change of frame places the frame's objects again.
  clip->gotoAndStop(2);
  clip->gotoAndStop(1);
  EXPECT_EQ(a->x(), 10);
  EXPECT_EQ(a->alpha(), 1);
  EXPECT_EQ(names(*clip), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(scripts, 1);
}

TEST_F(MovieClipTest, GoingPastTheLastFrameStaysOnIt) {
  for (double to : {4.0, 99.0, 1e300}) {
    SCOPED_TRACE(to);
    makeClip();
    clip->gotoAndPlay(2);
    clip->gotoAndStop(to);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(names(*clip).size(), 6u);
    // Once there, going past it again is going to the frame shown: what code moved stays.
    objects["e0"]->setX(77);
    clip->gotoAndStop(to + 1);
    EXPECT_EQ(objects["e0"]->x(), 77);
  }
}
