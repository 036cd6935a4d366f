// The sample home screen, 960 x 640: the home view built by the home module over the packed sample
// libraries (background, clouds, mountain layer, globe with its buttons, header, ticker, chat entry,
// top row, menu), the globe turned each frame and the real ticker playing long broadcasts (out, in,
// scrolling at 80 units a second, one after another) on a manual clock, 1/30 s a frame. 1,000 frames
// drawn as the client draws them; the same primitives (the turned squares of the two layers as
// stretched pictures, the other areas as rectangles) drawn with plain cairo in the same run, a frame of
// each in turn; and idle frames of the client: frames during a short broadcast's 6 s hold (the clock
// moves, nothing changes), which leave its surface as it is.
// Prints the median and 99th percentile of a frame (goal: under 4 ms), the ratio to plain cairo (goal:
// at most 1.5) and the idle frame as a fraction of a full one (goal: at most 0.05). Then the growth: with
// 1x, 4x and 16x the clouds and globe buttons, the median of a full frame (the globe turned) and of a
// frame where only the ticker scrolls (drawn by its damaged area on the kept surface).
//
// Run on one core (taskset -c 1). Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "FrameRatio.h"
#include "FrameTiming.h"
#include "GameEngine.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/MainSceneBg.h"
#include "home/MainSceneStarling.h"
#include "home/RemoteMSGView.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"
#include "rt/Value.h"
#include "tw/TimelineLite.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXNode.h"

namespace {

constexpr int kWidth = 960, kHeight = 640, kFrames = 1000;
constexpr double kFrameMs = 1000.0 / 30;

using bench::Stats;
using bench::statsOf;

double timeFrame(int i, const std::function<void(int)>& draw, cairo_surface_t* surface) {
  return bench::timed(surface, [&] { draw(i); });
}

std::vector<double> timeFrames(int n, const std::function<void(int)>& draw, cairo_surface_t* surface) {
  std::vector<double> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(timeFrame(i, draw, surface));
  return out;
}

// A rectangle of the plain drawing: its place in its layer's coordinates and its colour.
struct Box {
  double x, y, w, h;
  double r, g, b;
};

}  // namespace

