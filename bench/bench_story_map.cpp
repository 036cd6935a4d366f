// The sample chapter 1 map, 960 x 640: the chapter module's screen over the packed sample art (the
// 1920-wide background picture, 18 stage nodes with their stars and heads, the path and the hero, the
// front panel with the energy bar, stars and income) with every stage reached, dragged across its whole
// width frame by frame (1/60 s a frame on a manual clock):
// - drag frames: the GPU snapshot moving, the display-list map hidden (as while a finger drags it);
// - shown frames: the display-list map shown at the same positions (as at rest, the snapshot under it);
// - plain cairo: each frame's primitives (fl::FrameRecord: pictures, paths, texts) drawn again with
//   plain cairo calls, right after the frame they come from, so both meet the same load.
// Prints the median and 99th percentile of each (goal for the drag frames' 99th percentile: under 4 ms)
// and each median's ratio to its plain cairo median (goal: at most 1.5).
// KESTROVE_BENCH_PNG=<folder> also writes one drag frame and one shown frame both ways.
//
// Run on one core (taskset -c 7). Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "FrameTiming.h"
#include "GameEngine.h"
#include "assets/VFlashImageLoader.h"
#include "artlib/Swf.h"
#include "ctl/ScrollContainer.h"
#include "fl/FrameRecord.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/Zip.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/MapScrollContainer.h"
#include "story/WorldMapChapterView.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXNode.h"

namespace {

constexpr int kWidth = 960, kHeight = 640, kFrames = 600, kStages = 18;
constexpr double kFrameMs = 1000.0 / 60;

using bench::Stats;
using bench::statsOf;
using bench::timed;

// The map's position at frame i: across the whole width and back, 0 to 960.
double positionAt(int i) { return 480 - 480 * std::cos(i * 2 * 3.141592653589793 / 300); }

}  // namespace

