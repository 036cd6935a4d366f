/*
 * Checks the image helpers by what they put on screen: small two-colour bitmaps become textures, a
 * helper cuts, tiles, greys or copies them, and the result is drawn through cairo into a bitmap
 * whose pixels are read back. Texture corners are compared as well, in the order top left, top
 * right, bottom left, bottom right. The tests before the screenshot one draw single objects
 * without an engine fixture, while the screenshot goes through the fixture's engine and both of
 * its stages.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>

#include "artlib/CToolStarlingImage.h"
#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "support/GpuEngine.h"
#include "ui/CColorMatrices.h"

namespace {

// A w x h texture: red left of split, blue from split on.
std::shared_ptr<gpu::Texture> halves(int w, int h, int split) {
  // Filled red first, then blue painted over the right part, so the two meet exactly at split.
  auto bd = std::make_shared<fl::BitmapData>(w, h, true, 0xFFFF0000);
  bd->fillRect({double(split), 0, double(w - split), double(h)}, 0xFF0000FF);
  return gpu::Texture::fromBitmapData(bd);
}

// The object drawn as its parent would on a black w x h picture.
std::shared_ptr<fl::BitmapData> drawn(const gpu::DisplayObject& o, int w, int h) {
  // The opaque black ground makes a pixel the object leaves uncovered read as 0. The object's own
  // x counts here, as it would under a parent.
  auto bd = std::make_shared<fl::BitmapData>(w, h, false, 0xFF000000);
  cairo_t* cr = cairo_create(bd->surface());
  gpu::DisplayObjectContainer::drawChild(cr, o, gpu::Matrix(), 1);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(bd->surface());
  return bd;
}

// Drops the alpha byte, so expected colours are written as plain 0xRRGGBB.
uint32_t rgb(const std::shared_ptr<fl::BitmapData>& bd, int x, int y) {
  return bd->getPixel32(x, y) & 0xFFFFFF;
}

// The share is held to 0..1 and NaN counts as 0: 1.5 keeps the full 200, -0.2 leaves nothing.
// Width and right-hand u shrink together (0.5 gives 100 points over u 0..0.5), which keeps one
// texel per point.
TEST(CToolStarlingImageTest, CutImageWidthShowsTheLeftPartAtTheOriginalScale) {
  struct Case {
    double percent, width, u;
  } cases[] = {{1.5, 200, 1}, {-0.2, 0, 0}, {0.5, 100, 0.5}, {std::nan(""), 0, 0}};
  for (const auto& c : cases) {
    auto image = std::make_shared<gpu::Image>(halves(200, 10, 100));
    CToolStarlingImage::cutImageWidth(image, c.percent, 200);
    EXPECT_DOUBLE_EQ(image->width(), c.width) << c.percent;
    EXPECT_EQ(image->getTexCoords(1), (fl::Point{c.u, 0})) << c.percent;
    EXPECT_EQ(image->getTexCoords(3), (fl::Point{c.u, 1})) << c.percent;
    EXPECT_EQ(image->getTexCoords(0), (fl::Point{0, 0})) << c.percent;
    if (c.width == 100) {
      // A squeezed picture would show blue at x 95. Cut at scale, 95 is still red and 105 lies
      // past the edge.
      auto px = drawn(*image, 200, 10);
      EXPECT_EQ(rgb(px, 95, 5), 0xFF0000u);
      EXPECT_EQ(rgb(px, 105, 5), 0u);
    }
  }
  // A null image must be accepted by both cuts; returning at all is the check.
  CToolStarlingImage::cutImageWidth(nullptr, 0.5, 200);
  CToolStarlingImage::cutImageWidth2(nullptr, 0.25, 0.75, 200);
}

// The band runs from texel 50 to 150, so it is 100 wide. It starts at the image's own x of 7 and
// is not moved right by the 50 texels cut off: picture x 7 + 45 shows texel 50 + 45 = 95.
TEST(CToolStarlingImageTest, CutImageWidth2ShowsTheBandInPlace) {
  auto image = std::make_shared<gpu::Image>(halves(200, 10, 100));
  image->setX(7);
  CToolStarlingImage::cutImageWidth2(image, 0.25, 0.75, 200);
  EXPECT_DOUBLE_EQ(image->width(), 100);
  EXPECT_EQ(image->x(), 7);
  EXPECT_EQ(image->getTexCoords(0), (fl::Point{0.25, 0}));
  EXPECT_EQ(image->getTexCoords(2), (fl::Point{0.25, 1}));
  EXPECT_EQ(image->getTexCoords(1), (fl::Point{0.75, 0}));
  EXPECT_EQ(image->getTexCoords(3), (fl::Point{0.75, 1}));
  auto px = drawn(*image, 200, 10);
  EXPECT_EQ(rgb(px, 7 + 45, 5), 0xFF0000u);  // texture x 95
  EXPECT_EQ(rgb(px, 7 + 55, 5), 0x0000FFu);  // texture x 105
  EXPECT_EQ(rgb(px, 7 + 101, 5), 0u);
}

// Three by two copies of a 4 x 4 tile make 12 x 8. The far corner's coordinates (3, 2) go past 1,
// which shows copies only while the texture repeats. Columns 1, 5 and 9 are the same tile column,
// and row 6 lies in the second row of copies.
TEST(CToolStarlingImageTest, TileRepeatsTheBitmap) {
  auto bd = std::make_shared<fl::BitmapData>(4, 4, true, 0xFFFF0000);
  bd->fillRect({2, 0, 2, 4}, 0xFF0000FF);
  auto image = CToolStarlingImage::Tile(fl::Bitmap(bd), 3, 2);
  EXPECT_EQ(image->width(), 12);
  EXPECT_EQ(image->height(), 8);
  EXPECT_TRUE(image->texture()->repeat());
  EXPECT_EQ(image->getTexCoords(3), (fl::Point{3, 2}));
  auto px = drawn(*image, 16, 10);
  for (int x : {1, 5, 9}) EXPECT_EQ(rgb(px, x, 6), 0xFF0000u) << x;
  for (int x : {3, 7, 11}) EXPECT_EQ(rgb(px, x, 1), 0x0000FFu) << x;
  EXPECT_EQ(rgb(px, 13, 1), 0u);
}

// The filter must carry the same 20 matrix values as grey(0). Pure red then gives 78.7 in each
// channel, rounded to 79, which is 0x4F.
TEST(CToolStarlingImageTest, TheGrayFilterGreysWhatItsObjectDraws) {
  auto filter = CToolStarlingImage::CreateGrayFilter();
  auto grey = CColorMatrices::grey(0);
  for (size_t i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(filter->matrix()[i], grey[i]) << i;
  auto q = std::make_shared<gpu::Quad>(10, 10, 0xFF0000);
  q->setFilter(filter);
  uint32_t c = rgb(drawn(*q, 10, 10), 5, 5);
  EXPECT_EQ(c, 0x4F4F4Fu);  // 0.3086 x 255
}

// The atlas takes the object's own size, whatever its position: x 30 adds nothing to the width of
// 382, and the card still stands at 30 afterwards.
TEST(CToolStarlingImageTest, AnObjectLargerThan512FitsItsAtlas) {
  auto card = std::make_shared<gpu::Quad>(382, 578, 0x00FF00);
  card->setX(30);
  auto atlas = CToolStarlingImage::drawStarlingToTexture(*card);
  EXPECT_EQ(atlas->width(), 382);
  EXPECT_EQ(atlas->height(), 578);
  auto t = atlas->getTexture("t");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->height(), 578);
  EXPECT_EQ(card->x(), 30);
}

TEST(CToolStarlingImageTest, TheImageOfAnObjectFreesItsAtlasWithItself) {
  auto q = std::make_shared<gpu::Quad>(30, 20, 0x00FF00);
  auto image = CToolStarlingImage::drawStarlingToImage(*q);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 30);
  EXPECT_EQ(rgb(drawn(*image, 30, 20), 29, 19), 0x00FF00u);
  // Taken before the dispose, so the atlas can still be asked about its state afterwards.
  auto atlas = image->texture()->parent();
  ASSERT_TRUE(atlas);
  image->dispose();
  EXPECT_TRUE(atlas->disposed());
  EXPECT_TRUE(image->texture()->disposed());
}

// The sprite's x of 100 must not shift the drawing. The two rectangles span 0 to 16, and the gap
// between 10 and 14 stays transparent, so the black ground shows at 12.
TEST(CToolStarlingImageTest, AFlashObjectIsDrawnAtItsOwnCoordinatesOnTransparency) {
  auto s = std::make_shared<fl::Sprite>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawRect(0, 0, 10, 6);
  s->graphics().drawRect(14, 0, 2, 6);
  s->graphics().endFill();
  s->setX(100);
  auto image = CToolStarlingImage::drawFlashToImage(*s);
  ASSERT_TRUE(image->texture());
  EXPECT_EQ(image->width(), 16);
  EXPECT_EQ(image->texture()->format(), "bgra");
  EXPECT_FALSE(image->texture()->mipMapping());
  auto px = drawn(*image, 16, 6);
  EXPECT_EQ(rgb(px, 1, 1), 0xFF0000u);
  EXPECT_EQ(rgb(px, 12, 1), 0u);
}

class ScreenshotTest : public GpuEngineTest {};

// The green Flash sprite covers the whole stage and would hide both sampled points if it were
// included. At scale 0.5 the quad at 200..300 lands on 100..150, so (125, 25) is its middle; (10,
// 300) shows the stage colour.
TEST_F(ScreenshotTest, AScreenshotHoldsTheGpuStageAloneAtItsScale) {
  starling->stage()->setColor(0x102030);
  auto q = std::make_shared<gpu::Quad>(100, 100, 0xFF0000);
  q->setX(200);
  root->addChild(q);
  auto flash = std::make_shared<fl::Sprite>();
  flash->graphics().beginFill(0x00FF00);
  flash->graphics().drawRect(0, 0, 960, 640);
  flash->graphics().endFill();
  stage->addChild(flash);
  auto shot = CToolStarlingImage::takeScreenshot(0.5);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 480);
  EXPECT_EQ(shot->height(), 320);
  EXPECT_TRUE(shot->transparent());
  EXPECT_EQ(shot->getPixel32(125, 25), 0xFFFF0000u);
  EXPECT_EQ(shot->getPixel32(10, 300), 0xFF102030u);
  stage->removeChild(flash);
}

}  // namespace
