// One 960 x 640 frame of the running client composed: on the GPU side a background and 200 images of
// one atlas, on the display-list side 100 vector shapes and text fields under the exit question box
// (the game's QuestionBox from the packed "msgbox.swf", on the root's top layer), drawn by the GPU
// engine as the client draws each frame; and the same primitives drawn with plain cairo calls in the
// same run. Prints both times and the ratio (goal: at most 1.5x).
//
// Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle beside this program's folder.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "assets/CClass.h"
#include "common/QuestionBox.h"
#include "fl/Display.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "ui/VFlashRootNode.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;
constexpr int kImages = 200, kFlashObjects = 100;
constexpr int kCell = 64;  // the atlas is 4 x 4 cells
const char* const kTexts[] = {"卡牌对战", "今日任务", "领取奖励", "竞技场", "好友", "商店"};
const char* const kQuestion = "确定退出？";

std::shared_ptr<fl::BitmapData> makeImage(int w, int h, int seed) {
  auto bd = std::make_shared<fl::BitmapData>(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bd->setPixel32(x, y, ((x + y + seed) % 64 < 48 ? 0xFF000000u : 0x80000000u) |
                               uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | (seed & 0xFF)));
  return bd;
}

struct FlashItem {
  enum Kind { Rect, Circle, Text } kind;
  double x, y;
  uint32_t color;
  const char* text;
};

// A leaf of the question box as plain cairo draws it: a bitmap at its place on the stage.
struct BoxBitmap {
  cairo_surface_t* surface;
  fl::Matrix m;
};

