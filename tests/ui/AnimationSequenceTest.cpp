// The frame animation sequence on the tests' fixture atlas "B_others" (frames "huoqiu0000" to "huoqiu0003"
// with a pivot, "huoqiu_big" and "shield" without), in the GPU engine made as start-up makes it.
#include "ui/VUXAnimationSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "support/GpuEngine.h"

namespace {

// Holds the atlas that the sequences under test are built from. The base fixture supplies the
// engine, its root and its juggler, so the atlas is made after the base has been set up and
// released before the base is torn down.
class AnimationSequenceTest : public GpuEngineTest {
 protected:
  void SetUp() override {
    GpuEngineTest::SetUp();
    const std::string media = std::string(std::getenv("KESTROVE_SOURCE_DIR")) + "/tests/fixtures/atlas/";
    auto regions = gpu::TextureAtlas::parse(rt::File(media + "B_others.xml").readText(), nullptr, nullptr);
    auto png = fl::BitmapData::loadPng(media + "B_others.png");
    // Stops the set-up here if either file failed to load, before the regions are dereferenced on
    // the next line.
    ASSERT_TRUE(regions && png);
    atlas = std::make_shared<gpu::TextureAtlas>(gpu::Texture::fromBitmapData(png), *regions);
  }
  void TearDown() override {
    atlas.reset();
    GpuEngineTest::TearDown();
  }
  // Builds a sequence with the animations "huoqiu" and "shield", showing "huoqiu", and puts it on
  // the root. The root then shares ownership, so a test that wants the sequence destroyed must
  // take it off its parent as well as drop its own pointer.
  std::shared_ptr<VUXAnimationSequence> make(double fps = 30, bool loop = false) {
    auto s = std::make_shared<VUXAnimationSequence>(atlas, std::vector<std::string>{"huoqiu", "shield"},
                                                    "huoqiu", fps, loop);
    root->addChild(s);
    return s;
  }
  bool inJuggler(const std::shared_ptr<gpu::MovieClip>& clip) {
    return starling->juggler().contains(clip.get());
  }
  // The clips that are children of the sequence and those in the juggler, by name.
  std::vector<std::string> shown(const VUXAnimationSequence& s) {
    // Comparing the whole list catches leftovers too: a clip that was replaced but stayed a child
    // or stayed in the juggler would appear as an extra entry.
    std::vector<std::string> out;
    for (const auto& child : s.children()) out.push_back("child:" + child->name());
    for (const auto& [name, clip] : *s.mcSequences())
      if (inJuggler(clip)) out.push_back("juggler:" + name);
    return out;
  }
  // Turns an rt::Error into one string of message and error number, such as "Parameter child must
  // be non-null. #2007". An empty string means that nothing was thrown. Exceptions of other types
  // pass through and fail the test.
  static std::string thrown(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const rt::Error& e) {
      return e.message() + " #" + std::to_string(e.errorID());
    }
    return "";
  }

  // Shared with the sequences, none of which may dispose its texture.
  std::shared_ptr<gpu::TextureAtlas> atlas;
};

TEST_F(AnimationSequenceTest, ClipsTakeEveryRegionOfTheirPrefixAndOnlyTheFirstIsShown) {
  auto s = make(30, true);
  auto huoqiu = s->getAnimationMovieClip("huoqiu");
  auto shield = s->getAnimationMovieClip("shield");
  ASSERT_TRUE(huoqiu && shield);
  // Regions are matched by prefix, so the name "huoqiu" also picks up "huoqiu_big". The clip still
  // gets the pivot 34, 60 although that last region has none.
  EXPECT_EQ(huoqiu->numFrames(), 5);  // the four frames and "huoqiu_big"
  EXPECT_EQ(huoqiu->fps(), 30);
  EXPECT_TRUE(huoqiu->loop());
  EXPECT_EQ(huoqiu->name(), "huoqiu");
  EXPECT_EQ(huoqiu->pivotX(), 34);
  EXPECT_EQ(huoqiu->pivotY(), 60);
  EXPECT_EQ(shield->numFrames(), 1);
  EXPECT_EQ(shield->pivotX(), 0);
  EXPECT_EQ(shown(*s), (std::vector<std::string>{"child:huoqiu", "juggler:huoqiu"}));
  EXPECT_EQ(s->currentAnimation(), "huoqiu");
  // Clips are looked up by the exact name given to the constructor. The name of a single frame
  // finds nothing, although the atlas has such a region.
  for (const char* none : {"", "huoqiu0001", "nothing"}) EXPECT_FALSE(s->getAnimationMovieClip(none)) << none;
}

