// The art-library factory and its drawing, on the packed sample library (art_sample):
// - BM_BuildScreen: builds 200 symbols (sprites, clips, buttons, components, nine-slices, images,
//   emitters) from the library; one iteration is one screen's worth.
// - BM_ArtFrame / BM_ArtFramePlain: a 960 x 640 frame of 200 library images and quads with 10 running
//   emitters, drawn through the GPU layer, and the same images and quads drawn with plain cairo from the
//   atlas. Prints the ratio of the two frame times (goal: at most 1.5).
// - BM_Pack: the rectangle packer's five rules on 200 fixed-seed rectangles into 1024 x 1024 (the used
//   area of each is printed first).
// Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle beside this program's folder.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "PackingBench.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfParticleSyetem.h"
#include "gpu/AssetManager.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "kernel/CToolLog.h"
#include "rt/File.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960, kHeight = 640;
constexpr int kObjects = 200, kEmitters = 10;
constexpr int kParticlesPerEmitter = 100;

const char* const kScreenSymbols[] = {
    "spr_main", "mc_count",  "btn_ok",        "comp_feathers_progressbar_hp",
    "s9_panel", "img_icon",  "shapeImg_tile", "particle_fire",
    "bdc_only", "spr_render"};
const char* const kImages[] = {"img_icon",     "img_btn_up", "img_bar_fill",
                               "img_input_bg", "img_red",    "img_green"};

struct Scene {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<gpu::AssetManager> assets = std::make_shared<gpu::AssetManager>(1, false);
  std::shared_ptr<Swf> swf;
  std::shared_ptr<gpu::TextureAtlas> atlas;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Plain cairo: the atlas picture read once, as any renderer keeps it.
  cairo_surface_t* atlasPicture = nullptr;
  cairo_pattern_t* pattern = nullptr;
  struct Placed {
    std::string image;  // empty: a quad
    double x, y;
    uint32_t color;
  };
  std::vector<Placed> placed;
  std::vector<std::shared_ptr<SwfParticleSyetem>> emitters;

  Scene() {
    const char* dir = std::getenv("KESTROVE_BUNDLE_DIR");
    fs::path bundle = dir && *dir ? fs::path(dir)
                                  : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bundle";
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), fl::Stage::main());
    engine->start();
    engine->stage()->setColor(0x000000);  // as the plain frame's background
    engine->stepFrame();  // makes the root
    auto root = std::static_pointer_cast<gpu::Sprite>(engine->root());
    Swf::init(root);
    assets->enqueue(rt::File((bundle / "asset/media/starlingswf/png/art_sample").string()));
    bool loaded = false;
    assets->loadQueue([&](double p) { loaded = p >= 1; });
    rt::Loop::main().runUntil([&] { return loaded; }, 10000);
    const rt::ByteArray* bytes = assets->getByteArray("art_sample");
    if (!bytes) {
      std::fprintf(stderr, "bench_artlib: no art_sample in %s\n", bundle.c_str());
      std::exit(1);
    }
    swf = std::make_shared<Swf>(*bytes, assets, 30, "art_sample");
    atlas = assets->getTextureAtlas("art_sample_atlas");
    atlasPicture = cairo_image_surface_create_from_png(
        (bundle / "asset/media/starlingswf/png/art_sample/art_sample_atlas.png").c_str());
    pattern = cairo_pattern_create_for_surface(atlasPicture);
    for (int i = 0; i < kObjects; ++i) {
      double x = (i * 37) % (kWidth - 120), y = (i * 53) % (kHeight - 40);
      if (i % 4 == 3) {
        placed.push_back({"", x, y, 0x204080u + uint32_t(i * 2654435761u % 0xBFBFBF)});
        auto q = std::make_shared<gpu::Quad>(60, 30, placed.back().color);
        q->setX(x), q->setY(y), q->setAlpha(0.6);
        root->addChild(q);
      } else {
        placed.push_back({kImages[i % 6], x, y, 0});
        auto img = swf->createImage(kImages[i % 6]);
        img->setPivotX(0), img->setPivotY(0);
        img->setX(x), img->setY(y);
        root->addChild(img);
      }
    }
    for (int e = 0; e < kEmitters; ++e) {
      auto p = swf->createParticle("particle_fire");
      p->setPostion(60 + e * 90, 500);
      root->addChild(p);
      emitters.push_back(p);
    }
    // Let the emitters fill up (about two seconds at the library's rate).
    for (int i = 0; i < 120; ++i) engine->stepFrame();
  }
  ~Scene() {
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(atlasPicture);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  void drawGpu() {
    engine->forgetLastFrame();
    engine->render(cr);
  }

  void drawPlain() {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const auto& p : placed) {
      if (p.image.empty()) {
        cairo_set_source_rgba(cr, ((p.color >> 16) & 0xFF) / 255.0, ((p.color >> 8) & 0xFF) / 255.0,
                              (p.color & 0xFF) / 255.0, 0.6);
        cairo_rectangle(cr, p.x, p.y, 60, 30);
        cairo_fill(cr);
        continue;
      }
      const auto* r = atlas->getRegion(p.image);
      cairo_matrix_t pm;
      cairo_matrix_init_translate(&pm, r->region.x - p.x, r->region.y - p.y);
      cairo_pattern_set_matrix(pattern, &pm);
      cairo_set_source(cr, pattern);
      cairo_rectangle(cr, p.x, p.y, r->region.width, r->region.height);
      cairo_fill(cr);
    }
    // The particles' quads, added as the emitters' blend does.
    const auto* r = atlas->getRegion("img_fire");
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int e = 0; e < kEmitters; ++e)
      for (int i = 0; i < kParticlesPerEmitter; ++i) {
        double x = 60 + e * 90 + (i % 10) * 3, y = 500 - (i / 10) * 8;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.5, 1.5);
        cairo_matrix_t pm;
        cairo_matrix_init_translate(&pm, r->region.x, r->region.y);
        cairo_pattern_set_matrix(pattern, &pm);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, 0, 0, r->region.width, r->region.height);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, 0.7);
        cairo_restore(cr);
      }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_BuildScreen(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    std::vector<std::shared_ptr<gpu::DisplayObject>> built;
    built.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) built.push_back(s.swf->createDisplayObject(kScreenSymbols[i % 10]));
    benchmark::DoNotOptimize(built.data());
    for (auto& o : built) o->dispose();
  }
  state.counters["symbols/s"] =
      benchmark::Counter(double(state.iterations()) * kObjects, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildScreen)->Unit(benchmark::kMillisecond);

void BM_ArtFrame(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] {
    s.engine->stepFrame();
    s.drawGpu();
  });
}
BENCHMARK(BM_ArtFrame)->Unit(benchmark::kMillisecond);

void BM_ArtFramePlain(benchmark::State& state) {
  Scene& s = scene();
  bench::timeFrames(state, s.surface, [&] { s.drawPlain(); });
}
BENCHMARK(BM_ArtFramePlain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::printPacking();
  if (const char* folder = bench::framesFolder()) {
    Scene& s = scene();
    bench::writeFrame(s.surface, folder, "artlib_gpu.png", [&] { s.drawGpu(); });
    bench::writeFrame(s.surface, folder, "artlib_plain.png", [&] { s.drawPlain(); });
  }
  bench::runAndPrintRatio("BM_ArtFrame", "BM_ArtFramePlain", "art frame, GPU layer / plain cairo", 1.5);
  return 0;
}
