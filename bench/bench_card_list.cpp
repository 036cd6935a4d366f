// The workshop's GPU card list (CardUpgradeViewStarling over the sample "card_upgrade_item" art) with
// 300 rows of sample cards, scrolled through its middle 7 points a step. Times:
// - a step (the list moved and brought up to date: recycling, redraws of the rows that came into view,
//   validation; nothing drawn) with 30 and with 300 rows, and their ratio (goal: at most 1.2);
// - one drawn frame of the screen's GPU half with its rows flattened, the same frame with the rows
//   unflattened, and the same pictures and texts drawn with plain cairo calls from a list made once
//   (clipped to the list as the list clips); prints frame / plain cairo (goal: at most 1.5).
// Run on one core (taskset -c N). Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "GameEngine.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "fl/Display.h"
#include "game/Registrations.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/Zip.h"
#include "ui/VUXList.h"
#include "ui/VUXNode.h"
#include "upgrade/CardItemRendererStarling.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

constexpr int kWidth = 960, kHeight = 640, kStep = 7;
constexpr const char* kFamily = "WenQuanYi Micro Hei";
const int kCards[] = {10011, 10021, 10031, 10041, 10051, 10061, 10071, 10081, 10091, 10101, 10121, 10131};

rt::Value records(int n) {
  rt::Value a = rt::Value::array();
  for (int i = 0; i < n; ++i) {
    auto card = std::make_shared<Card>();
    card->initWithCardid(kCards[i % 12]);
    card->set("exp", (i * 37) % 90);
    card->set("cardorderid", 1000 + i);
    card->set("isSelected", i % 5 == 0);
    if (i % 4 == 0) card->set("groupid2", 1 + i % 3);
    a.push(rt::Value(card));
  }
  return a;
}

// One step of the plain drawing, made from the laid-out tree.
struct Op {
  enum Kind { Surface, Text } kind;
  cairo_matrix_t m;
  cairo_pattern_t* source = nullptr;
  double w = 0, h = 0;
  bool clipped = false;
  PangoLayout* layout = nullptr;
  uint32_t color = 0;
};

