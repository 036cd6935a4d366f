// The battle movie, frame by frame: a seeded round of 12 soldiers a side with archers (the opponent's
// card wins with a critical hit and its bombardment finisher), played on a manual clock at 30 frames a
// second from the module's entry until it leaves, headless at 960 x 640, with the movie tests' fixture
// atlases (tests/battle/MovieFixture.h). Every frame is drawn whole and timed; it is also drawn once
// more, untimed, into a surface whose primitives are recorded (fl::FrameRecord), and those primitives
// are drawn again with plain cairo calls and timed. Prints the median and 99th percentile of a frame
// (goal: under 4 ms) and the ratio of the client's median frame to the plain cairo median of the same
// frames (goal: at most 1.5). KESTROVE_BENCH_PNG=<folder> also writes the busiest frame both ways.
//
//   taskset -c 1 build/bench/bench/bench_battle_movie
//
// Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "FrameTiming.h"
#include "MovieFixture.h"
#include "fl/FrameRecord.h"
#include "model/BattleMovieAssets.h"
#include "movie/CModuleBattleMovie.h"
#include "rt/System.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;

class BenchBattleMovie : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture's still root makes way for the module's own scene.
    BattleMovieRootView::o(nullptr);
    root->removeFromParent(true);
    root.reset();
    loadArt();
    if (HasFatalFailure()) return;
    addAtlas("B_others", {{"fashi2_dimianbaoz", 4, 50, 30},  {"fashi1_baoz", 4, 30, 30},   {"chengbao_1_full", 1, 160, 260},
                          {"chengbao_1_gai", 1, 150, 80},    {"chengbao_1_pole", 8, 160, 260}, {"chengbao_2_flag", 1, 20, 30, 4, 28},
                          {"huoqiu", 4, 40, 40},            {"shandonghuoqiu", 4, 60, 60}, {"xiaohuoqiu", 4, 20, 20},
                          {"zhanshi1", 4, 60, 80},          {"zhanshi2", 4, 90, 120}});
    addPictures("B_scene", {"B_bg_test", "B_skip"}, 960, 640);
    BattleMovieLoadController::o()->hasLoaded(true);
    BattleParams::params(rt::Value::object({{"animBgName", "B_bg_test"}, {"battleType", 2}, {"level", ""}}));
    // The same draws every run.
    auto state = std::make_shared<uint32_t>(42);
    rt::setRandomSource([state] {
      *state = *state * 1664525u + 1013904223u;
      return (*state >> 8) / double(1u << 24);
    });
  }
  void TearDown() override {
    if (entered("CModuleBattleMovie")) CEngine::exitModule("CModuleBattleMovie");
    BattleMovieLoadController::o()->hasLoaded(false);
    rt::setRandomSource(nullptr);
    MovieTest::TearDown();
  }
  static std::string card(int soldierid, int blastid) {
    return R"({"cardid": 10011, "soldierid": )" + std::to_string(soldierid) + R"(, "heroid": 1013, "blastid": )" +
           std::to_string(blastid) + R"(, "power": 5})";
  }
};

TEST_F(BenchBattleMovie, Frames) {
  // Archers on both sides; the opponent's card crits and wins, its finisher the bombardment (kind 2).
  rt::Value params = rt::Value::object(
      {{"round", rt::Value(round(card(1, 0).c_str(), 12, card(1, 2).c_str(), 12))}, {"win", false}, {"hasCrit", 2}});
  bool called = false;
  CEngine::enterModule("CModuleBattleMovie",
                       rt::Value::object({{"params", params}, {"callback", rt::Value::function([&](const rt::ValueList&) {
                                                                 called = true;
                                                                 return rt::Value();
                                                               })}}));
  ASSERT_TRUE(entered("CModuleBattleMovie"));
  auto movie = moduleAs<CModuleBattleMovie>("CModuleBattleMovie");
  std::weak_ptr<BattleMovieRootView> view = movie ? movie->view() : nullptr;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Drawn once more, untimed, into a surface of its own that the record follows (the timed drawing
  // reaches the hooks, which leave it at once: another surface).
  cairo_surface_t* recorded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* rcr = cairo_create(recorded);
  cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* pcr = cairo_create(plain);
  fl::FrameRecord record(recorded);
  std::vector<double> frames, plainTimes;
  std::vector<std::string> states;
  size_t busiest = 0, busiestFrame = 0;
  for (int i = 0; i < 3000 && entered("CModuleBattleMovie"); ++i) {
    frame();
    if (!entered("CModuleBattleMovie")) break;
    if (auto v = view.lock(); v && (states.empty() || states.back() != v->movieState()))
      states.push_back(v->movieState());
    starling->forgetLastFrame();
    frames.push_back(bench::timed(surface, [&] { starling->render(cr); }));
    record.clear();
    starling->forgetLastFrame();
    starling->render(rcr);
    plainTimes.push_back(bench::timed(plain, [&] { record.replay(pcr); }));
    size_t n = record.count(fl::FrameRecord::Kind::Picture) + record.count(fl::FrameRecord::Kind::Path) +
               record.count(fl::FrameRecord::Kind::Text);
    if (n > busiest) {
      busiest = n;
      busiestFrame = frames.size() - 1;
      if (const char* dir = bench::framesFolder()) {
        cairo_surface_write_to_png(recorded, (std::string(dir) + "/battle_movie_client.png").c_str());
        cairo_surface_write_to_png(plain, (std::string(dir) + "/battle_movie_plain_cairo.png").c_str());
      }
    }
  }
  record.clear();
  cairo_destroy(pcr);
  cairo_surface_destroy(plain);
  cairo_destroy(rcr);
  cairo_surface_destroy(recorded);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  ASSERT_FALSE(entered("CModuleBattleMovie")) << "the movie did not end";
  EXPECT_TRUE(called);
  ASSERT_FALSE(frames.empty());

  std::string path;
  for (const auto& s : states) path += (path.empty() ? "" : " ") + s;
  bench::Stats all = bench::statsOf(frames), replayed = bench::statsOf(plainTimes);
  std::printf("movie states: %s\n", path.c_str());
  std::printf("movie frames: %zu; busiest #%zu with %zu primitives\n", frames.size(), busiestFrame, busiest);
  std::printf("movie frame: median %.3f ms, 99th percentile %.3f ms (goal: under 4 ms)\n", all.median, all.p99);
  std::printf("same frames' primitives with plain cairo: median %.3f ms, 99th percentile %.3f ms\n", replayed.median,
              replayed.p99);
  if (replayed.median > 0)
    std::printf("client median / plain cairo: %.2fx (goal: at most 1.5x)\n", all.median / replayed.median);
}

}  // namespace

int main(int argc, char** argv) {
  // Where the sources and the packed bundle are, unless the caller says otherwise; dates in the game's
  // time zone.
  setenv("KESTROVE_SOURCE_DIR", KESTROVE_SOURCE_DIR_DEFAULT, 0);
  setenv("KESTROVE_BUNDLE_DIR", bench::bundleDir().c_str(), 0);
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
