/*
 * Checks PNG reading and writing for BitmapData against files from cairo and files put together
 * chunk by chunk. Good files must give back their pixels without logging, and the fast writer must
 * agree with the cairo-based one when both files are read by cairo. Bad files are built from
 * header() and chunk(), and must give null and exactly one log line. The fixture collects those
 * lines in logs, which has to be emptied between cases.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/SymbolLibrary.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

// Highest byte first, as PNG stores numbers: 30000 becomes 00 00 75 30. The list of four
// characters keeps zero bytes, which a C string would end at.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A chunk with its length and check sum; declaredLength stands in for the true length when set.
std::string chunk(const std::string& type, const std::string& data, int64_t declaredLength = -1) {
  // The check sum covers the type and the data but not the length, so a chunk with a false length
  // still has a correct check sum and can be refused only for its length.
  std::string body = type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return be32(declaredLength >= 0 ? uint32_t(declaredLength) : uint32_t(data.size())) + body +
         be32(uint32_t(crc));
}

// Eight bits a channel, with colour type 6 meaning RGBA. The result is 33 bytes: 8 of signature,
// then 4 of length, 4 of type, 13 of data and 4 of check sum. Cutting it to 16 therefore leaves
// the header chunk without any of its data.
std::string header(uint32_t w, uint32_t h, char colorType = 6) {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", be32(w) + be32(h) + std::string{8, colorType, 0, 0, 0});
}

// Cairo hands over the file in several pieces, so each is added to the string that closure points
// to.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string encode(const BitmapData& b) {
  std::string png;
  cairo_surface_write_to_png_stream(b.surface(), append, &png);
  return png;
}

}  // namespace

class PngTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    setLibraryLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it must be gone before the fixture is.
    setLibraryLogSink(nullptr);
    ManualLoopTest::TearDown();
  }
  std::vector<std::string> logs;
};

TEST_F(PngTest, DecodesPixelsWithAndWithoutTransparency) {
  BitmapData see(3, 2, true, 0x00000000);
  // Cairo keeps colours multiplied by alpha, so this red is held as 128 and has to be divided back
  // to 255 on its way into the file, where colours are straight.
  see.setPixel32(0, 0, 0x80FF0000);
  see.setPixel32(2, 1, 0xFF00FF00);
  auto back = BitmapData::decodePng(encode(see));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->transparent());
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  EXPECT_EQ(back->getPixel32(0, 0), 0x80FF0000u);
  EXPECT_EQ(back->getPixel32(2, 1), 0xFF00FF00u);
  EXPECT_EQ(back->getPixel32(1, 0), 0u);

  BitmapData solid(2, 2, false, 0xFF123456);
  auto opaque = BitmapData::decodePng(encode(solid));
  ASSERT_TRUE(opaque);
  EXPECT_FALSE(opaque->transparent());
  EXPECT_EQ(opaque->getPixel32(1, 1), 0xFF123456u);
  EXPECT_TRUE(logs.empty());
}

// The fast writer's file holds the pixels cairo's own writer's file holds, read back by cairo's reader:
// opaque rows, rows of translucent and clear pixels (made straight on the way), and opaque data, whose
// words' unused top byte must not be read as its alpha.
TEST_F(PngTest, TheFastWriterWritesThePixelsCairosWriterWrites) {
  BitmapData see(4, 3, true, 0x00000000);
  // Each step adds 0x11 to every colour channel, ending at 0xFF435363 for x 3, so no sum carries
  // into the next channel or into alpha.
  for (int x = 0; x < 4; ++x) see.setPixel32(x, 0, 0xFF102030u + 0x00111111u * uint32_t(x));
  see.setPixel32(0, 1, 0x80FF0000);
  see.setPixel32(1, 1, 0x40336699);
  see.setPixel32(3, 1, 0x01FFFFFF);
  see.setPixel32(2, 2, 0xFF00FF00);
  BitmapData solid(3, 2, false, 0xFF123456);
  solid.setPixel32(1, 1, 0xFFABCDEF);
  std::string dir = ::testing::TempDir();
  for (const BitmapData* b : {&see, &solid}) {
    SCOPED_TRACE(b->transparent() ? "transparent" : "opaque");
    const std::string slow = dir + "png_test_cairo.png", fast = dir + "png_test_fast.png";
    ASSERT_TRUE(b->writePng(slow));
    ASSERT_TRUE(b->writePngFast(fast));
    cairo_surface_t* want = cairo_image_surface_create_from_png(slow.c_str());
    cairo_surface_t* got = cairo_image_surface_create_from_png(fast.c_str());
    ASSERT_EQ(cairo_surface_status(got), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_format(got), cairo_image_surface_get_format(want));
    ASSERT_EQ(cairo_image_surface_get_width(got), b->width());
    ASSERT_EQ(cairo_image_surface_get_height(got), b->height());
    // In RGB24 the top byte has no defined value, so it is set to FF on both sides before
    // comparing.
    const bool opaque = cairo_image_surface_get_format(want) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < b->height(); ++y)
      for (int x = 0; x < b->width(); ++x) {
        // The stride counts bytes and may include padding, so it is applied to the byte pointer
        // before the cast to pixels.
        auto at = [&](cairo_surface_t* s) {
          uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                         y * cairo_image_surface_get_stride(s))[x];
          return opaque ? p | 0xFF000000u : p;
        };
        EXPECT_EQ(at(got), at(want)) << "pixel " << x << ", " << y;
      }
    cairo_surface_destroy(want);
    cairo_surface_destroy(got);
    std::remove(slow.c_str());
    std::remove(fast.c_str());
  }
}

TEST_F(PngTest, OversizedOrBrokenFilesAreRefusedWithALogLineNamingTheLimit) {
  const std::string end = chunk("IEND", "");
  struct Case {
    const char* what;
    std::string bytes;
    // The reason expected in the log. 5000 x 5000 has allowed sides but 25000000 pixels, and a
    // declared 5000 bytes is under the chunk limit, so that case reaches the check against the
    // data really there.
    const char* logged;
  } cases[] = {
      {"a side over the limit", header(30000, 10) + end, "the image is 30000 x 10 pixels, over the limit"},
      {"too many pixels", header(5000, 5000) + end, "the image is 5000 x 5000 pixels, over the limit"},
      {"a chunk declaring 1.9 GB", header(4, 4) + chunk("iTXt", "key", 1900000000) + end,
       "a chunk of 1900000000 bytes, over the limit"},
      {"a chunk longer than the file", header(4, 4) + chunk("IDAT", "xx", 5000) + end,
       "longer than the data"},
      {"cut inside the header", header(4, 4).substr(0, 16), "the data ends inside a chunk"},
      {"no image data", header(4, 4) + end, "PNG not decoded"},
      {"not a PNG", "GIF89a", "not a PNG file"},
  };
  for (const auto& c : cases) {
    logs.clear();
    EXPECT_EQ(BitmapData::decodePng(c.bytes), nullptr) << c.what;
    // Asserted because logs[0] is read next; it also rules out a second line about the same file.
    ASSERT_EQ(logs.size(), 1u) << c.what;
    EXPECT_NE(logs[0].find(c.logged), std::string::npos) << c.what << ": " << logs[0];
    EXPECT_NE(logs[0].find("limits: 8191 pixels a side, 16777215 pixels, 8388608 bytes a chunk"),
              std::string::npos)
        << logs[0];
  }
}