TEST_F(AnimationSequenceTest, ChangingShowsAnotherFromItsFirstFrameAndAnUnknownNameKeepsTheClip) {
  // At 4 frames a second the 0.5 s that each row advances is two frames, so a clip that was not
  // rewound would be found on frame 2 instead of 0.
  auto s = make(4);
  auto huoqiu = s->getAnimationMovieClip("huoqiu");
  struct Case {
    const char* to;
    bool loop;
    std::string error;
    // The rows run in order on one sequence, each starting from the clip the row before it left.
    // "huoqiu" is left on frame 2 when "shield" replaces it, so the second row shows that coming
    // back to a clip rewinds it.
    std::vector<std::string> shown;
  } cases[] = {
      {"shield", true, "", {"child:shield", "juggler:shield"}},
      {"huoqiu", false, "", {"child:huoqiu", "juggler:huoqiu"}},
      {"huoqiu", true, "", {"child:huoqiu", "juggler:huoqiu"}},  // restarts
      {"B_s_run",
       true,
       "battle doesn't have the B_s_run animation set up in its animations' array #0",
       {"child:huoqiu", "juggler:huoqiu"}},
  };
  // The error text of changeAnimation starts with the name of the sequence's parent, so the root
  // is given a known one.
  root->setName("battle");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    starling->juggler().advanceTime(0.5);  // the clip shown moves on two frames
    std::string error = thrown([&] { s->changeAnimation(c.to, c.loop); });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(shown(*s), c.shown);
    if (c.error.empty()) {
      auto clip = s->getAnimationMovieClip(c.to);
      EXPECT_EQ(clip->currentFrame(), 0);
      EXPECT_EQ(clip->loop(), c.loop);
      EXPECT_EQ(s->currentAnimation(), c.to);
    } else {
      // The third row restarted the clip at 0 and this row advanced it by two frames. A failed
      // change must leave it there, neither rewound nor taken off the juggler.
      EXPECT_EQ(huoqiu->currentFrame(), 2);
    }
  }
}

TEST_F(AnimationSequenceTest, AnAtlasWithoutTheAnimationThrows) {
  // Returns the construction as a function so that it runs inside thrown. The names are captured
  // by value because the parameters are gone by the time it is called.
  auto build = [&](std::vector<std::string> names, const std::string& first) {
    return [this, names, first] { std::make_shared<VUXAnimationSequence>(atlas, names, first); };
  };
  EXPECT_EQ(thrown(build({"huoqiu", "B_s_dead"}, "huoqiu")),
            "[object TextureAtlas] doesn't have the B_s_dead animation in its TextureAtlas #0");
  // The first animation is not among the built names, so there is no clip to show and adding the
  // missing child is what fails.
  EXPECT_EQ(thrown(build({"huoqiu"}, "shield")), "Parameter child must be non-null. #2007");

  auto s = make();
  EXPECT_EQ(thrown([&] {
              s->addTextureAtlasWithAnimations(atlas, {"huoqiu_big", "B_s_dead"});
            }),
            "[object TextureAtlas] doesn't have the B_s_dead animation in its TextureAtlas #0");
  EXPECT_TRUE(s->getAnimationMovieClip("huoqiu_big"));  // built before the unknown name
  EXPECT_EQ(shown(*s), (std::vector<std::string>{"child:huoqiu", "juggler:huoqiu"}));
}

TEST_F(AnimationSequenceTest, AddedClipsRunAtTheirOwnRateOrTheConstructorsAndAreNeitherShownNorCloned) {
  auto s = make(30);
  struct Case {
    double fps, expected;
  } cases[] = {{0, 30}, {std::numeric_limits<double>::quiet_NaN(), 30}, {12, 12}};
  // A rate of 0 or NaN falls back to the 30 given to the constructor. The same name is added in
  // each round, and the last round reading 12 shows that adding a name again gives a clip with the
  // new rate.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    s->addTextureAtlasWithAnimations(atlas, {"huoqiu_big"}, c.fps);
    auto big = s->getAnimationMovieClip("huoqiu_big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->fps(), c.expected);
    EXPECT_EQ(big->numFrames(), 1);
    EXPECT_EQ(big->pivotX(), 0);
  }
  EXPECT_EQ(shown(*s), (std::vector<std::string>{"child:huoqiu", "juggler:huoqiu"}));
  // A clone is built from what the constructor was given, so it has "shield" but not the clip
  // added later.
  auto copy = s->clone();
  EXPECT_FALSE(copy->getAnimationMovieClip("huoqiu_big"));
  EXPECT_TRUE(copy->getAnimationMovieClip("shield"));
  EXPECT_EQ(copy->getAnimationMovieClip("huoqiu")->fps(), 30);
}