cairo_matrix_t toCairo(const fl::Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

struct Scene {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<CardUpgradeViewStarling> view;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PangoContext* pango = nullptr;
  std::vector<Op> ops;
  fl::Rectangle listClip;
  int dir = 1, steps = 0;

  Scene() {
    std::filesystem::path bundle = bench::bundleDir();
    rt::Settings::o().set("bundle", bundle.string());
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    fl::Font::registerFont("fzltdhk", kFamily);
    installGameRegistrations();
    CEngine::sharedEngine();
    bench::loadTables(bundle);
    CToolLanguage::o()->init();
    engine = bench::startGpuEngine(kWidth, kHeight);
    int pending = 2;
    StarlingSwfManager::o()->loadStarlingSwf(CardUpgradeViewStarling::LIBRARY, [&] { --pending; });
    StarlingSwfManager::o()->loadStarlingSwf(CardViewStarling::LIBRARY, [&] { --pending; });
    rt::Loop::main().runUntil([&] { return pending == 0; }, 10000);

    view = std::make_shared<CardUpgradeViewStarling>();
    VUXRootNode::o()->addChild(view);
    show(300);
    // Portraits arrive through their loaders; text fields measure themselves on their first draw.
    for (int i = 0; i < 60; ++i) {
      rt::Loop::main().runUntil([] { return false; }, 16);
      engine->render(cr);
    }
    pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    const auto& list = *view->list();
    listClip = {list.x(), list.y(), std::min(list.width(), kWidth - list.x()), list.height()};
    collect(*engine->root(), fl::Matrix(), false);
  }
  ~Scene() {
    for (auto& op : ops) {
      if (op.layout) g_object_unref(op.layout);
      if (op.source) cairo_pattern_destroy(op.source);
    }
    if (pango) g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    view->removeFromParent(true);
    view.reset();
    engine.reset();
    runtime.reset();
  }

  // The list over n rows, scrolled to its middle.
  void show(int n) {
    view->RefreshListViewWithData(records(n));
    engine->stage()->validateTree();
    view->list()->setVerticalScrollPosition(view->list()->maxScrollPosition() / 2);
    engine->stage()->validateTree();
    steps = 0;
    dir = 1;
  }
  // Moves 7 points (turning round every 40 steps, so the list stays in its middle) and validates.
  void step() {
    dir = ++steps % 40 == 0 ? -dir : dir;
    auto& list = *view->list();
    list.setVerticalScrollPosition(list.verticalScrollPosition() + dir * kStep);
    engine->stage()->validateTree();
  }

  void collect(const gpu::DisplayObject& o, const fl::Matrix& parent, bool inList) {
    if (!o.visible() || o.alpha() <= 0) return;
    inList = inList || &o == view->list().get();
    fl::Matrix m = parent * o.transformationMatrix();
    Op op{};
    op.m = toCairo(m);
    op.clipped = inList;
    if (auto image = dynamic_cast<const gpu::Image*>(&o); image && image->texture()) {
      const auto& tex = *image->texture();
      gpu::Rectangle local = image->localBounds();
      if (local.width <= 0 || local.height <= 0) return;
      double u0 = image->getTexCoords(0).x, u1 = image->getTexCoords(1).x;
      op.kind = Op::Surface;
      op.source = cairo_pattern_create_for_surface(tex.basePixels());
      op.w = local.width, op.h = local.height;
      double sx = (u1 - u0) * tex.region().width / local.width, sy = tex.region().height / local.height;
      cairo_matrix_t pm;
      cairo_matrix_init(&pm, sx, 0, 0, sy, tex.region().x + u0 * tex.region().width, tex.region().y);
      cairo_pattern_set_matrix(op.source, &pm);
      ops.push_back(op);
    } else if (auto t = dynamic_cast<const gpu::TextField*>(&o); t && !t->text().empty()) {
      op.kind = Op::Text;
      op.layout = pango_layout_new(pango);
      PangoFontDescription* d = pango_font_description_from_string(kFamily);
      pango_font_description_set_absolute_size(d, t->fontSize() * PANGO_SCALE);
      pango_layout_set_font_description(op.layout, d);
      pango_font_description_free(d);
      pango_layout_set_text(op.layout, t->text().c_str(), -1);
      op.color = t->color();
      ops.push_back(op);
    }
    if (auto c = dynamic_cast<const gpu::DisplayObjectContainer*>(&o))
      for (int i = 0; i < c->numChildren(); ++i) collect(*c->getChildAt(i), m, inList);
  }

  // The GPU stage's tree drawn (the engine's own render would reuse an unchanged frame).
  void drawClient() {
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    engine->stage()->render(cr, gpu::Matrix(), 1);
  }
  void drawUnflattened() {
    auto rows = view->list()->displayItemRenders();
    for (const auto& r : rows) r->unflatten();
    drawClient();
    for (const auto& r : rows) r->flatten();
  }
  void drawPlain() {
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const auto& op : ops) {
      cairo_save(cr);
      if (op.clipped) {
        cairo_rectangle(cr, listClip.x, listClip.y, listClip.width, listClip.height);
        cairo_clip(cr);
      }
      cairo_set_matrix(cr, &op.m);
      if (op.kind == Op::Surface) {
        cairo_set_source(cr, op.source);
        cairo_rectangle(cr, 0, 0, op.w, op.h);
        cairo_fill(cr);
      } else {
        cairo_set_source_rgb(cr, ((op.color >> 16) & 0xFF) / 255.0, ((op.color >> 8) & 0xFF) / 255.0,
                             (op.color & 0xFF) / 255.0);
        cairo_move_to(cr, 2, 2);
        pango_cairo_show_layout(cr, op.layout);
      }
      cairo_restore(cr);
    }
  }
};

void BM_ListStep(benchmark::State& state) {
  Scene& s = bench::scene<Scene>();
  s.show(static_cast<int>(state.range(0)));
  for (auto _ : state) s.step();
  s.show(300);
}

template <void (Scene::*Draw)()>
void BM_Frame(benchmark::State& state) {
  Scene& s = bench::scene<Scene>();
  bench::timeFrames(state, s.surface, [&] { (s.*Draw)(); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_ListFrame", BM_Frame<&Scene::drawClient>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ListFrameUnflattened", BM_Frame<&Scene::drawUnflattened>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ListPlainCairo", BM_Frame<&Scene::drawPlain>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ListStep", BM_ListStep)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
  if (const char* dir = bench::framesFolder()) {
    Scene& s = bench::scene<Scene>();
    bench::writeFrame(s.surface, dir, "bench_card_list_client.png", [&] { s.drawClient(); });
    bench::writeFrame(s.surface, dir, "bench_card_list_plain_cairo.png", [&] { s.drawPlain(); });
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.perIteration;
  auto at = [&](const char* name) {
    auto it = t.find(name);
    return it == t.end() ? 0.0 : it->second;
  };
  const double frame = at("BM_ListFrame"), flat = at("BM_ListFrameUnflattened"), plain = at("BM_ListPlainCairo");
  const double small = at("BM_ListStep/30"), large = at("BM_ListStep/300");
  if (frame > 0 && plain > 0)
    std::printf("list frame %.2f ms, unflattened %.2f ms, plain cairo %.2f ms: frame / plain cairo %.2fx "
                "(goal: at most 1.5x)\n", frame * 1e3, flat * 1e3, plain * 1e3, frame / plain);
  if (small > 0 && large > 0)
    std::printf("list step %.2f us with 30 rows, %.2f us with 300: %.2fx (goal: at most 1.2x)\n", small * 1e6,
                large * 1e6, large / small);
  bench::sceneSlot<Scene>().reset();
  benchmark::Shutdown();
  return 0;
}
