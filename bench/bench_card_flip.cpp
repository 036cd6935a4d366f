// The award-draw screen while a card turns over, 960 x 640: on the GPU side the battle background dimmed
// by the screen's black quad and the two perspective images of the turning card (the back's picture and
// a face 291 wide, each turned about the vertical axis); on the display-list side the screen's own art
// (the packed "getCard.swf": three backs, the first hidden as a flip hides it, the tip and the diamonds).
// 500 frames, each at the next angle of the turn, are drawn as the client draws them, then the same
// frames with plain cairo calls (the background, the dim, the backs and texts from images and layouts
// made once, the turning images scaled in x by the cosine of their angle). Prints the median and 99th
// percentile of both, the perspective images' share of the client's frame and the ratio of the medians
// (goal: at most 1.5x; 99th percentile under 8 ms).
//
// Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle beside this program's folder.
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "FrameRatio.h"
#include "FrameTiming.h"
#include "artlib/CToolStarlingImage.h"
#include "assets/CClass.h"
#include "fl/Display.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUX3DImage.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;
constexpr int kFrames = 500;
constexpr int kFaceWidth = 291, kFaceHeight = 405;
constexpr double kDim = 0.3;  // the screen's black quad
const char* const kTip = "只需20晶钻就能再抽一次，试试手气吧！";