TEST_F(AnimationSequenceTest, TheCompleteEventCarriesTheAnimationsName) {
  auto s = make(4, true);
  std::vector<std::string> got;
  s->addEventListener(VUXAnimationSequence::EVENT_COMPLETE, [&](gpu::Event& e) {
    EXPECT_FALSE(e.bubbles());
    got.push_back(e.data().asString());
  });
  // At 4 frames a second, 0.25 s is one frame. Ten steps take the five-frame looping clip to its
  // end twice.
  for (int i = 0; i < 10; ++i) starling->juggler().advanceTime(0.25);  // five frames: twice
  s->changeAnimation("shield", false);
  // "shield" has a single frame and does not loop, so the first of these steps completes it and
  // the other two must add no event.
  for (int i = 0; i < 3; ++i) starling->juggler().advanceTime(0.25);  // once: it does not loop
  EXPECT_EQ(got, (std::vector<std::string>{"huoqiu", "huoqiu", "shield"}));
}

TEST_F(AnimationSequenceTest, PausingTakesTheClipOffTheJuggler) {
  auto s = make(4, true);
  auto huoqiu = s->getAnimationMovieClip("huoqiu");
  // The argument tells whether to play: false pauses and true resumes. The paused clip remains a
  // child, so it is still shown.
  s->pauseAnimation(false);
  // Whole engine frames are run as well as a direct advance, to show that drawing does not put the
  // clip back into the juggler.
  for (int i = 0; i < 3; ++i) frame();
  starling->juggler().advanceTime(1);
  EXPECT_EQ(huoqiu->currentFrame(), 0);
  EXPECT_EQ(shown(*s), std::vector<std::string>{"child:huoqiu"});
  s->pauseAnimation(true);
  // Playing goes on from the frame where it was paused: half a second at 4 frames a second moves
  // it from 0 to 2.
  starling->juggler().advanceTime(0.5);
  EXPECT_EQ(huoqiu->currentFrame(), 2);
}

TEST_F(AnimationSequenceTest, RemovingAndDisposingDropTheClipsButNeverTheAtlas) {
  auto s = make();
  s->removeFromParent();  // no parent: its name reads "null"
  s->addTextureAtlasWithAnimations(atlas, {"huoqiu_big"});
  auto big = s->getAnimationMovieClip("huoqiu_big");
  EXPECT_EQ(thrown([&] {
              // Names are handled in order and the unknown one comes last, so the clip before it
              // is already gone when the error is thrown.
              s->removeAnimations({"huoqiu_big", "B_s_run"});
            }),
            "null doesn't have the B_s_run animation set up in its animations' array #0");
  EXPECT_FALSE(s->getAnimationMovieClip("huoqiu_big"));  // removed before the unknown name
  // The test still holds the clip, so it can check that the sequence took its listener off. A
  // listener left behind would keep calling into a sequence that had let the clip go.
  EXPECT_FALSE(big->hasEventListener(gpu::Event::COMPLETE));

  auto huoqiu = s->getAnimationMovieClip("huoqiu");
  // Disposing drops the table of clips, the child and the juggler entry. A change of animation
  // after that does nothing and does not throw. The atlas belongs to the caller and stays usable.
  s->dispose();
  EXPECT_FALSE(s->mcSequences());
  EXPECT_EQ(s->numChildren(), 0);
  EXPECT_FALSE(inJuggler(huoqiu));
  s->changeAnimation("shield", true);  // nothing
  EXPECT_EQ(s->numChildren(), 0);
  EXPECT_FALSE(atlas->texture()->disposed());

  // A sequence dropped without dispose leaves nothing in the juggler either.
  auto other = make();
  auto clip = other->getAnimationMovieClip("huoqiu");
  // The root owns the sequence as well. Only after this does the reset below drop the last
  // reference and run the destructor. The test keeps the clip alive so that the juggler can still
  // be asked about it.
  other->removeFromParent();
  other.reset();
  EXPECT_FALSE(inJuggler(clip));
  EXPECT_FALSE(atlas->texture()->disposed());
}

}  // namespace
