/*
 * Checks the scale and the centring that RectangleUtil::fit gives a 960 x 640 rectangle in targets
 * of other sizes and shapes, for each mode with or without whole-number scaling.
 */
#include "gpu/RectangleUtil.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  fl::Rectangle into;
  const char* mode;
  bool pixelPerfect;
  fl::Rectangle expected;
};

TEST(RectangleUtilTest, FitsTheStageIntoTheScreen) {
  const fl::Rectangle stage{0, 0, 960, 640};
  // "noBorder" takes the larger ratio, max(1920 / 960, 1080 / 640) = 2, so 1280 - 1080 = 200 px
  // overflow, 100 above and below. "none" keeps the size and centres it: 10 + (100 - 960) / 2 = 10
  // - 430.
  const FitCase cases[] = {
      // 2.133…: whole pixels give 2, centred; without, the full width.
      {{0, 0, 2048, 1536}, "showAll", true, {64, 128, 1920, 1280}},
      {{0, 0, 2048, 1536}, "showAll", false, {0, (1536 - 2048 / 1.5) / 2, 2048, 2048 / 1.5}},
      // Below 1: 0.625 becomes 1/2.
      {{0, 0, 600, 400}, "showAll", true, {60, 40, 480, 320}},
      {{0, 0, 960, 640}, "showAll", true, {0, 0, 960, 640}},
      {{0, 0, 1920, 1080}, "noBorder", false, {0, (1080 - 1280) / 2.0, 1920, 1280}},
      {{10, 20, 100, 100}, "none", false, {10 - 430, 20 - 270, 960, 640}},
  };
  for (const auto& c : cases) {
    fl::Rectangle r = gpu::RectangleUtil::fit(stage, c.into, c.mode, c.pixelPerfect);
    EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.mode << " " << c.into.width;
    EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.mode << " " << c.into.width;
    EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.mode << " " << c.into.width;
    EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.mode << " " << c.into.width;
  }
}

}  // namespace
