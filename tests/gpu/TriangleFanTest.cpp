/*
 * Draws small triangle fans onto 16 x 16 bitmaps and compares single pixels with the colours their
 * texture coordinates should pick. The picture has a different colour in each quarter, so a wrong
 * mapping shows as a wrong colour at a known point. A fan gets its vertices and a material, is
 * rendered through cairo onto black, and is read back without alpha. The bounds test needs no
 * drawing.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "fl/Bitmap.h"
#include "gpu/TriangleFan.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

// Four 8 x 8 quarters: red, green / blue, white.
std::shared_ptr<fl::BitmapData> quarters() {
  auto bd = std::make_shared<fl::BitmapData>(16, 16, false, 0xFFFF0000);
  bd->fillRect({8, 0, 8, 8}, 0xFF00FF00);
  bd->fillRect({0, 8, 8, 8}, 0xFF0000FF);
  bd->fillRect({8, 8, 8, 8}, 0xFFFFFFFF);
  return bd;
}

// NONE is the black of the empty surface; no quarter of the picture is black, so it means that
// nothing was painted.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, NONE = 0;

// Draws the fan on a 16 x 16 black surface; answers it.
std::shared_ptr<fl::BitmapData> drawn(const TriangleFan& fan) {
  auto bd = std::make_shared<fl::BitmapData>(16, 16, false, 0xFF000000);
  cairo_t* cr = cairo_create(bd->surface());
  DisplayObjectContainer::drawChild(cr, fan, Matrix(), 1);
  // A cairo context keeps its error status, so one check after the drawing is enough; it must come
  // before cairo_destroy.
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(bd->surface());
  return bd;
}

uint32_t at(const std::shared_ptr<fl::BitmapData>& bd, int x, int y) {
  return bd->getPixel32(x, y) & 0xFFFFFF;
}

// The 16 x 16 square as a fan around its centre, texture coordinates u0..u1 across and v0..v1 down.
void square(TriangleFan& fan, double u0, double v0, double u1, double v1) {
  // The centre takes the mean of the corner coordinates, so the four triangles join into one even
  // mapping.
  fan.addVertex(8, 8, (u0 + u1) / 2, (v0 + v1) / 2);
  fan.addVertex(0, 0, u0, v0);
  fan.addVertex(16, 0, u1, v0);
  fan.addVertex(16, 16, u1, v1);
  fan.addVertex(0, 16, u0, v1);
  // The first corner comes again because the fan does not close itself; without it the left
  // triangle would be missing.
  fan.addVertex(0, 0, u0, v0);
}

}  // namespace

class TriangleFanTest : public ManualLoopTest {};

TEST_F(TriangleFanTest, EachTriangleShowsTheTextureUnderItsOwnMap) {
  auto root = Texture::fromBitmapData(quarters(), false);
  // The right half of the picture: texture coordinates still run across the whole picture.
  auto rightHalf = Texture::fromTexture(root, {8, 0, 8, 16});
  struct Case {
    const char* name;
    std::shared_ptr<Texture> texture;
    double u0, v0, u1, v1;
    uint32_t tl, tr, bl, br;
  } cases[] = {
      {"whole", root, 0, 0, 1, 1, R, G, B, W},
      {"mirrored", root, 1, 0, 0, 1, G, R, W, B},
      {"upside down", root, 0, 1, 1, 0, B, W, R, G},
      {"left half stretched", root, 0, 0, 0.5, 1, R, R, B, B},
      {"a region adds no offset", rightHalf, 0, 0, 0.5, 1, R, R, B, B},
  };
  // In the two left-half cases pixel 13 has u = 13.5 / 16 x 0.5, about 0.42: column 6 of 16, still
  // red. A region offset of 8 would land in green.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TriangleFan fan;
    square(fan, c.u0, c.v0, c.u1, c.v1);
    fan.setMaterial(std::make_shared<TextureMaterial>(c.texture));
    auto bd = drawn(fan);
    // The centres of these pixels, such as (2.5, 2.5), lie on the diagonals where two triangles
    // meet, so black showing through a seam would fail the exact comparison.
    EXPECT_EQ(at(bd, 2, 2), c.tl);
    EXPECT_EQ(at(bd, 13, 2), c.tr);
    EXPECT_EQ(at(bd, 2, 13), c.bl);
    EXPECT_EQ(at(bd, 13, 13), c.br);
  }
}

TEST_F(TriangleFanTest, TrianglesRunFromTheCentreToEachNeighbouringPair) {
  // Centre top-left, then top-right, bottom-right, bottom-left: two triangles cover the square; the
  // last vertex does not close back to the first outline vertex.
  auto root = Texture::fromBitmapData(quarters(), false);
  TriangleFan fan;
  fan.addVertex(0, 0, 0, 0);
  fan.addVertex(16, 0, 1, 0);
  fan.addVertex(16, 16, 1, 1);
  fan.setMaterial(std::make_shared<TextureMaterial>(root));
  auto bd = drawn(fan);
  EXPECT_EQ(at(bd, 13, 2), G);
  EXPECT_EQ(at(bd, 13, 13), W);
  EXPECT_EQ(at(bd, 2, 13), NONE);  // below the diagonal: no triangle yet
  // The fan has been drawn already; a vertex added afterwards must appear in the next drawing.
  fan.addVertex(0, 16, 0, 1);
  EXPECT_EQ(at(drawn(fan), 2, 13), B);
  EXPECT_EQ(fan.vertices().size(), 4u);
  EXPECT_EQ(fan.vertices()[3].v, 1);
}

TEST_F(TriangleFanTest, TheMaterialColourMultipliesTheTexture) {
  auto white = Texture::fromBitmapData(std::make_shared<fl::BitmapData>(16, 16, false, 0xFFFFFFFF), false);
  TriangleFan fan;
  square(fan, 0, 0, 1, 1);
  fan.setMaterial(std::make_shared<TextureMaterial>(white, 0x00FF00));
  EXPECT_EQ(at(drawn(fan), 4, 4), G);
}

TEST_F(TriangleFanTest, WhatDrawsNothing) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    bool material, disposed;
    std::vector<std::array<double, 4>> vertices;  // x, y, u, v
  } cases[] = {
      {"no material", false, false, {{8, 8, 0.5, 0.5}, {0, 0, 0, 0}, {16, 0, 1, 0}, {16, 16, 1, 1}}},
      {"two vertices", true, false, {{0, 0, 0, 0}, {16, 16, 1, 1}}},
      {"texture disposed", true, true, {{8, 8, 0.5, 0.5}, {0, 0, 0, 0}, {16, 0, 1, 0}, {16, 16, 1, 1}}},
      {"not a number", true, false, {{nan, 8, 0.5, 0.5}, {0, 0, 0, 0}, {16, 0, 1, 0}, {16, 16, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = Texture::fromBitmapData(quarters(), false);
    TriangleFan fan;
    for (const auto& v : c.vertices) fan.addVertex(v[0], v[1], v[2], v[3]);
    if (c.material) fan.setMaterial(std::make_shared<TextureMaterial>(root));
    // Disposed only after the material was made from it, so the fan meets the disposed texture
    // while drawing.
    if (c.disposed) root->dispose();
    auto bd = drawn(fan);
    for (int y = 1; y < 16; y += 4)
      for (int x = 1; x < 16; x += 4) EXPECT_EQ(at(bd, x, y), NONE) << x << "," << y;
  }
}

TEST_F(TriangleFanTest, BoundsCoverTheVerticesAndClearEmptiesThem) {
  TriangleFan fan;
  EXPECT_TRUE(fan.localBounds().isEmpty());
  fan.addVertex(5, 6);
  fan.addVertex(-3, 10);
  // Its y of 100 would raise the height to 98; the expected 8 (10 - 2) shows that the whole vertex
  // is left out, not just its x.
  fan.addVertex(std::nan(""), 100);
  fan.addVertex(9, 2);
  Rectangle b = fan.localBounds();
  EXPECT_EQ(b.x, -3);
  EXPECT_EQ(b.y, 2);
  EXPECT_EQ(b.width, 12);
  EXPECT_EQ(b.height, 8);
  fan.clear();
  EXPECT_TRUE(fan.vertices().empty());
  EXPECT_TRUE(fan.localBounds().isEmpty());
}