int main() {
  namespace fs = std::filesystem;
  auto clock = std::make_shared<rt::ManualClock>();
  auto runtime = std::make_unique<rt::Runtime>(clock);
  auto& loop = rt::Loop::main();
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) loop.advance(5);
  };
  fs::path bundle = bench::bundleDir();
  rt::Settings::o().set("bundle", bundle.string());
  CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
  installGameRegistrations();
  CEngine::sharedEngine();

  const auto& stage = fl::Stage::main();
  stage->addChild(VFlashRootNode::o());
  // The home drives its frames itself: the engine's own frame loop is not started.
  auto engine = bench::startGpuEngine(kWidth, kHeight, false);
  rt::setWallClock([] { return rt::localTimeMs(2026, 4, 11, 10, 0, 0); });

  // The ticker's texts (the sample text table's rows; the bench loads no tables).
  CEngine::assetManager()->addObject(
      "lang_cn", rt::Value::array({rt::Value::object({{"langid", "MAINSCENE_WELCOM_MSG"}, {"lang_cn", "欢迎来到{productName}！"}}),
                                   rt::Value::object({{"langid", "NON_SYS_MSG_TYPE0"},
                                                      {"lang_cn", "恭喜玩家{name}获得了{rarity}级卡牌【{cardname}】！"}}),
                                   rt::Value::object({{"langid", "NON_SYS_MSG_TYPE1"},
                                                      {"lang_cn", "玩家{name}将{rarity}级卡牌【{cardname}】觉醒成功！"}})}));
  CToolLanguage::o()->init();
  bool loaded = false;
  StarlingSwfManager::o()->loadStarlingSwf(CModuleMainSceneStarling::COMMON_LIBRARY, [&] { loaded = true; });
  runUntil([&] { return loaded; });
  auto home = std::dynamic_pointer_cast<CModuleMainSceneStarling>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModuleMainSceneStarling::NAME));
  bool built = false;
  home->showDayOrNight([&] { built = true; });
  runUntil([&] { return built; });
  auto view = home->starlingView();
  if (!loaded || !view) {
    std::fprintf(stderr, "bench_home: the sample home libraries did not load from %s\n", bundle.c_str());
    return 1;
  }
  view->removeFromParent();
  VUXRootNode::o()->addChild(view);
  view->setVisible(true);
  auto ticker = view->remoteMsg();
  if (!ticker) {
    std::fprintf(stderr, "bench_home: the home view has no ticker\n");
    return 1;
  }
  // A broadcast too long for the strip: it scrolls.
  std::string longName;
  for (int k = 0; k < 32; ++k) longName += "星";
  const rt::Value longNews = rt::Value::object({{"playername", longName}, {"type", 1}, {"cardid", 0}});
  const rt::Value shortNews = rt::Value::object({{"playername", "A"}, {"type", 0}, {"cardid", 0}});
  auto busy = [&] { return ticker->timeline() && ticker->timeline()->active(); };

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  engine->stage()->validateTree();
  engine->render(cr);

  // The client: the globe turned by the scroll position and a frame's time passed, the ticker playing
  // long broadcasts one after another, each frame.
  auto client = [&](int i) {
    view->setHorizontalScrollPosition(300 + 60 * std::sin(i / 40.0));
    if (ticker->queued() == 0) ticker->_onRemoteNonSystemMessage(longNews);
    loop.advance(kFrameMs);
    engine->stage()->validateTree();
    engine->render(cr);
  };
  // Plain cairo: the same areas as the sample art draws them: the sky, the clouds, the two turning
  // layers (three turned squares each, a picture stretched over each, as the art's nine-slices are), the
  // buttons on the globe, the widgets and the ticker.
  // The picture has content: cairo skips a source it knows to be clear, which would leave the pictures
  // out of the reference.
  cairo_surface_t* square = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  {
    cairo_t* sq = cairo_create(square);
    cairo_set_source_rgb(sq, 0.35, 0.55, 0.3);
    cairo_paint(sq);
    cairo_set_source_rgb(sq, 0.45, 0.65, 0.35);
    cairo_rectangle(sq, 0, 0, 2, 64);
    cairo_rectangle(sq, 62, 0, 2, 64);
    cairo_fill(sq);
    cairo_destroy(sq);
    cairo_surface_flush(square);
  }
  auto fill = [&](const Box& b) {
    cairo_set_source_rgb(cr, b.r, b.g, b.b);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
  };
  auto picture = [&](double x, double y, double side, double deg) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, deg * std::numbers::pi / 180);
    cairo_scale(cr, side / 64, side / 64);
    cairo_set_source_surface(cr, square, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  };
  std::vector<Box> buttons;
  for (int b = 0; b < 11; ++b) buttons.push_back({200.0 + b * 100, 120.0 + (b % 4) * 120, 120, 148, 0.8, 0.4, 0.2});
  const std::vector<Box> widgets = {{0, 0, 420, 70, 0.19, 0.19, 0.35},     {0, 564, 420, 76, 0.12, 0.19, 0.25},
                                    {870, 17, 78, 83, 0.88, 0.5, 0.25},    {777, 17, 78, 83, 0.25, 0.75, 0.25},
                                    {684, 17, 78, 83, 0.25, 0.5, 0.88},    {591, 17, 78, 83, 0.75, 0.25, 0.75},
                                    {498, 17, 78, 83, 0.88, 0.88, 0.25},   {854, 536, 78, 83, 0.8, 0.8, 0.8}};
  const std::string plainText = longName + longName + longName + longName;
  auto plain = [&](int i) {
    const double pos = 300 + 60 * std::sin(i / 40.0);
    cairo_set_source_rgb(cr, 0.47, 0.75, 0.94);
    cairo_paint(cr);
    for (double x : {320.0, 760.0, 1040.0}) fill({x - 274.15, 43.1, 200, 60, 0.96, 0.97, 1});
    for (auto [layerX, speed, side, first] : {std::tuple{-271.0, 0.22, 1150.0, 15.0}, std::tuple{-274.15, 1.0, 970.0, 0.0}}) {
      cairo_save(cr);
      cairo_translate(cr, layerX + 744, 862);
      cairo_rotate(cr, -pos * 0.0017453292519943296 * speed);
      for (int k = 0; k < 3; ++k) {
        const double t = (first + 30 * k) * std::numbers::pi / 180;
        picture(-side / 2 * (std::cos(t) - std::sin(t)), -side / 2 * (std::sin(t) + std::cos(t)), side, first + 30 * k);
      }
      if (speed == 1.0) {
        cairo_translate(cr, -744, -862);
        for (const auto& b : buttons) fill(b);
      }
      cairo_restore(cr);
    }
    for (const auto& b : widgets) fill(b);
    fill({140, 500, 600, 34, 0, 0, 0});
    // The ticker's text, clipped to its band, moving as a scroll does.
    cairo_save(cr);
    cairo_rectangle(cr, 140, 504, 664, 28);
    cairo_clip(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 150 - std::fmod(i * 80.0 / 30, 400), 524);
    cairo_show_text(cr, plainText.c_str());
    cairo_restore(cr);
  };

  // The client's and plain cairo's frames taken in turn, so that both meet the same load of the machine.
  std::vector<double> clientMs, plainMs;
  for (int i = 0; i < kFrames; ++i) {
    clientMs.push_back(timeFrame(i, client, surface));
    plainMs.push_back(timeFrame(i, plain, surface));
  }
  const Stats full = statsOf(clientMs);
  const Stats reference = statsOf(plainMs);
  // Idle: a short broadcast held for 6 s; the clock moves, nothing changes between frames.
  for (int i = 0; i < 10000 && (busy() || ticker->queued() > 0); ++i) loop.advance(kFrameMs);
  ticker->_onRemoteNonSystemMessage(shortNews);
  for (double t = 0; t < 3100; t += kFrameMs) loop.advance(kFrameMs);
  engine->stage()->validateTree();
  engine->render(cr);
  const Stats idle = statsOf(timeFrames(
      150,  // 5 s of the hold
      [&](int) {
        loop.advance(kFrameMs);
        engine->stage()->validateTree();
        engine->render(cr);
      },
      surface));
  // Growth: the home with 1x, 4x and 16x its clouds and globe buttons (copies of their pictures spread
  // over the sky and the turning layer). A full frame (the globe turned) and a frame where only the
  // ticker scrolls (drawn by its damaged area on the kept surface) at each size.
  std::function<std::shared_ptr<gpu::DisplayObject>(const std::shared_ptr<gpu::DisplayObject>&, const std::string&)>
      named = [&](const std::shared_ptr<gpu::DisplayObject>& o, const std::string& n) -> std::shared_ptr<gpu::DisplayObject> {
    if (o->name() == n) return o;
    if (auto* c = dynamic_cast<gpu::DisplayObjectContainer*>(o.get()))
      for (const auto& k : c->children())
        if (auto f = named(k, n)) return f;
    return nullptr;
  };
  auto cloud = std::dynamic_pointer_cast<gpu::Image>(named(view, "cloud1"));
  auto face = std::dynamic_pointer_cast<gpu::Image>(named(view, "face"));
  auto layer = named(view, "marker") ? named(view, "marker")->parent() : nullptr;
  struct Growth {
    int times;
    Stats full, ticker;
  };
  std::vector<Growth> growth;
  if (cloud && face && layer) {
    auto* sky = cloud->parent();
    std::vector<std::shared_ptr<gpu::DisplayObject>> added;
    int have = 1;
    for (int times : {1, 4, 16}) {
      for (; have < times; ++have)
        for (int k = 0; k < 11; ++k) {
          auto c = std::make_shared<gpu::Image>(cloud->texture());
          c->setX(std::fmod(97.0 * (have * 11 + k), 900));
          c->setY(20 + std::fmod(37.0 * (have * 11 + k), 120));
          sky->addChild(c);
          added.push_back(c);
          auto b = std::make_shared<gpu::Image>(face->texture());
          b->setX(-300 + std::fmod(131.0 * (have * 11 + k), 1400));
          b->setY(150 + std::fmod(71.0 * (have * 11 + k), 700));
          static_cast<gpu::DisplayObjectContainer*>(layer)->addChild(b);
          added.push_back(b);
        }
      Growth g{times, {}, {}};
      std::vector<double> fullMs, tickerMs;
      for (int i = 0; i < 60; ++i) {
        view->setHorizontalScrollPosition(300 + 60 * std::sin(i / 10.0));
        loop.advance(kFrameMs);
        engine->stage()->validateTree();
        fullMs.push_back(bench::timed(surface, [&] { engine->render(cr); }));
      }
      // The globe still, a long broadcast scrolling: only the ticker's area changes.
      for (int i = 0; i < 10000 && (busy() || ticker->queued() > 0); ++i) loop.advance(kFrameMs);
      ticker->_onRemoteNonSystemMessage(longNews);
      for (double t = 0; t < 5500; t += kFrameMs) loop.advance(kFrameMs);
      engine->stage()->validateTree();
      engine->render(cr);
      for (int i = 0; i < 90; ++i) {
        loop.advance(kFrameMs);
        engine->stage()->validateTree();
        double ms = bench::timed(surface, [&] { engine->render(cr); });
        if (!engine->lastFrameReused()) tickerMs.push_back(ms);
      }
      g.full = statsOf(fullMs);
      g.ticker = statsOf(tickerMs);
      growth.push_back(g);
    }
    for (auto& o : added) o->removeFromParent();
  }
  std::printf("home frame: median %.3f ms, 99th percentile %.3f ms (goal: under 4 ms)\n", full.median, full.p99);
  std::printf("plain cairo frame: median %.3f ms\n", reference.median);
  std::printf("client / plain cairo: %.2fx (goal: at most 1.5x)\n", full.median / reference.median);
  std::printf("idle frame / full frame: %.2f (goal: at most 0.05)\n", idle.median / full.median);
  for (const auto& g : growth)
    std::printf("%2dx the clouds and globe buttons: full frame median %.3f ms, ticker-only frame median %.3f ms\n",
                g.times, g.full.median, g.ticker.median);
  if (growth.size() == 3)
    std::printf("growth 1x -> 16x: full frame %.2fx, ticker-only frame %.2fx (goal: the ticker-only frame, "
                "whose drawn area stays, grows little)\n",
                growth[2].full.median / growth[0].full.median, growth[2].ticker.median / growth[0].ticker.median);
  cairo_surface_destroy(square);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  ticker.reset();
  view.reset();
  engine.reset();
  runtime.reset();
  return 0;
}
