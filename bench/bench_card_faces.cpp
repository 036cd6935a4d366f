// Forty card faces in one 960 x 640 frame, on both layers: 16 small faces and 12 big faces on the display
// list, 12 big faces on the GPU layer, all at 0.3 to 0.5 of their size, with two-race icons (masked
// halves), star rows and name glows, every picture already in memory. Times the frame drawn through both
// trees as the client draws it, and the same images, masks, text layouts and glow routine drawn with
// plain cairo calls from lists made once; prints both times and the ratio (goal: at most 1.5x). Also
// times a refresh of all forty faces with other cards.
//
// Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle beside this program's folder.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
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
#include "assets/CClass.h"
#include "assets/VFlashImagePreload.h"
#include "cards/CardViewStarling.h"
#include "cards/FlashCardView.h"
#include "cards/SmallCardView.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "fl/Display.h"
#include "fl/Filters.h"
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
#include "guide/CardPlaceHolder.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXNode.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;
constexpr const char* kFamily = "WenQuanYi Micro Hei";
// Cards of the sample table; each face gets a second race in turn and a level of its own.
const int kCards[] = {10031, 10051, 10041, 10081, 10011, 10061, 10091, 10021};

std::shared_ptr<Card> cardFor(int i, int turn) {
  auto card = std::make_shared<Card>();
  card->initWithCardid(kCards[(i + turn) % 8]);
  if (i % 2 == 0 && !card->get("groupid2").truthy()) card->set("groupid2", 1 + (i / 2) % 3);
  card->set("level", 1 + (i + turn) % 5);
  card->set("cardmaxlevel", 5);
  return card;
}

// One step of the plain drawing, made from the laid-out trees.
struct Op {
  enum Kind { Surface, Shape, Text } kind;
  cairo_matrix_t m;
  fl::Matrix fm;
  cairo_pattern_t* source = nullptr;  // Surface: the pixels (a pattern made once)
  double w = 0, h = 0;                 // the drawn rectangle (local)
  bool clipped = false;                // a mask rectangle, in stage space
  double cx = 0, cy = 0, cw = 0, ch = 0;
  const fl::Graphics* graphics = nullptr;  // Shape
  std::shared_ptr<fl::DisplayObject> owner;  // keeps the graphics while the faces change
  PangoLayout* layout = nullptr;           // Text
  uint32_t color = 0;
  std::shared_ptr<fl::GlowFilter> glow;
};

