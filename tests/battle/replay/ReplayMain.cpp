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
//   --shots sum    each stop's screen is written as shot-NNNN.sum, a digest of its pixels, in place of
//                  the PNG (for callers that only compare two runs' screens); KESTROVE_KEEP_RUN set
//                  writes the PNGs still, to look at
//   --record FILE  the server also records the run as a battle log to FILE
//   --tutorial LEVEL  plays the tutorial battle of that level (1 or 2) in place of a battle log, its
//                  player's part taken at the stops (BattleReplay::runTutorial)
//
// Exits 0 when the battle reached the result module (a tutorial: its callback) and nothing failed. GoogleTest's own flags are
// taken too (the run is one test, "Replay.Battle").
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BattleReplay.h"
#include "ScreenFile.h"
#include "fl/Bitmap.h"
#include "kernel/CEngine.h"

namespace {

struct Options {
  std::string log, out, record;
  double every = 250;
  bool animation = false;  // the battle movie setting on
  bool sums = false;       // screens written as digests of their pixels
  int tutorial = 0;        // the tutorial battle's level, 0 for a battle log
} options;

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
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
    bool written = true;
    if (options.sums && !std::getenv("KESTROVE_KEEP_RUN"))
      writeText(out / ("shot-" + std::string(name) + ".sum"), pixelDigest(s));
    else
      written = fl::writePngFast(s, (out / ("shot-" + std::string(name) + ".png")).string());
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
    else if (a == "--shots" && more && std::string(argv[i + 1]) == "sum") {
      options.sums = true;
      ++i;
    } else if (a == "--animation")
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
