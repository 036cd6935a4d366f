/*
 * Checks how textures are made from bitmap data, PNG bytes and ATF containers, and how an image
 * puts them on screen. Most tests use one 16 x 16 picture with a different colour in each quarter,
 * so a single pixel tells which part of the texture ended up there. A texture or a region of one
 * is wrapped in an image, the image is rendered by cairo onto a black surface, and chosen pixels
 * are compared. Smoothing is switched off before drawing, because blending at the quarters' edges
 * would spoil exact comparisons.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "gpu/Atf.h"
#include "gpu/Image.h"
#include "gpu/Log.h"
#include "gpu/Texture.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

// Four 8 x 8 quarters: red, green / blue, white.
std::shared_ptr<fl::BitmapData> quarters() {
  // Filled red as a whole, then three quarters are painted over; the upper left one keeps the
  // fill.
  auto bd = std::make_shared<fl::BitmapData>(16, 16, false, 0xFFFF0000);
  bd->fillRect({8, 0, 8, 8}, 0xFF00FF00);
  bd->fillRect({0, 8, 8, 8}, 0xFF0000FF);
  bd->fillRect({8, 8, 8, 8}, 0xFFFFFFFF);
  return bd;
}

// Without alpha, to match what at returns.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;

// Draws the image on a size x size black surface; answers it.
std::shared_ptr<fl::BitmapData> drawn(const Image& image, int size = 16) {
  // Alpha is passed as a fixed 1, so the image's own alpha has no part in the result; its position
  // and scale come in through the matrix. Black means that nothing was drawn there.
  auto bd = std::make_shared<fl::BitmapData>(size, size, false, 0xFF000000);
  cairo_t* cr = cairo_create(bd->surface());
  image.render(cr, image.transformationMatrix(), 1);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(bd->surface());
  return bd;
}

uint32_t at(const std::shared_ptr<fl::BitmapData>& bd, int x, int y) { return bd->getPixel32(x, y) & 0xFFFFFF; }

// The bitmap data as a PNG file, written by cairo.
std::string pngOf(const fl::BitmapData& data) {
  std::string png;
  // cairo hands the file over in pieces, so each piece is appended. The callback is a C function
  // pointer and can't capture, which is why the string travels as the closure argument.
  cairo_surface_write_to_png_stream(
      data.surface(),
      [](void* out, const unsigned char* bytes, unsigned int n) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(bytes), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  return png;
}

}  // namespace

class TextureTest : public ManualLoopTest {};

TEST_F(TextureTest, ATextureOfBitmapDataCopiesItOnceAndKeepsItsFlags) {
  auto data = quarters();
  auto t = Texture::fromBitmapData(data, false, false, 1, "bgra", false);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->mipMapping());
  EXPECT_FALSE(t->repeat());
  EXPECT_EQ(t->format(), "bgra");
  EXPECT_EQ(t->width(), 16);
  // Changing or disposing one side leaves the other.
  data->fillRect(data->rect(), 0xFF000000);
  // Drawn only after the source was painted black, so red at (2, 2) can only come from the
  // texture's own copy.
  Image image(t);
  image.setSmoothing(false);
  EXPECT_EQ(at(drawn(image), 2, 2), R);
  data = quarters();
  t->dispose();
  EXPECT_FALSE(data->disposed());

  fl::Bitmap bitmap(quarters());
  auto fromBitmap = Texture::fromBitmap(bitmap, true, true, 2, "bgra", true);
  ASSERT_TRUE(fromBitmap);
  EXPECT_TRUE(fromBitmap->mipMapping());
  EXPECT_TRUE(fromBitmap->optimizedForRenderTexture());
  EXPECT_EQ(fromBitmap->scale(), 2);
  EXPECT_TRUE(fromBitmap->repeat());
  // No bitmap data gives no texture rather than an error.
  EXPECT_EQ(Texture::fromBitmapData(nullptr), nullptr);
}

TEST_F(TextureTest, ANewTextureKeepsTheImageSize) {
  auto small = Texture::fromBitmapData(std::make_shared<fl::BitmapData>(4, 4, false, 0xFFFF0000));
  Image image(small);
  image.setSmoothing(false);
  // The image keeps the 4 x 4 it took from its first texture; only readjustSize, called at the
  // end, takes over the new texture's 16.
  image.setTexture(Texture::fromBitmapData(quarters()));
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(image.height(), 4);
  // The 16 x 16 picture squeezed into 4 x 4: each quarter is 2 x 2.
  auto bd = drawn(image);
  EXPECT_EQ(at(bd, 0, 0), R);
  EXPECT_EQ(at(bd, 3, 0), G);
  EXPECT_EQ(at(bd, 0, 3), B);
  EXPECT_EQ(at(bd, 3, 3), W);
  // Just outside the 4 x 4 image, so the larger picture must not spill over.
  EXPECT_EQ(at(bd, 5, 5), 0u);
  image.readjustSize();
  EXPECT_EQ(image.width(), 16);
}

TEST_F(TextureTest, TextureCoordinatesMapEachCornerOfTheImage) {
  auto root = Texture::fromBitmapData(quarters(), false);
  struct Case {
    const char* name;
    // One pair for each corner in the order upper left, upper right, lower left, lower right, as
    // shares of the texture's size. In the mirrored case the upper left corner takes (1, 0), the
    // texture's upper right, so green appears there.
    fl::Point coords[4];
    uint32_t tl, tr, bl, br;  // colours near the image's corners
  } cases[] = {
      {"default", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, R, G, B, W},
      {"mirrored", {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, G, R, W, B},
      {"upside down", {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, B, W, R, G},
      {"top half stretched", {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}}, R, G, R, G},
      {"right half", {{0.5, 0}, {1, 0}, {0.5, 1}, {1, 1}}, G, G, W, W},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image(root);
    image.setSmoothing(false);
    for (int v = 0; v < 4; ++v) image.setTexCoords(v, c.coords[v]);
    EXPECT_EQ(image.getTexCoords(1).x, c.coords[1].x);
    auto bd = drawn(image);
    // Pixels 2 and 13 lie well inside the quarters of the 16-wide result, away from the borders at
    // 8.
    EXPECT_EQ(at(bd, 2, 2), c.tl);
    EXPECT_EQ(at(bd, 13, 2), c.tr);
    EXPECT_EQ(at(bd, 2, 13), c.bl);
    EXPECT_EQ(at(bd, 13, 13), c.br);
  }
}

TEST_F(TextureTest, TextureCoordinatesAreRelativeToAnAtlasRegion) {
  auto root = Texture::fromBitmapData(quarters(), false);
  // The region of the two right quarters: green over white.
  auto region = Texture::fromTexture(root, {8, 0, 8, 16});
  Image image(region);
  image.setSmoothing(false);
  // Upside down within the region: white on top.
  image.setTexCoords(0, {0, 1});
  image.setTexCoords(1, {1, 1});
  image.setTexCoords(2, {0, 0});
  image.setTexCoords(3, {1, 0});
  auto bd = drawn(image);
  EXPECT_EQ(at(bd, 4, 2), W);
  EXPECT_EQ(at(bd, 4, 13), G);
  EXPECT_EQ(at(bd, 12, 8), 0u);  // outside the 8-wide image
}

TEST_F(TextureTest, ATrimmedRegionIsDrawnOffsetInsideItsFrame) {
  auto root = Texture::fromBitmapData(quarters(), false);
  // The two right quarters (green over white, 8 x 16) trimmed from a 16 x 20 picture: 4 clear columns
  // on the left, 2 clear rows on top.
  auto trimmed = Texture::fromTexture(root, {8, 0, 8, 16}, fl::Rectangle{-4, -2, 16, 20});
  struct Spot {
    int x, y;
    uint32_t colour;
  };
  // Where the spots come from: the image stands at (3, 5), so the region covers x from 3 + 4 = 7
  // to 14 and y from 5 + 2 = 7 to 22, with white starting at row 15. At double width the clear
  // margin doubles too: x runs from 3 + 8 = 11 to 26. A red tint multiplies the colours, so green
  // turns black and white turns red.
  struct Case {
    const char* what;
    void (*change)(Image&);
    double width, height;
    std::vector<Spot> spots;  // on the surface; the image stands at (3, 5)
  } cases[] = {
      {"as it is", [](Image&) {}, 16, 20,
       {{7, 7, G}, {14, 14, G}, {7, 15, W}, {14, 22, W}, {6, 10, 0}, {15, 10, 0}, {10, 6, 0}, {10, 23, 0}}},
      {"its frame stretched twice as wide", [](Image& i) { i.setScaleX(2); }, 32, 20,
       {{11, 7, G}, {26, 22, W}, {10, 10, 0}, {27, 10, 0}}},
      {"tinted", [](Image& i) { i.setColor(0xFF0000); }, 16, 20, {{7, 7, 0}, {7, 15, R}, {6, 15, 0}}},
      {"upside down", [](Image& i) {
         // The clear rows above and below are both 2, so turning the picture over swaps the
         // colours but leaves the covered rows at 7 to 22.
         i.setTexCoords(0, {0, 1});
         i.setTexCoords(1, {1, 1});
         i.setTexCoords(2, {0, 0});
         i.setTexCoords(3, {1, 0});
       },
       16, 20, {{8, 8, W}, {13, 21, G}, {6, 10, 0}, {10, 6, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image(trimmed);
    image.setSmoothing(false);
    image.setX(3);
    image.setY(5);
    c.change(image);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    // The stretched image reaches x = 3 + 32 = 35, beyond the usual 16-pixel surface.
    auto bd = drawn(image, 40);
    for (const auto& s : c.spots) EXPECT_EQ(at(bd, s.x, s.y), s.colour) << "at " << s.x << ", " << s.y;
  }
  // A frame without an area is no frame: the region is drawn as it is.
  Image flat(Texture::fromTexture(root, {8, 0, 8, 16}, fl::Rectangle{-4, -2, 0, 20}));
  flat.setSmoothing(false);
  EXPECT_EQ(flat.width(), 8);
  EXPECT_EQ(at(drawn(flat), 1, 1), G);
}

TEST_F(TextureTest, ARepeatingTextureTilesPastItsEdges) {
  auto tiles = Texture::fromBitmapData(quarters(), false, false, 1, "bgra", true);
  auto once = Texture::fromBitmapData(quarters(), false, false, 1, "bgra", false);
  for (const auto& t : {tiles, once}) {
    Image image(t);
    image.setSmoothing(false);
    // Coordinates up to 2 ask for the texture twice in each direction within 16 pixels. Pixel 9 is
    // then column 1 of the second tile, red again if the texture repeats; if it doesn't, whatever
    // lies past 1 stays undrawn.
    image.setTexCoords(1, {2, 0});
    image.setTexCoords(2, {0, 2});
    image.setTexCoords(3, {2, 2});
    auto bd = drawn(image);
    // Each tile is 8 x 8 now: four quarters of 4 x 4.
    EXPECT_EQ(at(bd, 1, 1), R);
    EXPECT_EQ(at(bd, 5, 1), G);
    if (t->repeat()) {
      EXPECT_EQ(at(bd, 9, 1), R);
      EXPECT_EQ(at(bd, 13, 13), W);
    } else {
      EXPECT_EQ(at(bd, 9, 1), 0u);
      EXPECT_EQ(at(bd, 13, 13), 0u);
    }
  }
}

TEST_F(TextureTest, AnAtfContainerIsReadAtOnceWithItsFlagsOrRefusedWithTheReason) {
  fl::BitmapData picture(3, 2, true, 0xFF00FF00);
  cairo_surface_t* s = picture.surface();
  std::string png;
  cairo_surface_write_to_png_stream(
      s,
      [](void* out, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  // The container is built from a real PNG, so the broken copies below differ from a good file
  // only in the bytes changed.
  std::string file = *atf::write(png, nullptr);
  auto t = Texture::fromAtfData(file, 1, false, false);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->height(), 2);
  EXPECT_FALSE(t->mipMapping());
  // A header claiming another size than the picture's, and one over the limits.
  std::string otherSize = file, huge = file;
  // The width takes two bytes with the high one first, and it was 3. Changing the low byte makes
  // it 4, which contradicts the picture; changing the high byte makes it 0x2003 = 8195.
  otherSize[5] = 4;        // width 4
  huge[4] = char(0x20);    // width 0x2003: over 8191
  for (const auto& bytes : {otherSize, huge, std::string("ATF")}) {
    std::string why;
    EXPECT_FALSE(Texture::fromAtfData(bytes, 1, true, false, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST_F(TextureTest, APngTextureHasItsSizeAtOnceAndDecodesItsPixelsWhenFirstDrawn) {
  auto t = Texture::fromPng(pngOf(*quarters()), "quarters.png");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 16);
  EXPECT_EQ(t->height(), 16);
  // Size is known before any pixels are, and a texture still waiting to be decoded must not pass
  // for a disposed one.
  EXPECT_FALSE(t->pixelsDecoded());
  EXPECT_FALSE(t->disposed());
  // A region cut before the first use draws the root's pixels once they are decoded.
  Image corner(Texture::fromTexture(t, {8, 8, 8, 8}));
  corner.setSmoothing(false);
  EXPECT_FALSE(t->pixelsDecoded());
  // Drawing the region is the first use, and it is the root that gets decoded. The white quarter
  // at (8, 8) shows that the region then finds the right pixels.
  EXPECT_EQ(at(drawn(corner), 2, 2), W);
  EXPECT_TRUE(t->pixelsDecoded());
  Image whole(t);
  whole.setSmoothing(false);
  auto bd = drawn(whole);
  EXPECT_EQ(at(bd, 2, 2), R);
  EXPECT_EQ(at(bd, 10, 2), G);
  EXPECT_EQ(at(bd, 2, 10), B);
}

TEST_F(TextureTest, APngWhoseImageDataIsDamagedIsLoggedOnceAtItsFirstUseAndDrawsNothing) {
  std::vector<std::string> lines;
  setLogSink([&](const std::string& l) { lines.push_back(l); });
  std::string png = pngOf(*quarters());
  // The bytes inside the image data chunk (its length, type and CRC stay): the zlib stream breaks.
  size_t idat = png.find("IDAT");
  // The loop below writes at positions counted from here, so the test stops if the chunk isn't
  // found.
  ASSERT_NE(idat, std::string::npos);
  // Starts 4 past the match to leave the chunk's type letters alone and overwrites the first 8
  // bytes of its data.
  for (size_t i = idat + 4; i < idat + 12; ++i) png[i] = char(0xFF);
  auto t = Texture::fromPng(png, "damaged.png");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 16);
  // The damage goes unnoticed so far: creating the texture needs only the size, so there is
  // nothing to log yet.
  EXPECT_TRUE(lines.empty());
  Image image(t);
  image.setSmoothing(false);
  EXPECT_EQ(at(drawn(image), 2, 2), 0u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("damaged.png"), std::string::npos) << lines[0];
  // The failed decoding leaves the texture disposed. The second draw therefore finds nothing to
  // decode and adds no second line to the log.
  EXPECT_TRUE(t->disposed());
  EXPECT_EQ(t->basePixels(), nullptr);
  EXPECT_EQ(at(drawn(image), 2, 2), 0u);
  EXPECT_EQ(lines.size(), 1u);
  // The sink refers to the local vector, so it is taken off before the vector goes.
  setLogSink(nullptr);
}
