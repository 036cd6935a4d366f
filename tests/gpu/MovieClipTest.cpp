// The timed texture clip (advanced by a juggler only) and the atlas's look-up by name prefix.
#include "gpu/MovieClip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "gpu/Juggler.h"
#include "gpu/TextureAtlas.h"
#include "rt/File.h"
#include "support/ManualLoop.h"

namespace {

class GpuMovieClipTest : public ManualLoopTest {
 protected:
  // Textures of widths 10, 20, 30, ...: a frame is known by its texture's width.
  static std::vector<std::shared_ptr<gpu::Texture>> textures(int n) {
    std::vector<std::shared_ptr<gpu::Texture>> out;
    for (int i = 0; i < n; ++i)
      out.push_back(gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(10 * (i + 1), 5)));
    return out;
  }
  // Advances the clip by step seconds n times in a juggler: the frame after each, "c" for a "complete".
  static std::vector<std::string> run(const std::shared_ptr<gpu::MovieClip>& clip, double step, int n) {
    gpu::Juggler juggler;
    juggler.add(clip);
    int completes = 0;
    clip->addEventListener(gpu::Event::COMPLETE, [&](gpu::Event&) { ++completes; });
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      int before = completes;
      juggler.advanceTime(step);
      out.push_back(std::to_string(clip->currentFrame()) + (completes > before ? "c" : ""));
      EXPECT_EQ(clip->texture()->width(), 10.0 * (clip->currentFrame() + 1));
      // Every frame is stretched over the first frame's size.
      EXPECT_EQ(clip->width(), 10.0);
      EXPECT_EQ(clip->height(), 5.0);
    }
    clip->removeEventListeners();
    return out;
  }
};

TEST_F(GpuMovieClipTest, CompletesWhenTheLastFrameHasHadItsTime) {
  struct Case {
    const char* name;
    int frames;
    bool loop;
    double step;
    int n;
    std::vector<std::string> seen;
  } cases[] = {
      {"looping: each wrap", 3, true, 0.25, 7, {"1", "2", "0c", "1", "2", "0c", "1"}},
      {"not looping: stays on its last frame, once", 3, false, 0.25, 6, {"1", "2", "2c", "2", "2", "2"}},
      {"half a frame at a time", 2, false, 0.125, 5, {"0", "1", "1", "1c", "1"}},
      {"several frames in one advance", 3, true, 0.75, 2, {"0c", "0c"}},
      {"one frame looping", 1, true, 0.25, 2, {"0c", "0c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = std::make_shared<gpu::MovieClip>(textures(c.frames), 4);
    clip->setLoop(c.loop);
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_EQ(run(clip, c.step, c.n), c.seen);
  }
}

TEST_F(GpuMovieClipTest, StandsStillOutOfAJugglerAndRestartsFromAFrameSet) {
  auto clip = std::make_shared<gpu::MovieClip>(textures(3), 4);
  clip->setLoop(false);
  EXPECT_EQ(run(clip, 0.25, 4), (std::vector<std::string>{"1", "2", "2c", "2"}));
  clip->setCurrentFrame(0);  // a finished clip plays and completes again
  EXPECT_EQ(run(clip, 0.25, 3), (std::vector<std::string>{"1", "2", "2c"}));
  clip->setCurrentFrame(7);  // clamped
  EXPECT_EQ(clip->currentFrame(), 2);
  // Not in a juggler: the frame events of a stage do not move it.
  auto stage = std::make_shared<gpu::Stage>();
  stage->addChild(clip);
  clip->setCurrentFrame(0);
  for (int i = 0; i < 10; ++i) stage->broadcastEnterFrame(0.25);
  EXPECT_EQ(clip->currentFrame(), 0);
}

TEST_F(GpuMovieClipTest, TheSampleAtlasAnswersTexturesAndPivotByPrefix) {
  const std::string media = std::string(std::getenv("KESTROVE_SOURCE_DIR")) + "/tests/fixtures/atlas/";
  auto regions = gpu::TextureAtlas::parse(rt::File(media + "B_others.xml").readText(), nullptr, nullptr);
  ASSERT_TRUE(regions);
  auto png = fl::BitmapData::loadPng(media + "B_others.png");
  ASSERT_TRUE(png);
  gpu::TextureAtlas atlas(gpu::Texture::fromBitmapData(png), *regions);
  struct Case {
    const char* prefix;
    std::vector<double> widths;  // of the textures, in name order
    bool pivot;
  } cases[] = {
      {"huoqiu", {64, 64, 64, 64, 128}, true},  // the frames, then "huoqiu_big"
      {"huoqiu_big", {128}, false},
      {"shield", {96}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    auto got = atlas.getTexturesAndPivot(c.prefix);
    std::vector<double> widths;
    for (const auto& t : got.texture) widths.push_back(t->width());
    EXPECT_EQ(widths, c.widths);
    ASSERT_EQ(got.pivot.has_value(), c.pivot);
    if (c.pivot) {
      EXPECT_EQ(got.pivot->x, 34);
      EXPECT_EQ(got.pivot->y, 60);
    }
  }
}

}  // namespace