cairo_matrix_t toCairo(const fl::Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

void rgb(cairo_t* cr, uint32_t c, double alpha = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

struct Scene {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  std::shared_ptr<gpu::Starling> engine;
  std::vector<std::shared_ptr<SmallCardView>> smalls;
  std::vector<std::shared_ptr<FlashCardView>> bigs;
  std::vector<std::shared_ptr<CardViewStarling>> gpuBigs;
  int turn = 0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PangoContext* pango = nullptr;
  std::vector<Op> ops;

  Scene() {
    std::filesystem::path bundle = bench::bundleDir();
    rt::Settings::o().set("bundle", bundle.string());
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    fl::Font::registerFont("fzltdhk", kFamily);
    installGameRegistrations();
    CEngine::sharedEngine();
    bench::loadTables(bundle);
    CToolLanguage::o()->init();

    const auto& stage = fl::Stage::main();
    engine = bench::startGpuEngine(kWidth, kHeight);
    auto flashRoot = VFlashRootNode::o();
    stage->addChild(flashRoot);
    flashRoot->setViewPort(fl::Rectangle{0, 0, kWidth, kHeight});

    // The art libraries, the placeholders and every picture the faces show, in memory first.
    int pending = 3;
    CClass::loadSwf({FlashCardView::LIBRARY}, nullptr, [&](const rt::ValueList&) { --pending; });
    StarlingSwfManager::o()->loadStarlingSwf(CardViewStarling::LIBRARY, [&] { --pending; });
    CardPlaceHolder::loadHolder([&] { --pending; });
    rt::Loop::main().runUntil([&] { return pending == 0; }, 10000);
    rt::Value names = rt::Value::array();
    for (int id : kCards) {
      rt::Value row = CardDataManager::getCardEnhancedInfoByCardID(id);
      for (const char* key : {"originpic", "thumbnail"})
        if (row.isObject() && row[key].isString()) names.push(row[key].asString());
    }
    for (int n = 1; n <= 5; ++n) {
      for (const char* prefix : {"group_", "group_s", "elemental_", "elemental_s", "rarity_"})
        names.push(prefix + std::to_string(n) + ".png");
      names.push("bigCardBorder_" + std::to_string(n) + ".png");
      names.push("smallCardBorder_" + std::to_string(n) + ".png");
    }
    bool preloaded = false;
    VFlashImagePreload::preloadList(names, [&] { preloaded = true; });
    rt::Loop::main().runUntil([&] { return preloaded; }, 10000);

    for (int i = 0; i < 16; ++i) {
      auto face = std::make_shared<SmallCardView>();
      face->setX(120.0 * (i % 8));
      face->setY(112.0 * (i / 8));
      face->setScaleX(0.5);
      face->setScaleY(0.5);
      flashRoot->addChild(face);
      smalls.push_back(face);
    }
    for (int i = 0; i < 12; ++i) {
      auto face = std::make_shared<FlashCardView>();
      face->setX(160.0 * (i % 6));
      face->setY(i < 6 ? 230 : 440);
      face->setScaleX(0.3);
      face->setScaleY(0.3);
      flashRoot->addChild(face);
      bigs.push_back(face);
      auto gpuFace = std::make_shared<CardViewStarling>();
      gpuFace->setX(160.0 * (i % 6) + 30);
      gpuFace->setY(i < 6 ? 250 : 455);
      gpuFace->setScaleX(0.3);
      gpuFace->setScaleY(0.3);
      VUXRootNode::o()->addChild(gpuFace);
      gpuBigs.push_back(gpuFace);
    }
    refreshAll();
    // GPU pictures arrive through their loaders; text fields measure themselves on their first draw.
    for (int i = 0; i < 60; ++i) {
      rt::Loop::main().runUntil([] { return false; }, 16);
      engine->render(cr);
    }

    pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Beneath, the GPU layer; over it, the display list.
    collectGpu(*engine->root(), fl::Matrix());
    collectFlash(flashRoot, stage->concatenatedMatrix());
  }
  ~Scene() {
    for (auto& op : ops) {
      if (op.layout) g_object_unref(op.layout);
      if (op.source) cairo_pattern_destroy(op.source);
    }
    if (pango) g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    smalls.clear();
    bigs.clear();
    gpuBigs.clear();
    engine.reset();
    runtime.reset();
  }

  void refreshAll() {
    for (size_t i = 0; i < smalls.size(); ++i) smalls[i]->refreshWithData(cardFor(int(i), turn));
    for (size_t i = 0; i < bigs.size(); ++i) bigs[i]->refreshWithData(cardFor(int(i) + 3, turn));
    for (size_t i = 0; i < gpuBigs.size(); ++i) gpuBigs[i]->refreshWithData(cardFor(int(i) + 5, turn));
    ++turn;
  }

  PangoLayout* layoutOf(const std::string& text, double size) {
    PangoLayout* l = pango_layout_new(pango);
    PangoFontDescription* d = pango_font_description_from_string(kFamily);
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    pango_layout_set_text(l, text.c_str(), -1);
    return l;
  }
  static std::shared_ptr<fl::GlowFilter> glowOf(const std::vector<std::shared_ptr<fl::BitmapFilter>>& filters) {
    return filters.empty() ? nullptr : std::dynamic_pointer_cast<fl::GlowFilter>(filters.front());
  }

  // clip: the rectangle of the nearest masked ancestor (in stage space), if any.
  void collectFlash(const std::shared_ptr<fl::DisplayObject>& o, const fl::Matrix& parent,
                    std::optional<fl::Rectangle> clip = std::nullopt) {
    if (!o->visible() || o->isMask()) return;
    fl::Matrix m = parent * o->matrix();
    Op op{};
    op.m = toCairo(m);
    op.fm = m;
    if (auto mask = o->mask()) {
      fl::Rectangle r = mask->getBounds(fl::Stage::main().get());
      clip = clip ? clip->intersection(r) : r;
    }
    if (clip) op.clipped = true, op.cx = clip->x, op.cy = clip->y, op.cw = clip->width, op.ch = clip->height;
    if (auto b = std::dynamic_pointer_cast<fl::Bitmap>(o); b && b->bitmapData()) {
      op.kind = Op::Surface;
      op.source = cairo_pattern_create_for_surface(b->bitmapData()->surface());
      op.w = b->bitmapData()->width(), op.h = b->bitmapData()->height();
      ops.push_back(op);
    } else if (auto t = std::dynamic_pointer_cast<fl::TextField>(o)) {
      if (t->text().empty()) return;
      fl::TextFormat f = t->getTextFormat();
      op.kind = Op::Text;
      op.layout = layoutOf(t->text(), f.size.value_or(12));
      op.color = f.color.value_or(0);
      op.glow = glowOf(t->filters());
      ops.push_back(op);
    } else if (auto s = std::dynamic_pointer_cast<fl::Shape>(o)) {
      op.kind = Op::Shape;
      op.graphics = &s->graphics();
      op.owner = s;
      ops.push_back(op);
    } else if (auto sp = std::dynamic_pointer_cast<fl::Sprite>(o); sp && !sp->graphics().empty()) {
      op.kind = Op::Shape;
      op.graphics = &sp->graphics();
      op.owner = sp;
      ops.push_back(op);
    }
    if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
      for (int i = 0; i < c->numChildren(); ++i) collectFlash(c->getChildAt(i), m, clip);
  }

  void collectGpu(const gpu::DisplayObject& o, const fl::Matrix& parent) {
    if (!o.visible() || o.alpha() <= 0) return;
    fl::Matrix m = parent * o.transformationMatrix();
    Op op{};
    op.m = toCairo(m);
    op.fm = m;
    if (auto image = dynamic_cast<const gpu::Image*>(&o); image && image->texture()) {
      const auto& tex = *image->texture();
      gpu::Rectangle local = image->localBounds();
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
      op.layout = layoutOf(t->text(), t->fontSize());
      op.color = t->color();
      op.glow = glowOf(t->nativeFilters());
      ops.push_back(op);
    }
    if (auto c = dynamic_cast<const gpu::DisplayObjectContainer*>(&o))
      for (int i = 0; i < c->numChildren(); ++i) collectGpu(*c->getChildAt(i), m);
  }

  void drawClient() {
    engine->forgetLastFrame();
    engine->render(cr);
  }

  // A text with its glow: drawn alone into a surface with room for the glow, the glow routine run over
  // it, then put in place.
  void drawGlowText(const Op& op) {
    int pad = op.glow->padding(), w = 0, h = 0;
    pango_layout_get_pixel_size(op.layout, &w, &h);
    double sx = op.m.xx, sy = op.m.yy;
    int sw = int(w * sx) + 2 * pad + 4, sh = int(h * sy) + 2 * pad + 4;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    cairo_t* sub = cairo_create(s);
    cairo_translate(sub, pad, pad);
    cairo_scale(sub, sx, sy);
    rgb(sub, op.color);
    cairo_move_to(sub, 2, 2);
    pango_cairo_show_layout(sub, op.layout);
    cairo_destroy(sub);
    cairo_surface_flush(s);
    fl::PixelBuffer px{cairo_image_surface_get_data(s), sw, sh, cairo_image_surface_get_stride(s)};
    op.glow->apply(px);
    cairo_surface_mark_dirty(s);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s, op.m.x0 - pad, op.m.y0 - pad);
    cairo_paint(cr);
    cairo_surface_destroy(s);
  }

  void drawPlain() {
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const auto& op : ops) {
      cairo_save(cr);
      if (op.clipped) {
        cairo_rectangle(cr, op.cx, op.cy, op.cw, op.ch);
        cairo_clip(cr);
      }
      if (op.kind == Op::Text && op.glow) {
        drawGlowText(op);
        cairo_restore(cr);
        continue;
      }
      cairo_set_matrix(cr, &op.m);
      if (op.kind == Op::Surface) {
        cairo_set_source(cr, op.source);
        cairo_rectangle(cr, 0, 0, op.w, op.h);
        cairo_fill(cr);
      } else if (op.kind == Op::Shape) {
        op.graphics->draw(cr, op.fm, 1.0);
      } else {
        rgb(cr, op.color);
        cairo_move_to(cr, 2, 2);
        pango_cairo_show_layout(cr, op.layout);
      }
      cairo_restore(cr);
    }
  }
};

// A refresh of all forty faces with other cards (pictures from memory, stars and races anew).
void BM_FacesRefreshAll(benchmark::State& state) {
  Scene& s = bench::scene<Scene>();
  for (auto _ : state) s.refreshAll();
}

}  // namespace

int main(int argc, char** argv) {
  return bench::compareFrames<Scene>(argc, argv, "bench_card_faces", "BM_FacesClientFrame", &Scene::drawClient,
                                     "BM_FacesPlainCairo", &Scene::drawPlain,
                                     "card faces frame / plain cairo frame time", 1.5,
                                     [] { benchmark::RegisterBenchmark("BM_FacesRefreshAll", BM_FacesRefreshAll)
                                              ->Unit(benchmark::kMillisecond); });
}
