// A recorded battle played through the whole client in lockstep (tests/battle/replay/BattleReplay.h:
// the test server plays the battle log, entrusting plays the player's turns, headless at 960 x 640).
// Every frame from the first choosing period (both rows on the table) to the end gate is drawn whole
// (both trees) and timed; each is also drawn once more, untimed, into a surface whose primitives are
// recorded (fl::FrameRecord), and those primitives are drawn again with plain cairo calls and timed.
// Prints the median and 99th percentile of a frame (goal: under 4 ms) and the ratio of the client's
// median frame to the plain cairo median of the same frames (goal: at most 1.5). The timed frames are the
// table's alone: a box up over it fails the run.
// KESTROVE_BENCH_PNG=<folder> also writes the last frame both ways.
//
//   taskset -c 1 build/release/bench/bench_battle [--log FILE]
//
// FILE: a battle log or a recording (by default the replay scenario of testserver/scenarios/battles, then
// "fights", with the attack effects, then "computed-stage", a duel the test server computed).
// Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle. Needs python3 for the test server.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "FrameTiming.h"
#include "battle/replay/BattleReplay.h"
#include "fl/FrameRecord.h"
#include "support/TestServer.h"
#include "flow/CModuleBattleReady.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/MessageBox.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;
std::string logPath;

using bench::Stats;
using bench::statsOf;
using bench::timed;

// The boxes up on the root's above layer (a box over the table would be timed with it).
int boxesUp() {
  auto layer = VFlashRootNode::o()->aboveLayer();
  int n = 0;
  for (int i = 0; layer && i < layer->numChildren(); ++i)
    n += std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)) != nullptr;
  return n;
}

void benchLog(const std::string& log) {
  std::printf("battle log %s\n", log.c_str());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Each timed frame is drawn once more, untimed, into a surface of its own that the record follows
  // (the timed drawing reaches the hooks, which leave it at once: another surface).
  cairo_surface_t* recorded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* rcr = cairo_create(recorded);
  cairo_surface_t* plainSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* pcr = cairo_create(plainSurface);
  fl::FrameRecord record(recorded);
  std::vector<double> frames, plainTimes;
  size_t pictures = 0, paths = 0, texts = 0;
  bool gate = false;
  int boxed = 0;  // timed frames with a box over the table
  BattleReplay replay({"--scenario", log});
  bool ended = replay.run(1000.0 / 30, [&](int, double) {
    auto& trace = replay.battleTrace();
    if (gate || trace.count("event", "KBattlePlayerStartChoose") == 0) return;
    // The end gate hides the display-list table for good; a screen shake hides it while the overlay
    // has its frame listener.
    auto ready = std::dynamic_pointer_cast<CModuleBattleReady>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleBattleReady"));
    auto view = ready ? ready->currentView() : nullptr;
    auto overlay = view ? view->battleStarlingView() : nullptr;
    bool shaking = overlay && overlay->hasEventListener(gpu::Event::ENTER_FRAME);
    auto events = trace.texts("event");
    auto last = std::find_if(events.rbegin(), events.rend(), [](const std::string& e) {
      return e == "KBattleHideFlashLayer" || e == "KBattleShowFlashLayer";
    });
    gate = !shaking && last != events.rend() && *last == "KBattleHideFlashLayer";
    if (!gate) {
      boxed += boxesUp() > 0;
      // Whole frames both ways: the client's drawing and the same frame's primitives with plain cairo.
      replay.engine().forgetLastFrame();
      frames.push_back(timed(surface, [&] { replay.engine().render(cr); }));
      record.clear();
      replay.engine().forgetLastFrame();
      replay.engine().render(rcr);
      plainTimes.push_back(timed(plainSurface, [&] { record.replay(pcr); }));
      return;
    }
    // The end gate: the last frame of the table, as recorded.
    pictures = record.count(fl::FrameRecord::Kind::Picture);
    paths = record.count(fl::FrameRecord::Kind::Path);
    texts = record.count(fl::FrameRecord::Kind::Text);
    if (const char* dir = bench::framesFolder()) {
      cairo_surface_write_to_png(recorded, (std::string(dir) + "/battle_client.png").c_str());
      cairo_surface_write_to_png(plainSurface, (std::string(dir) + "/battle_plain_cairo.png").c_str());
    }
  });
  record.clear();
  cairo_destroy(pcr);
  cairo_surface_destroy(plainSurface);
  cairo_destroy(rcr);
  cairo_surface_destroy(recorded);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  ASSERT_TRUE(ended) << "the battle did not reach the result module";
  ASSERT_FALSE(frames.empty()) << "no frame between the first choice and the end gate";
  ASSERT_EQ(boxed, 0) << "frames with a box over the table: the frames are the table's alone";
  Stats all = statsOf(frames), plain = statsOf(plainTimes);
  std::printf("battle frames: %zu from the first choice to the end gate\n", frames.size());
  std::printf("battle frame: median %.3f ms, 99th percentile %.3f ms (goal: under 4 ms)\n", all.median, all.p99);
  std::vector<size_t> order(frames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a] > frames[b]; });
  std::printf("slowest frames:");
  for (size_t i = 0; i < std::min<size_t>(5, order.size()); ++i) std::printf(" #%zu %.3f ms", order[i], frames[order[i]]);
  std::printf("\n");
  std::printf("last frame: %zu pictures, %zu paths, %zu texts; drawn by the client in %.3f ms, its primitives "
              "with plain cairo in %.3f ms\n",
              pictures, paths, texts, frames.back(), plainTimes.back());
  std::printf("same frames' primitives with plain cairo: median %.3f ms, 99th percentile %.3f ms\n", plain.median,
              plain.p99);
  if (plain.median > 0)
    std::printf("client median / plain cairo: %.2fx (goal: at most 1.5x)\n", all.median / plain.median);
}

std::string battleLog(const std::string& name) {
  return TestServer::sourceDir() + "/testserver/scenarios/battles/" + name + ".json";
}

TEST(BenchBattle, Frames) { benchLog(logPath.empty() ? battleLog(KESTROVE_REPLAY_SCENARIO) : logPath); }

// The attack effects running: hits, crashes and shakes.
TEST(BenchBattle, FightsFrames) {
  if (!logPath.empty()) GTEST_SKIP() << "a log was given";
  benchLog(battleLog("fights"));
}

// A duel the test server computed (docs/battle-rules.md; "battle-rookie" against chapter 1's stage 8, seed
// 1, recorded from a client run): the rounds' own hits, shatters, crashes and value changes.
TEST(BenchBattle, ComputedFrames) {
  if (!logPath.empty()) GTEST_SKIP() << "a log was given";
  benchLog(battleLog("computed-stage"));
}

}  // namespace

int main(int argc, char** argv) {
  // Where the sources (the test server, the battle logs) are, unless the caller says otherwise; dates
  // in the game's time zone.
  setenv("KESTROVE_SOURCE_DIR", KESTROVE_SOURCE_DIR_DEFAULT, 0);
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--log" && i + 1 < argc) {
      logPath = argv[++i];
    } else {
      std::fprintf(stderr, "bench_battle: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
