// Frame time drawing a 960 x 640 scene of 1,000 GPU display objects (images of sub-textures of one
// atlas, some scaled or rotated; quads with alpha; text fields) through the GPU scene graph and its
// engine, and the same drawn with plain cairo calls. Prints the ratio of the two frame times (goal: the
// scene graph at most 1.5 times plain cairo).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "fl/Display.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"

namespace {

// Draws one fixed table of items in two ways onto one shared cairo surface, so that the two frame
// times can be compared. makeItems and makeAtlas supply the data, and Scene turns it once into a
// tree of display objects and into the pattern and text layouts that the cairo path uses.
// drawSceneGraph renders the tree through the engine, while drawPlain walks the table itself. Each
// covers what the other left on the surface, and main runs both and compares them.
constexpr int kWidth = 960, kHeight = 640;
constexpr int kObjects = 1000;
constexpr int kCell = 64;  // the atlas is 4 x 4 cells
const char* const kTexts[] = {"卡牌对战", "今日任务", "领取奖励", "竞技场", "好友", "商店"};

// One row of the table that both drawings read. Rotation is in radians and colour is 0xRRGGBB.
// Images use cell but not colour, and only text rows use text, though makeItems fills every field.
struct Item {
  enum Kind { Image, Quad, Text } kind;
  double x, y, scale, rotation, alpha;
  uint32_t color;
  int cell;
  const char* text;
};

// Everything derives from the index, so each run draws the same scene. Of every five items three
// are images, one is a quad and one a text: 600, 200 and 200 in all.
std::vector<Item> makeItems() {
  std::vector<Item> items;
  for (int i = 0; i < kObjects; ++i) {
    Item it{};
    it.kind = i % 5 == 4 ? Item::Text : (i % 5 == 1 ? Item::Quad : Item::Image);
    // The remainders keep each origin on the surface, x in 0..879 and y in 0..579; an object may
    // still reach past the right or bottom edge.
    it.x = (i * 37) % (kWidth - 80);
    it.y = (i * 53) % (kHeight - 60);
    it.scale = i % 3 == 0 ? 1.25 : 1;
    it.rotation = i % 7 == 0 ? std::numbers::pi / 8 : 0;
    it.alpha = it.kind == Item::Quad ? 0.6 : 1;
    // The unsigned product wraps, which scatters the colours. The remainder is at most 0xBFBFBE,
    // so the sum stays at or below 0xE0003E and never spills out of 24 bits.
    it.color = 0x204080u + uint32_t(i * 2654435761u % 0xBFBFBF);
    it.cell = i % 16;
    it.text = kTexts[i % 6];
    items.push_back(it);
  }
  return items;
}

// Diagonal bands, 48 opaque pixels and then 16 at alpha 0x80, make the images need real blending:
// pixel (50, 0) is half transparent, (10, 0) is opaque.
std::shared_ptr<fl::BitmapData> makeAtlas() {
  auto bd = std::make_shared<fl::BitmapData>(4 * kCell, 4 * kCell, true, 0);
  for (int y = 0; y < 4 * kCell; ++y)
    for (int x = 0; x < 4 * kCell; ++x)
      bd->setPixel32(x, y,
                     ((x + y) % 64 < 48 ? 0xFF000000u : 0x80000000u) |
                         uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | 90));
  return bd;
}

struct Scene {
  std::vector<Item> items = makeItems();
  std::shared_ptr<fl::BitmapData> atlas = makeAtlas();
  std::shared_ptr<fl::Stage> flashStage;
  std::shared_ptr<gpu::Starling> engine;
  // Must stay declared before cr, whose initialiser uses it; members are initialised in
  // declaration order.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Plain cairo: one pattern for the atlas and the text layouts made once, as any renderer keeps them.
  cairo_pattern_t* atlasPattern = nullptr;
  PangoContext* pango = nullptr;
  // Keyed by the pointer, not by the characters. Lookups work because every Item::text is itself
  // an element of kTexts; an equal string at another address would add a null layout.
  std::map<const char*, PangoLayout*> layouts;

