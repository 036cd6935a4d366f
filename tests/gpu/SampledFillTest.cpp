// The own sampler of turned and scaled pictures: whole texels copied where the texel centres meet the
// pixel centres, the 7-bit bilinear weights between them, OVER compositing and the target's edges.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numbers>
#include <vector>

#include "gpu/SampledFill.h"

using gpu::PixelBox;
using gpu::PixelRows;

namespace {

// Pixels in a vector, one word each.
struct Pixels {
  int width, height;
  std::vector<uint32_t> words;
  Pixels(int w, int h, uint32_t fill = 0) : width(w), height(h), words(size_t(w) * size_t(h), fill) {}
  uint32_t& at(int x, int y) { return words[size_t(y) * size_t(width) + size_t(x)]; }
  PixelRows rows() { return {reinterpret_cast<unsigned char*>(words.data()), width, height, width * 4}; }
  PixelBox all() const { return {0, 0, width, height}; }
};

// A grey of the level, opaque.
constexpr uint32_t grey(uint32_t level) { return 0xFF000000u | level << 16 | level << 8 | level; }

// Eight by eight texels, each of its own colour, some translucent (premultiplied).
Pixels distinct() {
  Pixels p(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t a = (x + y) % 3 == 0 ? 0x80 : 0xFF;
      p.at(x, y) = a << 24 | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | uint32_t(x + y);
    }
  return p;
}

}  // namespace

TEST(SampledFillTest, WithoutTurnOrScaleThePictureIsCopiedTexelForTexel) {
  Pixels source = distinct();
  struct Case {
    const char* what;
    gpu::Rectangle region;
    fl::Matrix toDevice;
    int dx, dy;  // where texel (0, 0) of the source lands
  } cases[] = {
      {"the whole source at the origin", {0, 0, 8, 8}, {}, 0, 0},
      {"a region of it moved by whole pixels", {2, 1, 4, 5}, fl::Matrix::translation(3, 2), 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels target(12, 12);
    gpu::sampledFill(target.rows(), target.all(), source.rows(), c.region, c.toDevice, 1);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const int sx = x - c.dx, sy = y - c.dy;
        const bool inRegion = sx >= c.region.x && sx < c.region.right() && sy >= c.region.y && sy < c.region.bottom();
        EXPECT_EQ(target.at(x, y), inRegion ? source.at(sx, sy) : 0u) << x << "," << y;
      }
  }
}