int main() {
  auto clock = std::make_shared<rt::ManualClock>();
  auto runtime = std::make_unique<rt::Runtime>(clock);
  auto& loop = rt::Loop::main();
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) loop.advance(5);
  };
  const std::filesystem::path bundle = bench::bundleDir();
  rt::Settings::o().set("bundle", bundle.string());
  CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
  installGameRegistrations();
  CEngine::sharedEngine();
  bench::loadTables(bundle);
  CToolLanguage::o()->init();

  const auto& stage = fl::Stage::main();
  stage->setFrameRate(60);
  stage->addChild(VFlashRootNode::o());
  auto engine = bench::startGpuEngine(kWidth, kHeight);
  VUXDirector::o()->pushScene(std::make_shared<VFlashLayerScene>());
  loop.advance(10);

  // Every stage of chapter 1 reached (all 18 nodes shown with their stars), the chapter map opened.
  CEngine::enterDataModule("CDataStory");
  CEngine::enterDataModule("CDataStoryProgress");
  rt::Value rows = rt::Value::array();
  for (int s = 1; s <= kStages; ++s)
    rows.push(rt::Value::object({{"mapStageId", 1}, {"stageLevelId", s}, {"passHardType", s < kStages ? 1 + s % 3 : 0},
                                 {"isFirstLoad", 1}}));
  CEngine::setData("CDataStoryProgress", rows);
  auto chapter = std::dynamic_pointer_cast<CModuleWorldMapChapter>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModuleWorldMapChapter::NAME));
  CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", 1}}));
  runUntil([&] { return chapter->mainView() && chapter->mainView()->bgMC()->isLoaded(); });
  auto view = chapter->mainView();
  if (!view || !view->bgMC()->isLoaded() || !view->mapScroller()) {
    std::fprintf(stderr, "bench_story_map: the chapter 1 map did not open from %s\n", bundle.c_str());
    return 1;
  }
  // Its entry tweens and frame steppers come to rest; the snapshot is taken of the loaded map.
  for (int i = 0; i < 120; ++i) loop.advance(kFrameMs);
  view->_updateSnapShot();
  auto scroller = view->mapScroller();
  auto ui = view->ui();

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Each timed frame is drawn once more, untimed, into a surface of its own that the record follows
  // (the timed drawing reaches the hooks, which leave it at once: another surface); the record is then
  // drawn with plain cairo, timed.
  cairo_surface_t* recorded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* rcr = cairo_create(recorded);
  cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* pcr = cairo_create(plain);
  fl::FrameRecord record(recorded);
  size_t pictures = 0, paths = 0, texts = 0;

  // One frame: the map moved to position, a frame's time passed, both trees drawn.
  auto frame = [&](int i, bool shown) {
    const double x = positionAt(i);
    scroller->setHorizontalScrollPosition(x);
    if (shown) ui->setX(-x);
    loop.advance(kFrameMs);
    engine->render(cr);
  };
  auto run = [&](bool shown, std::vector<double>& client, std::vector<double>& reference, const char* png) {
    for (int i = 0; i < kFrames; ++i) {
      client.push_back(timed(surface, [&] { frame(i, shown); }));
      record.clear();
      engine->render(rcr);
      reference.push_back(timed(plain, [&] {
        cairo_set_source_rgb(pcr, 0, 0, 0);
        cairo_paint(pcr);
        record.replay(pcr);
      }));
    }
    pictures = record.count(fl::FrameRecord::Kind::Picture);
    paths = record.count(fl::FrameRecord::Kind::Path);
    texts = record.count(fl::FrameRecord::Kind::Text);
    if (const char* dir = bench::framesFolder()) {
      cairo_surface_write_to_png(recorded, (std::string(dir) + "/" + png + "_client.png").c_str());
      cairo_surface_write_to_png(plain, (std::string(dir) + "/" + png + "_plain_cairo.png").c_str());
    }
  };

  // A drag: the art hidden, the snapshot moving.
  scroller->dispatchEventWith(ctl::ScrollContainer::SCROLL_START);
  std::vector<double> dragMs, dragPlainMs;
  run(false, dragMs, dragPlainMs, "story_map_drag");
  const size_t dragPictures = pictures, dragPaths = paths, dragTexts = texts;
  // At rest: the art shown where the snapshot is.
  scroller->dispatchEventWith(ctl::ScrollContainer::SCROLL_COMPLETE);
  std::vector<double> shownMs, shownPlainMs;
  run(true, shownMs, shownPlainMs, "story_map_shown");

  const Stats drag = statsOf(dragMs), dragPlain = statsOf(dragPlainMs);
  const Stats shown = statsOf(shownMs), shownPlain = statsOf(shownPlainMs);
  std::printf("story map, chapter 1 (%d stages, %g wide), %d frames each\n", kStages,
              WorldMapChapterView::MAP_BG_WIDTH, kFrames);
  std::printf("drag frame: median %.3f ms, 99th percentile %.3f ms (goal: under 4 ms)\n", drag.median, drag.p99);
  std::printf("  plain cairo (%zu pictures, %zu paths, %zu texts): median %.3f ms, 99th percentile %.3f ms\n",
              dragPictures, dragPaths, dragTexts, dragPlain.median, dragPlain.p99);
  std::printf("shown frame: median %.3f ms, 99th percentile %.3f ms\n", shown.median, shown.p99);
  std::printf("  plain cairo (%zu pictures, %zu paths, %zu texts): median %.3f ms, 99th percentile %.3f ms\n",
              pictures, paths, texts, shownPlain.median, shownPlain.p99);
  if (dragPlain.median > 0)
    std::printf("drag frame / plain cairo: %.2fx (goal: at most 1.5x)\n", drag.median / dragPlain.median);
  if (shownPlain.median > 0)
    std::printf("shown frame / plain cairo: %.2fx (goal: at most 1.5x)\n", shown.median / shownPlain.median);
  if (drag.median > 0) std::printf("shown frame / drag frame: %.2fx\n", shown.median / drag.median);

  record.clear();
  cairo_destroy(pcr);
  cairo_surface_destroy(plain);
  cairo_destroy(rcr);
  cairo_surface_destroy(recorded);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  CEngine::exitModule(CModuleWorldMapChapter::NAME);
  for (int i = 0; i < 60; ++i) loop.advance(kFrameMs);
  ui.reset();
  scroller.reset();
  view.reset();
  chapter.reset();
  engine.reset();
  runtime.reset();
  return 0;
}