void rgb(cairo_t* cr, uint32_t c, double alpha = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

struct Scene {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  std::shared_ptr<fl::BitmapData> background = makeImage(kWidth, kHeight, 30);
  std::shared_ptr<fl::BitmapData> atlas = makeImage(4 * kCell, 4 * kCell, 90);
  std::vector<FlashItem> flashItems;
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<QuestionBox> box;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Plain cairo: patterns and text layouts made once, as any renderer keeps them.
  cairo_pattern_t* atlasPattern = nullptr;
  PangoContext* pango = nullptr;
  std::map<std::string, PangoLayout*> layouts;
  fl::Rectangle panel, message;
  std::vector<BoxBitmap> boxBitmaps;

  Scene() {
    namespace fs = std::filesystem;
    const char* dir = std::getenv("KESTROVE_BUNDLE_DIR");
    fs::path bundle = dir && *dir ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bundle";
    rt::Settings::o().set("bundle", bundle.string());
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    fl::Font::registerFont("fzltdhk", "WenQuanYi Micro Hei");

    // The GPU side.
    const auto& stage = fl::Stage::main();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), stage);
    engine->stepFrame();  // makes the root
    auto root = std::static_pointer_cast<gpu::Sprite>(engine->root());
    root->addChild(std::make_shared<gpu::Image>(gpu::Texture::fromBitmapData(background)));
    auto atlasTexture = gpu::Texture::fromBitmapData(atlas);
    for (int i = 0; i < kImages; ++i) {
      int c = i % 16;
      auto image = std::make_shared<gpu::Image>(
          gpu::Texture::fromTexture(atlasTexture, {double(c % 4 * kCell), double(c / 4 * kCell), kCell, kCell}));
      image->setX((i * 37) % (kWidth - kCell));
      image->setY((i * 53) % (kHeight - kCell));
      root->addChild(image);
    }

    // The display-list side: the root and its layers, 100 objects on the normal layer, the question on
    // the top layer.
    auto flashRoot = VFlashRootNode::o();
    stage->addChild(flashRoot);
    flashRoot->setViewPort(fl::Rectangle{0, 0, kWidth, kHeight});
    for (int i = 0; i < kFlashObjects; ++i) {
      FlashItem it{static_cast<FlashItem::Kind>(i % 3), double((i * 41) % (kWidth - 120)),
                   double((i * 29) % (kHeight - 40)), 0x204080u + uint32_t(i * 2654435761u % 0xBFBFBF),
                   kTexts[i % 6]};
      flashItems.push_back(it);
      std::shared_ptr<fl::DisplayObject> o;
      if (it.kind == FlashItem::Text) {
        auto t = std::make_shared<fl::TextField>();
        t->setDefaultTextFormat(fl::TextFormat("fzltdhk", 18.0, it.color));
        t->setEmbedFonts(true);
        t->setAutoSize("left");
        t->setText(it.text);
        o = t;
      } else {
        auto s = std::make_shared<fl::Shape>();
        s->graphics().beginFill(it.color);
        if (it.kind == FlashItem::Rect) s->graphics().drawRect(0, 0, 60, 40);
        if (it.kind == FlashItem::Circle) s->graphics().drawCircle(25, 25, 25);
        s->graphics().endFill();
        o = s;
      }
      o->setX(it.x);
      o->setY(it.y);
      flashRoot->normalLayer()->addChild(o);
    }
    bool loaded = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    rt::Loop::main().runUntil([&] { return loaded; }, 5000);
    box = QuestionBox::popWithData(kQuestion);
    flashRoot->topLayer()->addChild(box);
    engine->render(cr);  // lays the box out (text fields measure themselves on their first draw)

    // Plain cairo's copy of the box: the panel, the message, the bitmaps, where the box put them.
    auto content = box->content();
    if (auto bg = content ? content->getChildByName("background") : nullptr) panel = bg->getBounds(stage.get());
    if (auto msg = content ? content->getChildByName("msg") : nullptr) message = msg->getBounds(stage.get());
    collectBitmaps(box, box->parent()->concatenatedMatrix());
    atlasPattern = cairo_pattern_create_for_surface(atlas->surface());
    pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    auto layout = [&](const std::string& t, double size) {
      PangoLayout* l = pango_layout_new(pango);
      PangoFontDescription* d = pango_font_description_from_string("WenQuanYi Micro Hei");
      pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
      pango_layout_set_font_description(l, d);
      pango_font_description_free(d);
      pango_layout_set_text(l, t.c_str(), -1);
      layouts[t] = l;
    };
    for (const char* t : kTexts) layout(t, 18);
    layout(kQuestion, 28);
  }
  // The bitmaps of the box's subtree (a button shows its up state) with their matrices to the stage.
  void collectBitmaps(const std::shared_ptr<fl::DisplayObject>& o, const fl::Matrix& parent) {
    if (!o->visible()) return;
    fl::Matrix m = parent * o->matrix();
    if (auto b = std::dynamic_pointer_cast<fl::Bitmap>(o); b && b->bitmapData())
      boxBitmaps.push_back({b->bitmapData()->surface(), m});
    if (auto button = std::dynamic_pointer_cast<fl::SimpleButton>(o); button && button->upState())
      collectBitmaps(button->upState(), m);
    if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
      for (int i = 0; i < c->numChildren(); ++i) collectBitmaps(c->getChildAt(i), m);
  }
  ~Scene() {
    for (auto& [t, l] : layouts) g_object_unref(l);
    if (pango) g_object_unref(pango);
    if (atlasPattern) cairo_pattern_destroy(atlasPattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    box.reset();
    engine.reset();
    runtime.reset();
  }

  void drawClient() {
    engine->forgetLastFrame();
    engine->render(cr);
  }

  void drawPlain() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, background->surface(), 0, 0);
    cairo_paint(cr);
    for (int i = 0; i < kImages; ++i) {
      int c = i % 16;
      cairo_save(cr);
      cairo_translate(cr, (i * 37) % (kWidth - kCell), (i * 53) % (kHeight - kCell));
      cairo_matrix_t pm;
      cairo_matrix_init_translate(&pm, c % 4 * kCell, c / 4 * kCell);
      cairo_pattern_set_matrix(atlasPattern, &pm);
      cairo_set_source(cr, atlasPattern);
      cairo_rectangle(cr, 0, 0, kCell, kCell);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    for (const auto& it : flashItems) {
      cairo_save(cr);
      cairo_translate(cr, it.x, it.y);
      rgb(cr, it.color);
      if (it.kind == FlashItem::Rect) {
        cairo_rectangle(cr, 0, 0, 60, 40);
        cairo_fill(cr);
      } else if (it.kind == FlashItem::Circle) {
        cairo_arc(cr, 25, 25, 25, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      } else {
        cairo_move_to(cr, 2, 2);
        pango_cairo_show_layout(cr, layouts[it.text]);
      }
      cairo_restore(cr);
    }
    // The question: the shade, the panel, the message, the buttons.
    rgb(cr, 0, 0.5);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_fill(cr);
    double r = 12, x = panel.x, y = panel.y, w = panel.width, h = panel.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    rgb(cr, 2830138, 0.95);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    PangoLayout* question = layouts[kQuestion];
    int textWidth = 0;
    pango_layout_get_pixel_size(question, &textWidth, nullptr);
    cairo_move_to(cr, message.x + (message.width - textWidth) / 2, message.y + 2);
    pango_cairo_show_layout(cr, question);
    for (const auto& b : boxBitmaps) {
      cairo_save(cr);
      cairo_matrix_t m{b.m.a, b.m.b, b.m.c, b.m.d, b.m.tx, b.m.ty};
      cairo_transform(cr, &m);
      cairo_set_source_surface(cr, b.surface, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
};

// Made on first use; main drops it before it returns (with the runtime it made).
std::unique_ptr<Scene>& holder() {
  static std::unique_ptr<Scene> s;
  return s;
}
Scene& scene() {
  if (!holder()) holder() = std::make_unique<Scene>();
  return *holder();
}

void BM_ClientFrame(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] { s.drawClient(); });
}
BENCHMARK(BM_ClientFrame)->Unit(benchmark::kMillisecond);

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
    bench::writeFrame(s.surface, dir, "bench_frame_client.png", [&] { s.drawClient(); });
    bench::writeFrame(s.surface, dir, "bench_frame_plain_cairo.png", [&] { s.drawPlain(); });
  }
  bench::runAndPrintRatio("BM_ClientFrame", "BM_PlainCairo", "client frame / plain cairo frame time", 1.5);
  holder().reset();
  benchmark::Shutdown();
  return 0;
}
