// Frames per second drawing a 960 x 640 scene of 500 display objects (bitmaps, vector shapes, text
// fields) through the display list, and the same primitives drawn with plain cairo calls. Prints the
// ratio of the two frame times (goal: the display list at most 1.5 times plain cairo).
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

namespace {

// Times two ways of painting one fixed set of 500 items into the same cairo surface. makeItems and
// makeBitmaps compute the content by arithmetic alone, so each run gets the same picture. The
// Scene constructor turns the items into display objects and prepares the Pango layouts. After
// that, drawDisplayList renders the stage while drawPlain walks the item list directly. Both
// benchmarks share one Scene, and main can save a frame from each way before it runs them and
// prints the ratio.
constexpr int kWidth = 960, kHeight = 640;
constexpr int kObjects = 500;
const char* const kTexts[] = {"卡牌对战", "今日任务", "领取奖励", "竞技场", "好友", "商店"};

// What the scene is made of, so that both ways draw the same.
struct Item {
  // makeItems casts numbers to this enum, so Rect must stay 1 and RoundRect 3.
  enum Kind { Bitmap, Rect, Circle, RoundRect, Text } kind;
  double x, y;
  uint32_t color;
  int bitmap;  // which of the shared bitmaps
  // Always a pointer taken from kTexts, because the layouts are looked up by address and not by
  // characters.
  const char* text;
};

std::vector<Item> makeItems() {
  std::vector<Item> items;
  for (int i = 0; i < kObjects; ++i) {
    Item it{};
    // The kind repeats every five items: 0 and 2 give a bitmap, 1 a rectangle, 3 a round
    // rectangle, 4 a text. That makes 200 bitmaps and 100 of each of the others.
    it.kind = static_cast<Item::Kind>(i % 5 == 4                   ? Item::Text
                                      : (i % 5 == 0 || i % 5 == 2) ? Item::Bitmap
                                                                   : i % 5);
    // Scatters the items with a fixed pattern: item 30 lands at 1110 % 880 = 230 across and 1590 %
    // 580 = 430 down. As x is at most 879, a round rectangle 70 wide ends by 949.
    it.x = (i * 37) % (kWidth - 80);
    it.y = (i * 53) % (kHeight - 60);
    // The unsigned product wraps, which is well defined. The largest sum is 0xE0003E, so the
    // colour stays within 24 bits.
    it.color = 0x204080u + uint32_t(i * 2654435761u % 0xBFBFBF);
    it.bitmap = i % 4;
    it.text = kTexts[i % 6];
    items.push_back(it);
  }
  return items;
}

std::vector<std::shared_ptr<fl::BitmapData>> makeBitmaps() {
  std::vector<std::shared_ptr<fl::BitmapData>> out;
  for (int b = 0; b < 4; ++b) {
    auto bd = std::make_shared<fl::BitmapData>(64, 64, true, 0);
    // Diagonal stripes, 48 steps opaque and 16 half transparent, shifted by 16 for each bitmap, so
    // blending is exercised too. In bitmap 1, x + y = 0 gives 16 and is opaque, while x + y = 32
    // gives 48 and is half transparent.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        bd->setPixel32(x, y,
                       ((x + y + b * 16) % 64 < 48 ? 0xFF000000u : 0x80000000u) |
                           uint32_t(x * 4 << 16 | y * 4 << 8 | b * 60));
    out.push_back(bd);
  }
  return out;
}

struct Scene {
  std::vector<Item> items = makeItems();
  std::vector<std::shared_ptr<fl::BitmapData>> bitmaps = makeBitmaps();
  std::shared_ptr<fl::Stage> stage;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Plain cairo: the text layouts made once, as any renderer would keep them.
  PangoContext* pango = nullptr;
  // Keyed by the address of the string; each layout is a reference that the destructor releases.
  std::map<const char*, PangoLayout*> layouts;