  Scene() {
    fl::Font::registerFont("fzltdhk", "WenQuanYi Micro Hei");
    flashStage = std::make_shared<fl::Stage>(kWidth, kHeight);
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), flashStage);
    engine->stepFrame();  // makes the root
    auto root = std::static_pointer_cast<gpu::Sprite>(engine->root());
    auto atlasTexture = gpu::Texture::fromBitmapData(atlas);
    std::vector<std::shared_ptr<gpu::Texture>> cells;
    for (int c = 0; c < 16; ++c)
      cells.push_back(gpu::Texture::fromTexture(
          atlasTexture, {double(c % 4 * kCell), double(c / 4 * kCell), kCell, kCell}));
    // Ten groups of a hundred, as screens nest their parts.
    std::vector<std::shared_ptr<gpu::Sprite>> groups;
    for (int g = 0; g < 10; ++g) {
      auto s = std::make_shared<gpu::Sprite>();
      root->addChild(s);
      groups.push_back(s);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      std::shared_ptr<gpu::DisplayObject> o;
      switch (it.kind) {
        case Item::Image:
          o = std::make_shared<gpu::Image>(cells[size_t(it.cell)]);
          break;
        case Item::Quad:
          o = std::make_shared<gpu::Quad>(60, 40, it.color);
          break;
        case Item::Text: {
          auto t = std::make_shared<gpu::TextField>(120, 36, it.text, "fzltdhk", 18, it.color);
          t->setHAlign("left");
          t->setVAlign("top");
          o = t;
          break;
        }
      }
      o->setX(it.x);
      o->setY(it.y);
      o->setScaleX(it.scale);
      o->setScaleY(it.scale);
      o->setRotation(it.rotation);
      o->setAlpha(it.alpha);
      // Item i goes to group i % 10, so group 3 holds items 3, 13, 23 and so on. drawPlain depends
      // on this split to stack overlapping objects alike.
      groups[i % groups.size()]->addChild(o);
    }
    atlasPattern = cairo_pattern_create_for_surface(atlas->surface());
    pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    for (const char* t : kTexts) {
      PangoLayout* l = pango_layout_new(pango);
      PangoFontDescription* d = pango_font_description_from_string("WenQuanYi Micro Hei");
      // An absolute size is in device units, not points, so the text does not depend on the font
      // map's resolution.
      pango_font_description_set_absolute_size(d, 18 * PANGO_SCALE);
      pango_layout_set_font_description(l, d);
      pango_font_description_free(d);
      pango_layout_set_text(l, t, -1);
      layouts[t] = l;
    }
  }
  ~Scene() {
    for (auto& [t, l] : layouts) g_object_unref(l);
    g_object_unref(pango);
    cairo_pattern_destroy(atlasPattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  void drawSceneGraph() {
    // The scene never changes between frames, and the engine can reuse an unchanged frame.
    // Forgetting the last one makes each call pay for a full draw.
    engine->forgetLastFrame();
    engine->render(cr);
  }

  void drawPlain() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // In the scene graph's order: group by group.
    for (size_t g = 0; g < 10; ++g)
      for (size_t i = g; i < items.size(); i += 10) drawPlainItem(items[i]);
  }

  // The transform calls scale a point first, then rotate it about the item's origin, then move it.
  // Save and restore keep one item's matrix and source from reaching the next.
  void drawPlainItem(const Item& it) {
    {
      cairo_save(cr);
      cairo_translate(cr, it.x, it.y);
      cairo_rotate(cr, it.rotation);
      cairo_scale(cr, it.scale, it.scale);
      switch (it.kind) {
        case Item::Image: {
          cairo_matrix_t pm;
          // A pattern matrix maps from user space to the pattern, hence the positive offset: for
          // cell 6 it is (128, 64), so the item's corner samples the atlas there.
          cairo_matrix_init_translate(&pm, it.cell % 4 * kCell, it.cell / 4 * kCell);
          cairo_pattern_set_matrix(atlasPattern, &pm);
          cairo_set_source(cr, atlasPattern);
          cairo_rectangle(cr, 0, 0, kCell, kCell);
          cairo_fill(cr);
          break;
        }
        case Item::Quad:
          cairo_set_source_rgba(cr, ((it.color >> 16) & 0xFF) / 255.0, ((it.color >> 8) & 0xFF) / 255.0,
                                (it.color & 0xFF) / 255.0, it.alpha);
          cairo_rectangle(cr, 0, 0, 60, 40);
          cairo_fill(cr);
          break;
        case Item::Text:
          // Alpha is left out because makeItems gives text items an alpha of 1.
          cairo_set_source_rgb(cr, ((it.color >> 16) & 0xFF) / 255.0, ((it.color >> 8) & 0xFF) / 255.0,
                               (it.color & 0xFF) / 255.0);
          cairo_move_to(cr, 2, 2);
          pango_cairo_show_layout(cr, layouts[it.text]);
          break;
      }
      cairo_restore(cr);
    }
  }
};

// Built on the first call and then shared, so the set-up stays outside the timed callbacks.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_SceneGraph(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] { s.drawSceneGraph(); });
}
BENCHMARK(BM_SceneGraph)->Unit(benchmark::kMillisecond);

void BM_PlainCairo(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] { s.drawPlain(); });
}
BENCHMARK(BM_PlainCairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // With no folder the images are skipped, and the scene is first built when a benchmark asks for
  // it.
  if (const char* dir = bench::framesFolder()) {
    Scene& s = scene();
    bench::writeFrame(s.surface, dir, "bench_gpu_scene_graph.png", [&] { s.drawSceneGraph(); });
    bench::writeFrame(s.surface, dir, "bench_gpu_plain_cairo.png", [&] { s.drawPlain(); });
  }
  bench::runAndPrintRatio("BM_SceneGraph", "BM_PlainCairo", "GPU scene graph / plain cairo frame time", 1.5);
  benchmark::Shutdown();
  return 0;
}
