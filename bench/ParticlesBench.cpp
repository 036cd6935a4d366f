/*
 * Builds ten running emitters under a Starling root and draws their particles onto one 960 x 640
 * cairo surface by either of two routes. The GPU route asks the engine to render its whole tree;
 * the cairo route walks the emitters' own particle lists and paints each quad itself. Both read
 * the same live emitters, so two draws are comparable when no advance() comes between them. The
 * constructor must step the engine once before it can fetch the root, and it fills the emitters
 * before a caller sees the scene.
 */
#include "ParticlesBench.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "artlib/PDParticleSystem.h"
#include "fl/Stage.h"
#include "gpu/Starling.h"

namespace bench {

namespace {

constexpr int kWidth = 960, kHeight = 640, kEmitters = 10, kSize = 32;

const char* kDescription = R"(<particleEmitterConfig>
  <sourcePositionVariance x="20" y="20"/><gravity x="0" y="40"/><emitterType value="0"/>
  <maxParticles value="100"/><particleLifeSpan value="1"/><particleLifespanVariance value="0.2"/>
  <startParticleSize value="32"/><startParticleSizeVariance value="8"/>
  <finishParticleSize value="12"/><FinishParticleSizeVariance value="4"/>
  <angle value="270"/><angleVariance value="180"/>
  <rotationStart value="0"/><rotationStartVariance value="45"/><rotationEnd value="90"/><rotationEndVariance value="0"/>
  <speed value="80"/><speedVariance value="30"/>
  <radialAcceleration value="0"/><radialAccelVariance value="0"/>
  <tangentialAcceleration value="0"/><tangentialAccelVariance value="0"/>
  <maxRadius value="0"/><maxRadiusVariance value="0"/><minRadius value="0"/>
  <rotatePerSecond value="0"/><rotatePerSecondVariance value="0"/>
  <startColor red="1" green="1" blue="1" alpha="1"/><startColorVariance red="0" green="0" blue="0" alpha="0"/>
  <finishColor red="1" green="1" blue="1" alpha="0"/><finishColorVariance red="0" green="0" blue="0" alpha="0"/>
  <blendFuncSource value="1"/><blendFuncDestination value="771"/><duration value="-1"/>
</particleEmitterConfig>)";

// A soft white disc.
std::shared_ptr<fl::BitmapData> disc() {
  auto bd = std::make_shared<fl::BitmapData>(kSize, kSize, true, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Distance from the pixel's centre to the disc's centre, in radii. Pixel (16, 16) gives
      // about 0.044 and alpha 243; corner (0, 0) gives about 1.37, outside the disc.
      double d = std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0) / (kSize / 2.0);
      // The test for d >= 1 also keeps a negative value from being converted to unsigned.
      uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d));
      bd->setPixel32(x, y, (a << 24) | 0xFFFFFF);
    }
  return bd;
}

class Scene : public ParticlesScene {
 public:
  Scene() {
    flashStage_ = std::make_shared<fl::Stage>(kWidth, kHeight);
    flashStage_->setColor(0);  // the plain cairo frame starts black too
    engine_ = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), flashStage_);
    engine_->stepFrame();  // makes the root
    root_ = std::static_pointer_cast<gpu::Sprite>(engine_->root());
    texture_ = gpu::Texture::fromBitmapData(disc());
    pugi::xml_document doc;
    doc.load_string(kDescription);
    for (int i = 0; i < kEmitters; ++i) {
      auto e = std::make_shared<PDParticleSystem>(doc, texture_);
      // Five columns by two rows: i = 7 lands in column 2 of the lower row, at (480, 480).
      e->setEmitterX(96 + (i % 5) * 192);
      e->setEmitterY(i < 5 ? 200 : 480);
      e->start();
      root_->addChild(e);
      emitters_.push_back(e);
    }
    // The longest life in the description is 1.2 s, so two seconds outlast the first particles.
    advance(2);
    // Made once and reused, so drawCairo's time holds no pattern setup; the pattern keeps its own
    // reference to the surface.
    pattern_ = cairo_pattern_create_for_surface(texture_->basePixels());
    cr_ = cairo_create(surface_);
  }
  ~Scene() override {
    cairo_pattern_destroy(pattern_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  cairo_surface_t* surface() const override { return surface_; }
  void drawGpu() override {
    engine_->forgetLastFrame();
    engine_->render(cr_);
  }

  void drawCairo() override {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
    for (const auto& e : emitters_) {
      for (int i = 0; i < e->numParticles(); ++i) {
        const Particle& p = *e->particles()[size_t(i)];
        // Cut to whole pixels, then halved, so a quad's side is even: scale 0.72 gives 23, half
        // 11, and a side of 22.
        double half = double(int(kSize * p.scale) >> 1);
        // A scale under 1/16 ends here. Scaling by zero would put the cairo context into an error
        // state, and later drawing would be ignored.
        if (half <= 0) continue;
        cairo_save(cr_);
        // Read these transforms from the last up: the texture's centre goes to the origin, then it
        // is scaled, turned and moved to the particle.
        cairo_translate(cr_, p.x, p.y);
        cairo_rotate(cr_, p.rotation);
        cairo_scale(cr_, 2 * half / kSize, 2 * half / kSize);
        cairo_translate(cr_, -kSize / 2.0, -kSize / 2.0);
        cairo_set_source(cr_, pattern_);
        cairo_rectangle(cr_, 0, 0, kSize, kSize);
        // Painting with alpha has no shape of its own, so the clip bounds it to the quad; the
        // restore lifts it for the next particle.
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, std::clamp(p.alpha, 0.0, 1.0));
        cairo_restore(cr_);
      }
    }
  }

  void advance(double seconds) override {
    // Whole steps of 1/60 s, so other times round up: 0.02 s takes two steps, and zero or less
    // takes none.
    for (double t = 0; t < seconds; t += 1.0 / 60)
      for (auto& e : emitters_) e->advanceTime(1.0 / 60);
  }

  int liveParticles() const override {
    int n = 0;
    for (const auto& e : emitters_) n += e->numParticles();
    return n;
  }

 private:
  std::shared_ptr<fl::Stage> flashStage_;
  std::shared_ptr<gpu::Starling> engine_;
  std::shared_ptr<gpu::Sprite> root_;
  std::shared_ptr<gpu::Texture> texture_;
  std::vector<std::shared_ptr<PDParticleSystem>> emitters_;
  cairo_surface_t* surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr_ = nullptr;
  cairo_pattern_t* pattern_ = nullptr;
};

}  // namespace

std::unique_ptr<ParticlesScene> makeParticlesScene() { return std::make_unique<Scene>(); }

}  // namespace bench
