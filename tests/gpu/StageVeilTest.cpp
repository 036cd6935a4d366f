// A plain quad lying over (nearly) the whole stage, as the screen record and the guide-following player
// tell a transition's fade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "StageVeil.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"

namespace {

enum class Kind { Quad, Image, Sprite };

struct VeilCase {
  const char* what;
  Kind kind;
  fl::Rectangle bounds;
  fl::Rectangle stage;
  std::optional<fl::Rectangle> expected;  // the part of the stage covered
};

TEST(StageVeilTest, APlainQuadOverNearlyTheWholeStageIsAVeil) {
  const fl::Rectangle stage{0, 0, 960, 640};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const VeilCase cases[] = {
      {"the stage's own size", Kind::Quad, stage, stage, stage},
      {"larger on every side: the stage's part", Kind::Quad, {-100, -50, 1200, 800}, stage, stage},
      // 960 x 576 is nine tenths of 960 x 640; a pixel row less is not.
      {"nine tenths", Kind::Quad, {0, 64, 960, 576}, stage, fl::Rectangle{0, 64, 960, 576}},
      {"a row short of nine tenths", Kind::Quad, {0, 65, 960, 575}, stage, std::nullopt},
      {"half off the stage", Kind::Quad, {480, 0, 960, 640}, stage, std::nullopt},
      {"beside the stage", Kind::Quad, {960, 0, 960, 640}, stage, std::nullopt},
      {"a picture is no plain quad", Kind::Image, stage, stage, std::nullopt},
      {"a container is none either", Kind::Sprite, stage, stage, std::nullopt},
      {"bounds of no number", Kind::Quad, {nan, 0, 960, 640}, stage, std::nullopt},
      {"a stage of no area", Kind::Quad, {0, 0, 960, 640}, {0, 0, 0, 0}, std::nullopt},
      // A stage in other units (the GPU stage's points): the share is what counts.
      {"a small stage", Kind::Quad, {0, 0, 480, 300}, {0, 0, 480, 320}, fl::Rectangle{0, 0, 480, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gpu::Quad quad(10, 10);
    gpu::Image image(nullptr);
    gpu::Sprite sprite;
    const gpu::DisplayObject& o = c.kind == Kind::Quad    ? static_cast<const gpu::DisplayObject&>(quad)
                                  : c.kind == Kind::Image ? static_cast<const gpu::DisplayObject&>(image)
                                                          : static_cast<const gpu::DisplayObject&>(sprite);
    const auto veil = app::stageVeil(o, c.bounds, c.stage);
    EXPECT_EQ(veil.has_value(), c.expected.has_value());
    if (veil && c.expected) {
      EXPECT_EQ(*veil, *c.expected);
    }
  }
}

}  // namespace