  Scene() {
    fl::Font::registerFont("fzltdhk", "WenQuanYi Micro Hei");
    stage = std::make_shared<fl::Stage>(kWidth, kHeight);
    // Ten groups of fifty, as screens nest their parts.
    std::vector<std::shared_ptr<fl::Sprite>> groups;
    for (int g = 0; g < 10; ++g) groups.push_back(stage->add(std::make_shared<fl::Sprite>()));
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      std::shared_ptr<fl::DisplayObject> o;
      switch (it.kind) {
        case Item::Bitmap:
          o = std::make_shared<fl::Bitmap>(bitmaps[size_t(it.bitmap)]);
          break;
        case Item::Rect:
        case Item::Circle:
        case Item::RoundRect: {
          auto s = std::make_shared<fl::Shape>();
          s->graphics().beginFill(it.color);
          if (it.kind == Item::Rect) s->graphics().drawRect(0, 0, 60, 40);
          if (it.kind == Item::Circle) s->graphics().drawCircle(25, 25, 25);
          if (it.kind == Item::RoundRect) s->graphics().drawRoundRect(0, 0, 70, 40, 16);
          s->graphics().endFill();
          o = s;
          break;
        }
        case Item::Text: {
          auto t = std::make_shared<fl::TextField>();
          t->setDefaultTextFormat(fl::TextFormat("fzltdhk", 18.0, it.color));
          t->setEmbedFonts(true);
          t->setAutoSize("left");
          t->setText(it.text);
          o = t;
          break;
        }
      }
      o->setX(it.x);
      o->setY(it.y);
      // Items are dealt out in turn: 0, 10, 20 and so on go to group 0. Since 10 is a multiple of
      // 5, each group holds a single kind, and child order differs from the item order drawPlain
      // follows.
      groups[i % groups.size()]->addChild(o);
    }
    pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    for (const char* t : kTexts) {
      PangoLayout* l = pango_layout_new(pango);
      PangoFontDescription* d = pango_font_description_from_string("WenQuanYi Micro Hei");
      // An absolute size is in device units, so 18 here means pixels whatever the font map's
      // resolution, to match the text fields' 18.0.
      pango_font_description_set_absolute_size(d, 18 * PANGO_SCALE);
      pango_layout_set_font_description(l, d);
      // The layout keeps its own copy of the description, so this one can be freed at once.
      pango_font_description_free(d);
      pango_layout_set_text(l, t, -1);
      layouts[t] = l;
    }
  }
  ~Scene() {
    for (auto& [t, l] : layouts) g_object_unref(l);
    g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  void drawDisplayList() { stage->render(cr); }

  void drawPlain() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Item& it : items) {
      cairo_save(cr);
      cairo_translate(cr, it.x, it.y);
      auto rgb = [&](uint32_t c) {
        cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
      };
      switch (it.kind) {
        case Item::Bitmap:
          cairo_set_source_surface(cr, bitmaps[size_t(it.bitmap)]->surface(), 0, 0);
          cairo_rectangle(cr, 0, 0, 64, 64);
          cairo_fill(cr);
          break;
        case Item::Rect:
          rgb(it.color);
          cairo_rectangle(cr, 0, 0, 60, 40);
          cairo_fill(cr);
          break;
        case Item::Circle:
          rgb(it.color);
          cairo_arc(cr, 25, 25, 25, 0, 2 * std::numbers::pi);
          cairo_fill(cr);
          break;
        case Item::RoundRect: {
          rgb(it.color);
          // Half of the 16 given to drawRoundRect, which is a corner diameter in the Flash
          // convention.
          double r = 8;
          // Starts without a current point, so no stray line leads into the first arc. Cairo joins
          // the four arcs with the straight edges.
          cairo_new_sub_path(cr);
          cairo_arc(cr, 70 - r, r, r, -std::numbers::pi / 2, 0);
          cairo_arc(cr, 70 - r, 40 - r, r, 0, std::numbers::pi / 2);
          cairo_arc(cr, r, 40 - r, r, std::numbers::pi / 2, std::numbers::pi);
          cairo_arc(cr, r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
          cairo_close_path(cr);
          cairo_fill(cr);
          break;
        }
        case Item::Text:
          rgb(it.color);
          // Follows the 2 pixel gutter of Flash text fields.
          cairo_move_to(cr, 2, 2);
          pango_cairo_show_layout(cr, layouts[it.text]);
          break;
      }
      cairo_restore(cr);
    }
  }
};

// Built on the first call and kept until exit. Both benchmarks fetch it before timing starts, so
// the setup is not measured.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_DisplayList(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] { s.drawDisplayList(); });
}
BENCHMARK(BM_DisplayList)->Unit(benchmark::kMillisecond);

void BM_PlainCairo(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] { s.drawPlain(); });
}
BENCHMARK(BM_PlainCairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const char* dir = bench::framesFolder()) {
    Scene& s = scene();
    bench::writeFrame(s.surface, dir, "bench_fl_display_list.png", [&] { s.drawDisplayList(); });
    bench::writeFrame(s.surface, dir, "bench_fl_plain_cairo.png", [&] { s.drawPlain(); });
  }
  // The first two strings must match the names of the benchmark functions, which BENCHMARK
  // registers them under.
  bench::runAndPrintRatio("BM_DisplayList", "BM_PlainCairo", "display list / plain cairo frame time", 1.5);
  benchmark::Shutdown();
  return 0;
}
