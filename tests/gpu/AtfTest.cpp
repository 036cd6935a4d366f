/*
 * Checks the ATF container: the letters ATF, a version byte of 1, width and height in 16 bits, the
 * picture's length in 32 bits, then a PNG. The helpers draw PNGs with cairo and put containers
 * together byte by byte, apart from the writer under test, so writer and reader are each held
 * against an independent layout. Damaged containers must be refused with a fitting reason. The
 * last test sends a good and a bad file through the asset manager.
 */
#include "gpu/Atf.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/AssetManager.h"
#include "gpu/Log.h"
#include "gpu/Texture.h"
#include "rt/File.h"
#include "support/ManualLoop.h"

namespace {

// Cairo may hand over the PNG in several pieces, so each is appended to the string behind closure;
// a status other than success would end the writing.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A w x h PNG filled with one colour.
std::string png(int w, int h, double r = 1, double g = 0, double b = 0) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, r, g, b, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string out;
  cairo_surface_write_to_png_stream(s, append, &out);
  cairo_surface_destroy(s);
  return out;
}

// High byte first: 960 is 0x03C0 and gives 03 C0. The braces build the string from a list of
// characters, so zero bytes are kept.
std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string be32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)}; }
// The header takes 3 + 1 + 2 + 2 + 4 = 12 bytes. extraLength changes only the length stated there,
// not the bytes that follow; the sum is made in 64 bits so that -1 works too.
std::string container(unsigned w, unsigned h, const std::string& picture, int extraLength = 0) {
  return std::string("ATF") + char(1) + be16(w) + be16(h) + be32(uint32_t(int64_t(picture.size()) + extraLength)) +
         picture;
}

TEST(AtfTest, WriterAndReaderAgree) {
  std::string picture = png(5, 3);
  std::string error;
  auto file = gpu::atf::write(picture, &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(*file, container(5, 3, picture));
  std::string_view inside;
  auto header = gpu::atf::readHeader(*file, &inside, &error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->width, 5u);
  EXPECT_EQ(header->height, 3u);
  EXPECT_EQ(inside, picture);
  auto data = gpu::atf::decode(*file, &error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->width(), 5);
  EXPECT_EQ(data->height(), 3);
  // The last pixel of the 5 x 3 picture, opaque red as ARGB.
  EXPECT_EQ(data->getPixel32(4, 2), 0xFFFF0000u);
}

TEST(AtfTest, RefusesWhatIsNotOurContainerOrBreaksItsBounds) {
  std::string picture = png(4, 2);
  // A PNG header claiming 8192 x 1 (too wide) or 4096 x 4097 (too many pixels), the rest unchanged.
  auto resized = [&](uint32_t w, uint32_t h) {
    std::string p = picture;
    // A PNG starts with an 8-byte signature, a 4-byte chunk length and the name IHDR, so the width
    // lies at byte 16 and the height at byte 20, both high byte first.
    p.replace(16, 4, be32(w));
    p.replace(20, 4, be32(h));
    return p;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  std::string wrongVersion = container(4, 2, picture);
  wrongVersion[3] = 2;
  std::string notPng = picture;
  notPng[1] = 'X';
  // Each case breaks one rule and names the reason expected. 4096 x 4097 is 16781312 pixels, over
  // the limit although both sides are allowed. The short header is given its length of 7, as its
  // zero bytes would otherwise end the string early.
  std::vector<Case> cases = {
      {"empty", "", "not an ATF container"},
      {"short header", std::string("ATF\1\0\4\0", 7), "not an ATF container"},
      {"other magic", "XTF" + container(4, 2, picture).substr(3), "not an ATF container"},
      {"other version", wrongVersion, "ATF version 2 is not 1"},
      {"zero width", container(0, 2, picture), "an empty picture"},
      {"too wide", container(8192, 1, resized(8192, 1)), "a side over 8191 pixels"},
      {"too many pixels", container(4096, 4097, resized(4096, 4097)), "more than 16777215 pixels"},
      {"length past the end", container(4, 2, picture, 1), "the header gives"},
      {"bytes after the picture", container(4, 2, picture, -1), "the header gives"},
      {"huge length", std::string("ATF\1") + be16(4) + be16(2) + be32(0xFFFFFFFFu) + picture, "over 67108864"},
      {"not a PNG inside", container(4, 2, notPng), "not a PNG file"},
      {"header differs from the picture", container(2, 4, picture), "the picture is 4 x 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(gpu::atf::readHeader(c.bytes, nullptr, &error)) << c.what;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
    // Emptied so that the check below sees decode's own message and not the one left by
    // readHeader.
    error.clear();
    EXPECT_FALSE(gpu::atf::decode(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // The picture's size fits the header, but its data is cut: it does not decode.
  std::string cut = picture.substr(0, picture.size() - 20);
  std::string error;
  // The last 20 bytes are the 12-byte IEND chunk and 8 bytes before it. The container states the
  // shortened length, so the header still agrees and only decoding can fail.
  EXPECT_TRUE(gpu::atf::readHeader(container(4, 2, cut), nullptr, &error)) << error;
  EXPECT_FALSE(gpu::atf::decode(container(4, 2, cut), &error));
  EXPECT_EQ(error, "the picture does not decode");
  // The writer refuses what it cannot describe.
  EXPECT_FALSE(gpu::atf::write("not a picture", &error));
  // 8192 would fit the 16-bit field, but the writer keeps to the reader's limit of 8191.
  EXPECT_FALSE(gpu::atf::write(resized(8192, 1), &error));
}

class AtfAssetTest : public ManualLoopTest {};

TEST_F(AtfAssetTest, TheAssetManagerMakesTexturesOfAtfFilesAndLogsRefusals) {
  std::vector<std::string> logged;
  gpu::setLogSink([&](const std::string& l) { logged.push_back(l); });
  std::string bundle = std::getenv("KESTROVE_BUNDLE_DIR");
  std::string dir = testing::TempDir() + "kestrove_atf_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  rt::File((dir + "/broken.atf")).write(container(2, 4, png(4, 2)));
  auto am = std::make_shared<gpu::AssetManager>();
  am->enqueue(rt::File(bundle + "/asset/media/atfiOs/common_bg.atf"));
  am->enqueue(rt::File(dir + "/broken.atf"));
  double last = 0;
  am->loadQueue([&](double p) { last = p; });
  advance(10);
  EXPECT_EQ(last, 1);
  auto t = am->getTexture("common_bg");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 960);  // the sample background fills the stage
  EXPECT_EQ(t->height(), 640);
  EXPECT_FALSE(t->premultipliedAlpha());
  EXPECT_FALSE(t->mipMapping());
  EXPECT_FALSE(am->getTexture("broken"));
  bool refused = false;
  // Looks through all the lines, since the manager may log others too.
  for (const auto& l : logged) refused = refused || l.find("broken.atf refused: the header gives 2 x 4") != std::string::npos;
  EXPECT_TRUE(refused);
  // The sink refers to the local vector, so it is taken out before that vector goes.
  gpu::setLogSink(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