TEST(SampledFillTest, AQuarterTurnPutsEachTexelWhereItTurnsTo) {
  // Four by two texels turned a quarter clockwise: texel (x, y) lands on pixel (1 - y, x).
  Pixels source(4, 2);
  const uint32_t texels[2][4] = {{grey(10), grey(20), grey(30), grey(40)}, {grey(50), grey(60), grey(70), grey(80)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) source.at(x, y) = texels[y][x];
  Pixels target(3, 5, 0xFF0000FFu);
  gpu::sampledFill(target.rows(), target.all(), source.rows(), {0, 0, 4, 2}, {0, 1, -1, 0, 2, 0}, 1);
  const uint32_t blue = 0xFF0000FFu;
  const uint32_t expected[5][3] = {{grey(50), grey(10), blue},
                                   {grey(60), grey(20), blue},
                                   {grey(70), grey(30), blue},
                                   {grey(80), grey(40), blue},
                                   {blue, blue, blue}};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(SampledFillTest, ScalingBlendsNeighbouringTexelsWithSevenBitWeights) {
  // Texels 1 and 2 of a row of four, twice as wide, one pixel in: pixel centres at texels 1.25, 1.75,
  // 2.25 and 2.75, each between the two nearest texel centres (weights of 128ths, rounded down).
  Pixels source(4, 1);
  source.at(0, 0) = grey(0);
  source.at(1, 0) = grey(128);
  source.at(2, 0) = grey(255);
  source.at(3, 0) = grey(0);
  Pixels target(6, 1);
  gpu::sampledFill(target.rows(), target.all(), source.rows(), {1, 0, 2, 1}, {2, 0, 0, 1, -1, 0}, 1);
  const uint32_t expected[6] = {
      0,
      grey(96),   // (0 x 32 + 128 x 96) / 128
      grey(159),  // (128 x 96 + 255 x 32) / 128 = 159.75
      grey(223),  // (128 x 32 + 255 x 96) / 128 = 223.25
      grey(191),  // (255 x 96 + 0 x 32) / 128 = 191.25
      0,
  };
  for (int x = 0; x < 6; ++x) EXPECT_EQ(target.at(x, 0), expected[x]) << x;
}

TEST(SampledFillTest, AMagnifiedPlainPictureKeepsItsOneDifferentTexel) {
  // Four by four texels of grey 200 but texel (2, 1) of grey 40, sixteen times as large over 64 x 64
  // pixels: pixel x samples between texels floor((x + 0.5) / 16 - 0.5) and the next, so only pixels
  // 24..55 across and 8..39 down meet the dark texel; inside the source's texels (pixels 8..55) all
  // others are the plain grey.
  Pixels source(4, 4, grey(200));
  source.at(2, 1) = grey(40);
  Pixels target(64, 64);
  gpu::sampledFill(target.rows(), target.all(), source.rows(), {0, 0, 4, 4}, fl::Matrix::scaling(16, 16), 1);
  for (int y = 8; y < 56; ++y)
    for (int x = 8; x < 56; ++x)
      if (x < 24 || y >= 40) {
        EXPECT_EQ(target.at(x, y), grey(200)) << x << "," << y;
      }
  // At (40, 24) the sample lies a 32nd past the dark texel's centre each way: weights 124 and 4 of
  // 128, (40 x 124 + 200 x 4) x 124 + 200 x 128 x 4 = 816640, / 16384 = 49.8.
  EXPECT_EQ(target.at(40, 24), grey(49));
  // At (24, 8) the dark texel is the bottom right one, at weights 4 and 4: 199.8.
  EXPECT_EQ(target.at(24, 8), grey(199));
  EXPECT_EQ(target.at(23, 8), grey(200));
}

TEST(SampledFillTest, TranslucentPicturesAndAlphaCompositeOverTheDestination) {
  struct Case {
    const char* what;
    uint32_t texel;
    double alpha;
    uint32_t expected;  // over opaque blue
  } cases[] = {
      // 0x40 red at alpha 0x80: blue keeps 127 of 255.
      {"a translucent texel", 0x80400000u, 1, 0xFF40007Fu},
      // An opaque red at half alpha becomes 0x80 red over the blue.
      {"an opaque texel at half alpha", 0xFFFF0000u, 0.5, 0xFF80007Fu},
      {"an opaque texel", 0xFFFF0000u, 1, 0xFFFF0000u},
      {"a clear texel", 0, 1, 0xFF0000FFu},
      {"alpha 0", 0xFFFF0000u, 0, 0xFF0000FFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels source(4, 4, c.texel);
    Pixels target(4, 4, 0xFF0000FFu);
    gpu::sampledFill(target.rows(), target.all(), source.rows(), {0, 0, 4, 4}, {}, c.alpha);
    for (uint32_t p : target.words) EXPECT_EQ(p, c.expected);
  }
}

TEST(SampledFillTest, OnlyPixelsOfTheTargetAndTheBoxAreTouched) {
  // The target sits among guard words: nothing outside its rows and columns, nor outside the box,
  // may change.
  Pixels source(16, 16, grey(200));
  const uint32_t guard = 0x12345678u;
  struct Case {
    const char* what;
    fl::Matrix toDevice;
    PixelBox box;
  } cases[] = {
      {"moved past the top left", fl::Matrix::translation(-5, -7), {0, 0, 8, 8}},
      {"moved past the bottom right", fl::Matrix::translation(4, 3), {0, 0, 8, 8}},
      {"turned and scaled over the whole target", {1.5, 0.8, -0.8, 1.5, 6, -4}, {0, 0, 8, 8}},
      {"a box past the target's edges", fl::Matrix::translation(-2, -2), {-10, -10, 100, 100}},
      {"a box inside the target", {}, {2, 3, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 8 x 8 pixels in a 12-word stride, with 3 guard rows above and below.
    std::vector<uint32_t> words(12 * 14, guard);
    PixelRows target{reinterpret_cast<unsigned char*>(words.data() + 3 * 12), 8, 8, 12 * 4};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) words[size_t(3 + y) * 12 + size_t(x)] = 0;
    gpu::sampledFill(target, c.box, source.rows(), {0, 0, 16, 16}, c.toDevice, 1);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 12; ++x) {
        const uint32_t w = words[size_t(y) * 12 + size_t(x)];
        const int ty = y - 3;
        const bool inTarget = ty >= 0 && ty < 8 && x < 8;
        const bool inBox = inTarget && x >= c.box.x0 && x < c.box.x1 && ty >= c.box.y0 && ty < c.box.y1;
        if (!inTarget) {
          EXPECT_EQ(w, guard) << x << "," << y;
        } else if (!inBox) {
          EXPECT_EQ(w, 0u) << x << "," << ty;
        }
      }
    // Where the picture lies wholly over a pixel of the box, the pixel is the (uniform) texel.
    if (c.box.x0 == 2) {
      EXPECT_EQ(words[size_t(3 + 3) * 12 + 2], grey(200));
    }
  }
  // Moved past the top left, the source's texels (5..7, 7) show in the target's top row.
  Pixels target(8, 8);
  gpu::sampledFill(target.rows(), target.all(), source.rows(), {0, 0, 16, 16}, fl::Matrix::translation(-5, -7), 1);
  EXPECT_EQ(target.at(0, 0), grey(200));
  EXPECT_EQ(target.at(7, 7), grey(200));
}

TEST(SampledFillTest, ATurnedPictureDrawnThroughCairoMatchesCairosOwnInsideAndNearlyOnItsEdges) {
  // A 24 x 24 picture of stripes turned by 30 degrees and scaled by 1.5 onto 48 x 48 pixels, drawn by
  // sampledDraw and by cairo's own bilinear pattern and fill.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24);
  {
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture));
    const int stride = cairo_image_surface_get_stride(picture) / 4;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) data[y * stride + x] = (x / 3 + y / 5) % 2 ? grey(230) : 0xFF204060u;
    cairo_surface_mark_dirty(picture);
  }
  auto draw = [&](bool own) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_translate(cr, 20, 2);
    cairo_rotate(cr, std::numbers::pi / 6);
    cairo_scale(cr, 1.5, 1.5);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr, 0, 0, 24, 24);
    if (own) {
      EXPECT_TRUE(gpu::sampledDraw(cr, picture, {0, 0, 24, 24}, 1));
    } else {
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
  };
  cairo_surface_t* own = draw(true);
  cairo_surface_t* theirs = draw(false);
  int edgeMost = 0, insideMost = 0;
  const int stride = cairo_image_surface_get_stride(own) / 4;
  const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(own));
  const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(theirs));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      int most = 0;
      for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a[y * stride + x] >> shift) & 0xFF) - int((b[y * stride + x] >> shift) & 0xFF)));
      // The picture's own coordinates of the pixel's centre: more than a pixel inside is "inside".
      const double px = x + 0.5 - 20, py = y + 0.5 - 2, c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
      const double u = (c * px + s * py) / 1.5, v = (-s * px + c * py) / 1.5;
      const bool inside = u > 1 && u < 23 && v > 1 && v < 23;
      (inside ? insideMost : edgeMost) = std::max(inside ? insideMost : edgeMost, most);
    }
  // Inside, the two differ by the rounding of the texel coordinates at most: a step of a 128th of
  // the weight between stripes about 200 levels apart.
  EXPECT_LE(insideMost, 2);
  EXPECT_LE(edgeMost, 12);
  std::printf("inside up to %d levels apart, on the edge up to %d\n", insideMost, edgeMost);
  cairo_surface_destroy(own);
  cairo_surface_destroy(theirs);
  cairo_surface_destroy(picture);
}
