/*
 * Draws quads into a RenderTexture and reads single texels back. Each test probes one point a quad
 * should cover and often one it should leave alone, which shows both where a drawing landed and
 * whether earlier ones survived. The last test follows a sub-texture that shares its parent's
 * pixels and lifetime.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>

#include "fl/Bitmap.h"
#include "gpu/Image.h"
#include "gpu/RenderTexture.h"

using namespace gpu;

namespace {

// The texture's pixel (ARGB, not premultiplied).
uint32_t texel(const Texture& t, int x, int y) {
  // The copied surface belongs to the caller, so it is destroyed here once the bitmap is made.
  cairo_surface_t* s = t.copyPixels();
  auto bd = fl::BitmapData::fromSurface(s);
  cairo_surface_destroy(s);
  return bd->getPixel32(x, y);
}

std::shared_ptr<Quad> quad(double w, double h, uint32_t color, double x = 0, double y = 0) {
  auto q = std::make_shared<Quad>(w, h, color);
  q->setX(x);
  q->setY(y);
  return q;
}

TEST(RenderTextureTest, StartsTransparentInBgraAndKeepsItsSize) {
  RenderTexture rt(20, 10);
  EXPECT_EQ(rt.width(), 20);
  EXPECT_EQ(rt.height(), 10);
  EXPECT_EQ(rt.format(), "bgra");
  EXPECT_TRUE(rt.isPersistent());
  EXPECT_EQ(texel(rt, 5, 5), 0u);
}

TEST(RenderTextureTest, APersistentTextureKeepsEarlierDrawingsAnotherClearsThem) {
  for (bool persistent : {true, false}) {
    RenderTexture rt(20, 10, persistent);
    rt.draw(*quad(5, 5, 0xFF0000));
    rt.draw(*quad(5, 5, 0x00FF00, 10, 0));
    EXPECT_EQ(texel(rt, 2, 2), persistent ? 0xFFFF0000u : 0u) << persistent;
    EXPECT_EQ(texel(rt, 12, 2), 0xFF00FF00u) << persistent;
  }
}

TEST(RenderTextureTest, AMatrixStandsInForTheObjectsOwnTransformation) {
  RenderTexture rt(20, 10);
  auto q = quad(4, 4, 0xFF0000, 1, 1);
  Matrix m = Matrix::translation(12, 4);
  // The quad covers 12 to 16 across and 4 to 8 down; its own position (1, 1) is not added.
  rt.draw(*q, &m);
  EXPECT_EQ(texel(rt, 2, 2), 0u);
  EXPECT_EQ(texel(rt, 13, 5), 0xFFFF0000u);
  EXPECT_EQ(q->x(), 1);
}

TEST(RenderTextureTest, AlphaMultipliesTheObjectsOwnAndInvisibleObjectsDrawNothing) {
  RenderTexture rt(20, 10);
  auto q = quad(4, 4, 0xFFFFFF);
  q->setAlpha(0.5);
  rt.draw(*q, nullptr, 0.5);
  // 0.5 * 0.5 of 255 is 63.75, with a margin for rounding.
  EXPECT_NEAR(double(texel(rt, 1, 1) >> 24), 255 * 0.25, 1.5);
  auto hidden = quad(4, 4, 0xFFFFFF, 10, 0);
  hidden->setVisible(false);
  rt.draw(*hidden);
  EXPECT_EQ(texel(rt, 11, 1), 0u);
}

TEST(RenderTextureTest, SubTexturesShowLaterDrawingsAndStopWithTheirParent) {
  auto rt = std::make_shared<RenderTexture>(20, 10);
  auto sub = Texture::fromTexture(rt, {10, 0, 10, 10});
  rt->draw(*quad(20, 10, 0x0000FF));
  // Texel (0, 0) is the parent's (10, 0), drawn after the sub-texture was made.
  EXPECT_EQ(texel(*sub, 0, 0), 0xFF0000FFu);
  rt->dispose();
  EXPECT_TRUE(sub->disposed());
  rt->draw(*quad(20, 10, 0x0000FF));  // nothing to draw into: no crash
}

}  // namespace
