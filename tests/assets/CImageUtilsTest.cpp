/*
 * Draws small boxes into sprites, passes them to the CImageUtils helpers and checks filter
 * matrices, bitmap sizes and single pixels. The box helper builds the input and rgb reads the
 * result, so a test states just coordinates and colours. The snapshot for sharing is handed to a
 * callback: with the watermark already in CImageCache the answer comes inside the call, without it
 * the event loop has to run first. The last two tests cover one path each.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PicturesFixture.h"
#include "assets/CImageCache.h"
#include "assets/CImageUtils.h"
#include "fl/Sprite.h"

namespace {

using CImageUtilsTest = PicturesTest;

std::shared_ptr<fl::Sprite> box(double x, double y, double w, double h, uint32_t color) {
  auto s = std::make_shared<fl::Sprite>();
  s->graphics().beginFill(color);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

// The alpha byte is masked off, so opaque white reads as 0xFFFFFF.
uint32_t rgb(const std::shared_ptr<fl::BitmapData>& bd, int x, int y) {
  return bd->getPixel32(x, y) & 0xFFFFFF;
}

TEST_F(CImageUtilsTest, TheFiltersCarryTheGreyAndBrightnessMatrices) {
  struct Case {
    CImageUtils::FilterList filters;
    std::vector<double> matrix;
  } cases[] = {
      {CImageUtils::GetGreyFilter(20), {0.3086, 0.694, 0.082, 0, 20, 0.3086, 0.694, 0.082, 0, 20,
                                        0.3086, 0.694, 0.082, 0, 20, 0,      0,     0,     1, 0}},
      {CImageUtils::GetGreyFilter(),
       {0.3086, 0.694, 0.082, 0, 0, 0.3086, 0.694, 0.082, 0, 0, 0.3086, 0.694, 0.082, 0, 0, 0, 0, 0, 1, 0}},
      {CImageUtils::GetBrigtnessFilter(),
       {1, 0, 0, 0, -100, 0, 1, 0, 0, -100, 0, 0, 1, 0, -100, 0, 0, 0, 1, 0}},
  };
  // A matrix is four rows of five, the fifth number being added to the channel: 20 for grey, -100
  // for brightness, and 0 in the alpha row.
  for (const auto& c : cases) {
    ASSERT_EQ(c.filters.size(), 1u);
    auto f = std::dynamic_pointer_cast<fl::ColorMatrixFilter>(c.filters[0]);
    ASSERT_TRUE(f);
    for (size_t i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(f->matrix()[i], c.matrix[i]) << i;
  }
}

TEST_F(CImageUtilsTest, ASnapshotCutsOffWhatLiesAtNegativeCoordinates) {
  auto s = box(-10, -10, 30, 20, 0xFF0000);
  s->setX(300);
  // The width counts the scale, 30 * 2 = 60, but the drawing does not: the box spans -10 to 20 in
  // its own space, so red covers columns 0 to 19 and rows 0 to 9, and the rest stays white.
  s->setScaleX(2);
  auto snap = CImageUtils::CreateSnapShot(s);
  const auto& bd = snap->bitmapData();
  EXPECT_EQ(bd->width(), 60);  // int(width), in the parent's space
  EXPECT_EQ(bd->height(), 20);
  EXPECT_FALSE(bd->transparent());
  EXPECT_EQ(rgb(bd, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(bd, 19, 9), 0xFF0000u);
  EXPECT_EQ(rgb(bd, 20, 0), 0xFFFFFFu);
  EXPECT_EQ(rgb(bd, 0, 10), 0xFFFFFFu);
  EXPECT_EQ(snap->pixelSnapping(), "auto");
  EXPECT_FALSE(snap->smoothing());
}

TEST_F(CImageUtilsTest, AThumbnailIsTheTopLeftUnscaled) {
  auto s = box(0, 0, 400, 400, 0x0000FF);
  // Scaled, the box would be 40 wide; blue at column 255 shows that the scale is ignored.
  s->setScaleX(0.1);
  auto thumb = CImageUtils::GetThumbBitmapData(s);
  EXPECT_EQ(thumb->width(), 256);
  EXPECT_EQ(thumb->height(), 170);
  EXPECT_EQ(rgb(thumb, 255, 169), 0x0000FFu);
}

TEST_F(CImageUtilsTest, ASnapshotForSharingHasTheWatermarkBottomLeftAtHalfAlpha) {
  CImageCache::o()->addCache("media/watermark.png",
                             std::make_shared<fl::BitmapData>(40, 20, true, 0xFF0000FF));
  auto s = box(100, 100, 10, 10, 0xFF0000);
  std::vector<std::shared_ptr<fl::BitmapData>> got;
  CImageUtils::GetSnapShotBitmapData(s,
                                     [&](const std::shared_ptr<fl::BitmapData>& bd) { got.push_back(bd); });
  ASSERT_EQ(got.size(), 1u);
  const auto& bd = got[0];
  EXPECT_EQ(bd->width(), 960);
  EXPECT_EQ(bd->height(), 640);
  // The 40 x 20 mark covers rows 620 to 639 and columns 0 to 39. Blue at half alpha over white
  // leaves red at 255 / 2 = 127.5, hence the tolerance, and blue at 255.
  uint32_t mark = rgb(bd, 5, 635);
  EXPECT_NEAR(double((mark >> 16) & 0xFF), 127.5, 1.5);
  EXPECT_EQ(mark & 0xFF, 0xFFu);
  EXPECT_EQ(rgb(bd, 5, 619), 0xFFFFFFu);
  EXPECT_EQ(rgb(bd, 41, 635), 0xFFFFFFu);
  EXPECT_EQ(rgb(bd, 105, 105), 0xFF0000u);
  EXPECT_EQ(s->numChildren(), 0);  // the watermark is gone again
}

TEST_F(CImageUtilsTest, WithoutTheWatermarkTheSnapshotStillComesAndTheMissIsLogged) {
  auto s = box(0, 0, 10, 10, 0xFF0000);
  std::vector<std::shared_ptr<fl::BitmapData>> got;
  CImageUtils::GetSnapShotBitmapData(s,
                                     [&](const std::shared_ptr<fl::BitmapData>& bd) { got.push_back(bd); });
  settle();
  // The failed watermark load may need more turns than settle gives, so the loop runs on until the
  // callback fires, 50 times at the most.
  for (int i = 0; i < 50 && got.empty(); ++i) run(10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->width(), 960);
  EXPECT_EQ(rgb(got[0], 5, 5), 0xFF0000u);
  EXPECT_EQ(rgb(got[0], 5, 635), 0xFFFFFFu);
  EXPECT_TRUE(loggedPart("watermark.png"));
  EXPECT_EQ(s->numChildren(), 0);
}

}  // namespace
