// replay_main: plays one battle log through the whole client in lockstep, headless at 960 x 640, and
// writes what it saw, so that two processes can be compared file by file.
//
//   replay_main --log FILE --out DIR [--every MS] [--record FILE]
//   replay_main --tutorial LEVEL --out DIR [--every MS]
//
//   --log FILE     the battle log the test server plays (testserver/scenarios/battles/*.json or a
//                  recording)
//   --out DIR      where the files go (made when missing):
//                    trace.txt          the battle's trace (BattleTrace), written at the end
//                    snap-NNNN.txt      at each stop: its client time, the counts and both display trees
//                    shot-NNNN.png      at each stop: the composed screen
//   --every MS     client time between stops (250 by default; 0 writes no snapshots or screens)
//   --record FILE  the server also records the run as a battle log to FILE
//   --tutorial LEVEL  plays the tutorial battle of that level (1 or 2) in place of a battle log, its
//                  player's part taken at the stops (BattleReplay::runTutorial)
//
// Exits 0 when the battle reached the result module (a tutorial: its callback) and nothing failed. GoogleTest's own flags are
// taken too (the run is one test, "Replay.Battle").
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BattleReplay.h"
#include "kernel/CEngine.h"

namespace {

struct Options {
  std::string log, out, record;
  double every = 250;
  bool animation = false;  // the battle movie setting on
  int tutorial = 0;        // the tutorial battle's level, 0 for a battle log
} options;

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// The rows of a screen into png, unfiltered, at zlib's fastest level. Cairo's pixels are premultiplied
// 0xAARRGGBB words, B, G, R, A in memory: libpng takes an opaque row as it is (png_set_bgr); a row with
// any other alpha is made straight first, as cairo_surface_write_to_png does. False on a libpng error.
bool encodeShot(png_structp png, png_infop info, FILE* file, cairo_surface_t* surface, std::vector<png_byte>& row) {
  static_assert(std::endian::native == std::endian::little, "cairo's words are read as B, G, R, A bytes");
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  row.assign(size_t(w) * 4, 0);
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < h; ++y) {
    png_byte* line = data + size_t(y) * size_t(stride);
    const auto* pixels = reinterpret_cast<const uint32_t*>(line);
    uint32_t all = 0xffffffffu;
    for (int x = 0; x < w; ++x) all &= pixels[x];
    if (all >> 24 == 255) {
      png_write_row(png, line);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[x];
      const unsigned a = p >> 24;
      png_byte* out = &row[size_t(x) * 4];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = (p >> (8 * c)) & 255;
        out[c] = png_byte(a == 0 ? 0 : (v * 255 + a / 2) / a);
      }
      out[3] = png_byte(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

// Writes a screen as a PNG of the pixels cairo_surface_write_to_png writes, in about a third of its
// time: a run writes one every quarter second of client time, hundreds of them, and cairo's writer
// (every row filter tried, zlib's default level) took two thirds of the run. The file is about twice
// the size. False when it cannot be written.
bool writeShot(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row;
  const bool encoded = png && info && encodeShot(png, info, file, surface, row);
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  return encoded && closed;
}

TEST(Replay, Battle) {
  ASSERT_TRUE(!options.log.empty() || options.tutorial > 0) << "--log FILE or --tutorial LEVEL is needed";
  ASSERT_FALSE(options.out.empty()) << "--out DIR is needed";
  namespace fs = std::filesystem;
  fs::path out = options.out;
  fs::create_directories(out);
  std::vector<std::string> args;
  if (!options.log.empty()) args = {"--scenario", options.log};
  if (!options.record.empty()) args.insert(args.end(), {"--record", options.record});
  BattleReplay replay(args);
  if (options.animation)
    replay.beforeEntry = [] {
      CEngine::enterDataModule("CSystemSetting");
      rt::Value settings = CEngine::getData("CSystemSetting");
      settings.set("animation", true);
      CEngine::setData("CSystemSetting", settings);
    };
  double step = options.every > 0 ? options.every : 1000;
  auto stop = [&](int n, double ms) {
    if (options.every <= 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "%04d", n);
    char time[48];
    std::snprintf(time, sizeof time, "time %.1f\n", ms);
    writeText(out / ("snap-" + std::string(name) + ".txt"), time + BattleTrace::snapshot(replay.engine()));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    cairo_t* cr = cairo_create(s);
    replay.engine().render(cr);
    cairo_destroy(cr);
    bool written = writeShot(s, (out / ("shot-" + std::string(name) + ".png")).string());
    cairo_surface_destroy(s);
    EXPECT_TRUE(written) << "the screen at " << ms << " ms was not written";
  };
  bool ended = options.tutorial > 0 ? replay.runTutorial(options.tutorial, step, stop) : replay.run(step, stop);
  writeText(out / "trace.txt", replay.traceText());
  EXPECT_TRUE(ended) << (options.tutorial > 0 ? "the tutorial did not call back" : "the battle did not reach the result module");
}

}  // namespace

int main(int argc, char** argv) {
  // The environment the test programs have (support/TestMain.cpp).
  setenv("KESTROVE_SOURCE_DIR", KESTROVE_TEST_SOURCE_DIR, 0);
  setenv("KESTROVE_BUNDLE_DIR", KESTROVE_TEST_BUNDLE_DIR, 0);
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  // The run is one test: a sharded caller's shard settings (inherited from a test program run by
  // ctest) would leave it out.
  unsetenv("GTEST_TOTAL_SHARDS");
  unsetenv("GTEST_SHARD_INDEX");
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--log" && more)
      options.log = argv[++i];
    else if (a == "--out" && more)
      options.out = argv[++i];
    else if (a == "--record" && more)
      options.record = argv[++i];
    else if (a == "--tutorial" && more)
      options.tutorial = std::atoi(argv[++i]);
    else if (a == "--animation")
      options.animation = true;
    else if (a == "--every" && more)
      options.every = std::atof(argv[++i]);
    else {
      std::fprintf(stderr, "replay_main: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