std::shared_ptr<fl::BitmapData> makeImage(int w, int h, int seed) {
  auto bd = std::make_shared<fl::BitmapData>(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bd->setPixel32(x, y, 0xFF000000u | uint32_t(((x + seed) & 0xFF) << 16 | ((y * 2) & 0xFF) << 8 | (seed & 0xFF)));
  return bd;
}

// The angle of frame k: the back turns away (0 to 90 degrees) while the face turns in (-90 to 0), both
// drawn, as in the middle of a flip.
double angleOf(int k) { return 90.0 * (k % 100) / 100.0; }

struct Scene {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  std::shared_ptr<fl::BitmapData> background = makeImage(kWidth, kHeight, 40);
  std::shared_ptr<fl::BitmapData> face = makeImage(kFaceWidth, kFaceHeight, 200);
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<fl::MovieClip> art;
  std::shared_ptr<VUX3DImage> backImage, frontImage;
  std::shared_ptr<fl::BitmapData> backPicture;  // the back as plain cairo draws it
  fl::Point turning;                            // the turning card's place (the first back's)
  std::vector<std::pair<fl::Point, std::shared_ptr<fl::BitmapData>>> standing;  // the two backs standing
  fl::Point tipAt, diamondsAt;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PangoContext* pango = nullptr;
  PangoLayout* tip = nullptr;
  PangoLayout* diamonds = nullptr;
  int frame = 0;

  Scene() {
    rt::Settings::o().set("bundle", bench::bundleDir().string());
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    fl::Font::registerFont("fzltdhk", "WenQuanYi Micro Hei");
    const auto& stage = fl::Stage::main();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), stage);
    engine->stepFrame();  // makes the root
    auto root = std::static_pointer_cast<gpu::Sprite>(engine->root());
    root->addChild(std::make_shared<gpu::Image>(gpu::Texture::fromBitmapData(background)));
    auto dim = std::make_shared<gpu::Quad>(kWidth, kHeight, 0);
    dim->setAlpha(kDim);
    root->addChild(dim);

    auto flashRoot = VFlashRootNode::o();
    stage->addChild(flashRoot);
    flashRoot->setViewPort(fl::Rectangle{0, 0, kWidth, kHeight});
    bool loaded = false;
    CClass::loadSwf({"getCard.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    rt::Loop::main().runUntil([&] { return loaded; }, 5000);
    if (auto cls = CClass::getClassDirect("vux.game.view.card.GetCardView"))
      art = std::dynamic_pointer_cast<fl::MovieClip>(cls->create());
    if (!art) {
      std::fprintf(stderr, "bench_card_flip: no vux.game.view.card.GetCardView in %s\n",
                   bench::bundleDir().c_str());
      std::exit(1);
    }
    flashRoot->normalLayer()->addChild(art);
    // As the screen shows it: its art's own background emptied, the battle's shows through.
    if (auto bg = art->getChild<fl::MovieClip>("bgMC")) bg->removeChildren();
    if (auto t = art->getChild<fl::TextField>("tipsTxt")) {
      t->setText(kTip);
      tipAt = {t->x(), t->y()};
    }
    if (auto t = art->getChild<fl::TextField>("diomandTxt")) {
      t->setText("100");
      diamondsAt = {t->x(), t->y()};
    }

    // The first back turns: its picture on the GPU side, the clip hidden; the face beside it.
    auto first = art->getChild<fl::MovieClip>("cardback1");
    auto backTexture = CToolStarlingImage::drawFlashToTexture(*first);
    backPicture = std::make_shared<fl::BitmapData>(int(first->width()), int(first->height()), true, 0);
    backPicture->draw(*first);
    turning = {first->x(), first->y()};
    backImage = std::make_shared<VUX3DImage>(backTexture, true, 0, 0);
    frontImage = std::make_shared<VUX3DImage>(gpu::Texture::fromBitmapData(face), true, backTexture->width() * 0.5, 0);
    for (const auto& image : {backImage, frontImage}) {
      image->setX(turning.x);
      image->setY(turning.y);
      root->addChild(image);
    }
    first->setVisible(false);
    for (const char* name : {"cardback2", "cardback3"})
      if (auto b = art->getChild<fl::MovieClip>(name)) {
        auto picture = std::make_shared<fl::BitmapData>(int(b->width()), int(b->height()), true, 0);
        picture->draw(*b);
        standing.push_back({{b->x(), b->y()}, picture});
      }

    pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    auto layout = [&](const char* text, double size) {
      PangoLayout* l = pango_layout_new(pango);
      PangoFontDescription* d = pango_font_description_from_string("WenQuanYi Micro Hei");
      pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
      pango_layout_set_font_description(l, d);
      pango_font_description_free(d);
      pango_layout_set_text(l, text, -1);
      return l;
    };
    tip = layout(kTip, 22);
    diamonds = layout("100", 22);
  }
  ~Scene() {
    g_object_unref(tip);
    g_object_unref(diamonds);
    g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    for (const auto& image : {backImage, frontImage}) image->dispose();
    art.reset();
    engine.reset();
    runtime.reset();
  }

  void turn() {
    double a = angleOf(frame++);
    backImage->setRotationY(a);
    frontImage->setRotationY(a - 90);
  }

  void drawClient() {
    turn();
    engine->forgetLastFrame();
    engine->render(cr);
  }

  // The frame without the two perspective images: what the rest of the client's frame costs.
  void drawClientStill() {
    backImage->setVisible(false);
    frontImage->setVisible(false);
    drawClient();
    backImage->setVisible(true);
    frontImage->setVisible(true);
  }

  void drawTurned(const std::shared_ptr<fl::BitmapData>& picture, double x, double y, double degrees,
                  double pivot) {
    double c = std::cos(degrees * std::numbers::pi / 180);
    if (std::fabs(c) < 1e-3) return;
    cairo_save(cr);
    cairo_translate(cr, x + pivot, y);
    cairo_scale(cr, c, 1);
    cairo_set_source_surface(cr, picture->surface(), -pivot, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  void drawPlain() {
    double a = angleOf(frame++);
    cairo_set_source_surface(cr, background->surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, kDim);
    cairo_paint(cr);
    for (const auto& [at, picture] : standing) {
      cairo_set_source_surface(cr, picture->surface(), at.x, at.y);
      cairo_paint(cr);
    }
    cairo_set_source_rgb(cr, 1, 0.9, 0.5);
    cairo_move_to(cr, tipAt.x, tipAt.y);
    pango_cairo_show_layout(cr, tip);
    cairo_move_to(cr, diamondsAt.x, diamondsAt.y);
    pango_cairo_show_layout(cr, diamonds);
    double half = backPicture->width() * 0.5;
    drawTurned(backPicture, turning.x, turning.y, a, half);
    drawTurned(face, turning.x, turning.y, a - 90, half);
  }
};

template <class Draw>
bench::Stats run(Scene& s, Draw draw) {
  std::vector<double> ms;
  ms.reserve(kFrames);
  s.frame = 0;
  for (int k = 0; k < kFrames; ++k) ms.push_back(bench::timed(s.surface, draw));
  return bench::statsOf(ms);
}

}  // namespace

int main() {
  Scene s;
  if (const char* dir = bench::framesFolder()) {
    s.frame = 40;
    bench::writeFrame(s.surface, dir, "bench_card_flip_client.png", [&] { s.drawClient(); });
    s.frame = 40;
    bench::writeFrame(s.surface, dir, "bench_card_flip_plain_cairo.png", [&] { s.drawPlain(); });
  }
  run(s, [&] { s.drawClient(); });  // warm-up: layouts, caches
  bench::Stats client = run(s, [&] { s.drawClient(); });
  bench::Stats still = run(s, [&] { s.drawClientStill(); });
  bench::Stats plain = run(s, [&] { s.drawPlain(); });
  std::printf("client frame:      median %.3f ms, p99 %.3f ms (goal: p99 under 8 ms)\n", client.median, client.p99);
  std::printf("plain cairo frame: median %.3f ms, p99 %.3f ms\n", plain.median, plain.p99);
  if (client.median > 0)
    std::printf("perspective images' share of the client's frame: %.0f%%\n",
                100 * std::max(0.0, client.median - still.median) / client.median);
  if (plain.median > 0)
    std::printf("card flip client / plain cairo frame time: %.2fx (goal: at most 1.5x)\n", client.median / plain.median);
  return 0;
}
