/*
 * Encodes small PNG and JPEG pictures in memory, loads them and checks both the pixels and the
 * events that come out. Most tests attach listeners through watch(), which writes into an Outcome,
 * then call loadBytes() and turn the loop with advance(0), because the answer must come on a later
 * turn and not inside the call. Damaged or oversized input is made by patching or cutting a good
 * file, so that one fact about it is wrong. The JPEG encoder test works on BitmapData directly,
 * without a loader or a loop.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "fl/Bitmap.h"
#include "fl/Loader.h"
#include "fl/Picture.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

// Four quarters: red, green (half transparent), blue, white.
uint32_t quarters(int x, int y, int w, int h) {
  // Integer halves: in a 16 x 12 picture the right side starts at x 8 and the bottom at y 6, so
  // (8, 5) is green and (7, 6) is blue.
  bool right = x >= w / 2, bottom = y >= h / 2;
  if (!right && !bottom) return 0xFFFF0000;
  if (right && !bottom) return 0x8000FF00;
  if (!right) return 0xFF0000FF;
  return 0xFFFFFFFF;
}

// The size is captured by value, so the returned function stays valid after this call ends.
pictures::PixelFn quartersOf(int w, int h) {
  return [w, h](int x, int y) { return quarters(x, y, w, h); };
}

// The colour channels agree within tol (lossy JPEG).
bool near(uint32_t a, uint32_t b, int tol) {
  // Alpha, at shift 24, is compared too, so an opaque pixel does not match a half transparent one.
  // The bytes become int before subtracting, since an unsigned difference would wrap when b is the
  // larger.
  for (int shift : {0, 8, 16, 24})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tol) return false;
  return true;
}

// A PNG header claiming w x h pixels, with a little image data after it (never reached).
std::string pngClaiming(uint32_t w, uint32_t h) {
  std::string png = pictures::encodePng(2, 2, quartersOf(2, 2));
  // PNG numbers are big-endian: 60000 is 0xEA60 and is written as 00 00 EA 60. The header chunk's
  // check sum is left as it was, so the size has to be judged before the check sum for the
  // expected message to appear.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = char(v >> (24 - 8 * i));
  };
  // The width sits at 16, after the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
  // type; the height follows at 20.
  put(16, w);
  put(20, h);
  return png;
}

// A JPEG whose frame header claims w x h pixels.
std::string jpegClaiming(uint16_t w, uint16_t h) {
  std::string jpg = pictures::encodeJpeg(8, 8, quartersOf(8, 8));
  // FF C0 marks a baseline frame header, so the picture patched here must not be progressive. Two
  // marker bytes, two length bytes and one precision byte put the height at offset 5, and JPEG
  // stores it before the width.
  size_t sof = jpg.find("\xFF\xC0");
  jpg[sof + 5] = char(h >> 8), jpg[sof + 6] = char(h & 255);
  jpg[sof + 7] = char(w >> 8), jpg[sof + 8] = char(w & 255);
  return jpg;
}

// Events are kept in the order heard, so comparing the whole vector also catches a second answer
// or one of the wrong kind.
struct Outcome {
  std::vector<std::string> events;
  std::string ioText;
};

}  // namespace

class PictureTest : public ManualLoopTest {
 protected:
  // The listeners keep a plain pointer to out, so out must outlive every turn on which the loader
  // may still answer.
  std::shared_ptr<Loader> watch(Outcome& out) {
    auto loader = std::make_shared<Loader>();
    auto* o = &out;
    loader->contentLoaderInfo()->addEventListener(rt::Event::COMPLETE,
                                                   [o](rt::Event&) { o->events.push_back("complete"); });
    loader->contentLoaderInfo()->addEventListener(rt::ErrorEvent::IO_ERROR, [o](rt::Event& e) {
      o->events.push_back("ioError");
      o->ioText = static_cast<rt::ErrorEvent&>(e).text;
    });
    return loader;
  }
  static rt::ByteArray bytes(const std::string& s) { return rt::ByteArray::fromString(s); }
};

TEST_F(PictureTest, DecodesEveryPictureShapeOnALaterTurn) {
  using pictures::JpegShape;
  using pictures::PngShape;
  const int w = 16, h = 12;
  auto q = quartersOf(w, h);
  std::vector<uint32_t> palette = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF};
  struct Case {
    const char* name;
    std::string file;
    // True just for the files that carry alpha. The others expect 0xFF00FF00 for the second
    // quarter, since its half transparency is lost in the file.
    bool transparent;
    // The expected colour of each quarter (top-left, top-right, bottom-left, bottom-right).
    uint32_t colours[4];
    // The largest difference allowed in a channel. Lossy colour JPEG needs 24, while the PNG cases
    // need at most 1 for rounding. The greys are the usual luma weights: red gives 0.299 * 255 =
    // 76, which is 0x4C, and blue 0.114 * 255 = 29, which is 0x1D.
    int tolerance;
  } cases[] = {
      {"PNG RGBA", pictures::encodePng(w, h, q), true, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF}, 1},
      {"PNG palette with tRNS", pictures::encodePng(w, h, q, PngShape{PNG_COLOR_TYPE_PALETTE, 8, false, palette}),
       true, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF}, 1},
      {"PNG grey", pictures::encodePng(w, h, q, PngShape{PNG_COLOR_TYPE_GRAY, 8, false, {}}), false,
       {0xFF4C4C4C, 0xFF959595, 0xFF1D1D1D, 0xFFFFFFFF}, 1},
      {"PNG grey with alpha", pictures::encodePng(w, h, q, PngShape{PNG_COLOR_TYPE_GA, 8, false, {}}), true,
       {0xFF4C4C4C, 0x80959595, 0xFF1D1D1D, 0xFFFFFFFF}, 1},
      {"PNG 16-bit", pictures::encodePng(w, h, q, PngShape{PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}}), true,
       {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF}, 1},
      {"PNG interlaced", pictures::encodePng(w, h, q, PngShape{PNG_COLOR_TYPE_RGB, 8, true, {}}), false,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 0},
      {"JPEG baseline", pictures::encodeJpeg(w, h, q, JpegShape{95}), false,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 24},
      {"JPEG progressive", pictures::encodeJpeg(w, h, q, JpegShape{95, true}), false,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 24},
      {"JPEG grey", pictures::encodeJpeg(w, h, q, JpegShape{95, false, true}), false,
       {0xFF4C4C4C, 0xFF959595, 0xFF1D1D1D, 0xFFFFFFFF}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    Outcome out;
    auto loader = watch(out);
    loader->loadBytes(bytes(c.file));
    EXPECT_TRUE(out.events.empty()) << "answered inside the call";
    advance(0);
    // Asserted, not just expected, because the content read below exists only after a completed
    // load.
    ASSERT_EQ(out.events, std::vector<std::string>{"complete"}) << out.ioText;
    auto bitmap = std::dynamic_pointer_cast<Bitmap>(loader->content());
    ASSERT_TRUE(bitmap);
    auto data = bitmap->bitmapData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->width(), w);
    EXPECT_EQ(data->height(), h);
    EXPECT_EQ(data->transparent(), c.transparent);
    // Sampled away from the edges between quarters, where JPEG blurs.
    int xs[2] = {w / 4, 3 * w / 4}, ys[2] = {h / 4, 3 * h / 4};
    // The index runs row by row: i = 2 gives column 0 and row 1, the point (4, 9) in the blue
    // quarter.
    for (int i = 0; i < 4; ++i) {
      uint32_t got = data->getPixel32(xs[i % 2], ys[i / 2]);
      EXPECT_TRUE(near(got, c.colours[i], c.tolerance)) << i << ": " << std::hex << got;
    }
  }
}

TEST_F(PictureTest, RefusesBrokenOversizedAndUnsupportedFilesWithTheCause) {
  std::string png = pictures::encodePng(16, 16, quartersOf(16, 16));
  std::string jpg = pictures::encodeJpeg(16, 16, quartersOf(16, 16));
  struct Case {
    const char* name;
    std::string file;
    // A part of the error text that tells this refusal from the others. The size cases break one
    // limit each where they can: 8192 x 1 has few pixels but too long a side, while 4096 x 4097
    // has allowed sides but 16781312 pixels.
    std::string cause;
  } cases[] = {
      {"truncated PNG", png.substr(0, png.size() / 2), "PNG"},
      {"truncated JPEG", jpg.substr(0, jpg.size() / 2), "JPEG"},
      {"wrong magic", "GIF89a" + std::string(64, '\0'), "neither a PNG nor a JPEG"},
      {"empty", "", "neither a PNG nor a JPEG"},
      {"PNG of 60000 x 60000", pngClaiming(60000, 60000), "60000 x 60000 pixels, over the limit"},
      {"PNG of 8192 x 1", pngClaiming(8192, 1), "over the limit"},
      {"PNG of 4096 x 4097", pngClaiming(4096, 4097), "over the limit"},
      {"JPEG of 60000 x 60000", jpegClaiming(60000, 60000), "60000 x 60000 pixels, over the limit"},
      {"CMYK JPEG", pictures::encodeJpeg(16, 16, quartersOf(16, 16), pictures::JpegShape{85, false, false, true}),
       "CMYK"},
      {"JPEG of 127 scans",
       pictures::encodeJpeg(16, 16, quartersOf(16, 16), pictures::JpegShape{85, true, true, false, true}),
       "more than 100 scans"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out;
    auto loader = watch(out);
    loader->loadBytes(bytes(c.file));
    // A refusal must wait for the next turn just as a success does, even when the first bytes
    // already show the file is wrong.
    EXPECT_TRUE(out.events.empty());
    advance(0);
    ASSERT_EQ(out.events, std::vector<std::string>{"ioError"});
    EXPECT_NE(out.ioText.find(c.cause), std::string::npos) << out.ioText;
    EXPECT_EQ(loader->content(), nullptr);
  }
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(PictureTest, AFileJustWithinTheLimitsDecodes) {
  // 8191 pixels a side is within the limits.
  std::string tall = pictures::encodePng(1, 8191, [](int, int) { return 0xFF102030u; },
                                         pictures::PngShape{PNG_COLOR_TYPE_RGB, 8, false, {}});
  auto data = decodePicture(tall);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->height(), 8191);
  // Row 8190 is the last one, so this shows that the rows were decoded to the very end.
  EXPECT_EQ(data->getPixel32(0, 8190), 0xFF102030u);
}

TEST_F(PictureTest, CloseDropsAPendingDecodeSilentlyAndANewLoadReplacesTheOld) {
  std::string png = pictures::encodePng(4, 4, quartersOf(4, 4));
  Outcome out;
  auto loader = watch(out);
  loader->loadBytes(bytes(png));
  // Closing comes before the loop has turned, so the decode is still pending and neither event may
  // follow.
  loader->close();
  advance(0);
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(loader->content(), nullptr);

  // A second loadBytes drops the first: one answer, for the second picture.
  loader->loadBytes(bytes("junk"));
  // The junk bytes alone would end in an ioError, so a lone "complete" proves that the first load
  // was dropped and not merely answered first.
  loader->loadBytes(bytes(png));
  advance(0);
  EXPECT_EQ(out.events, std::vector<std::string>{"complete"});

  // A loader nobody holds any more still answers its listeners once and then goes.
  Outcome late;
  // A weak pointer watches the loader without keeping it alive. Once the inner block ends the test
  // holds no owner, so the pending load has to keep the loader until it has answered, and then let
  // it go.
  std::weak_ptr<Loader> gone;
  {
    auto l = watch(late);
    l->loadBytes(bytes(png));
    gone = l;
  }
  advance(0);
  EXPECT_EQ(late.events, std::vector<std::string>{"complete"});
  EXPECT_TRUE(gone.expired());
}

TEST_F(PictureTest, TheDecodingPolicyIsKeptOnTheContext) {
  LoaderContext context;
  EXPECT_EQ(context.imageDecodingPolicy, ImageDecodingPolicy::ON_DEMAND);
  context.imageDecodingPolicy = ImageDecodingPolicy::ON_LOAD;
  Outcome out;
  auto loader = watch(out);
  // A policy other than the default must still give one "complete" on the next turn.
  loader->loadBytes(bytes(pictures::encodePng(2, 2, quartersOf(2, 2))), context);
  advance(0);
  EXPECT_EQ(out.events, std::vector<std::string>{"complete"});
}

TEST(JpegEncodeTest, BitmapDataBecomesAJpegThatDecodesToItsColours) {
  struct Case {
    bool transparent;
    // The whole picture has this one colour, so there are no edges for JPEG to blur and a
    // tolerance of 6 is enough. Over black, 0x80FF0000 keeps 255 * 128 / 255 = 128 of its red,
    // hence 0xFF800000.
    uint32_t pixel;
    uint32_t expected;  // opaque colour after the round trip (transparent data is taken over black)
  };
  const Case cases[] = {
      {false, 0xFF2060C0, 0xFF2060C0},
      {true, 0xFFFF0000, 0xFFFF0000},
      {true, 0x80FF0000, 0xFF800000},
      {true, 0x00000000, 0xFF000000},
  };
  for (const Case& c : cases) {
    BitmapData data(24, 16, c.transparent, c.pixel);
    std::string jpeg = encodeJpegPicture(data, 80);
    ASSERT_EQ(pictureFormat(jpeg), PictureFormat::Jpeg) << std::hex << c.pixel;
    // Receives the decoder's reason, which is printed if no picture comes back.
    std::string why;
    auto back = decodeJpegPicture(jpeg, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width(), 24);
    EXPECT_EQ(back->height(), 16);
    uint32_t got = back->getPixel32(12, 8);
    for (int shift : {16, 8, 0}) {
      int a = int((got >> shift) & 0xFF), b = int((c.expected >> shift) & 0xFF);
      EXPECT_NEAR(a, b, 6) << std::hex << c.pixel << " channel " << shift;
    }
  }
  BitmapData gone(4, 4, false);
  gone.dispose();
  EXPECT_EQ(encodeJpegPicture(gone), "");
}
