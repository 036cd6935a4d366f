// Children left out of a frame because later opaque pictures paint over every pixel they may touch.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "fl/Bitmap.h"
#include "gpu/CoverPlan.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

std::shared_ptr<Texture> opaqueTexture() {
  return Texture::fromBitmapData(std::make_shared<fl::BitmapData>(64, 64, true, 0xFF336699));
}

// Opaque but for one clear texel in the middle.
std::shared_ptr<Texture> holedTexture() {
  auto data = std::make_shared<fl::BitmapData>(64, 64, true, 0xFF336699);
  data->setPixel32(32, 32, 0);
  return Texture::fromBitmapData(data);
}

// A sprite whose children are drawn in some other order.
class OutOfOrder : public Sprite {
 public:
  bool drawsChildrenInOrder() const override { return false; }
};

// A quad that counts its drawings.
class Counted : public Quad {
 public:
  using Quad::Quad;
  void render(cairo_t* cr, const Matrix& m, double alpha) const override {
    ++drawn;
    Quad::render(cr, m, alpha);
  }
  mutable int drawn = 0;
};

}  // namespace

class CoverPlanTest : public ManualLoopTest {};

TEST_F(CoverPlanTest, AChildIsLeftOutOnlyUnderAWhollyOpaqueLaterPicture) {
  struct Case {
    const char* what;
    std::function<void(DisplayObjectContainer&, DisplayObject& below, Image& cover)> change;
    bool covered;
    Rectangle shown = {0, 0, 200, 200};
    bool inOrder = true;
  } cases[] = {
      {"covered by an opaque picture", [](auto&, auto&, auto&) {}, true},
      {"covered by a turned and scaled picture",
       [](auto&, auto&, Image& cover) {
         cover.setRotation(0.3);
         cover.setScaleX(2);
         cover.setScaleY(2);
       },
       true},
      {"partly covered", [](auto&, DisplayObject& below, auto&) { below.setX(50); }, false},
      {"partly covered, the rest not shown", [](auto&, DisplayObject& below, auto&) { below.setX(50); }, true,
       {0, 0, 60, 200}},
      {"at the cover's very edge (its smoothed pixels)", [](auto&, DisplayObject& below, auto&) { below.setX(44); },
       false},
      {"a translucent cover", [](auto&, auto&, Image& cover) { cover.setTexture(holedTexture()); }, false},
      {"a cover at alpha below 1", [](auto&, auto&, Image& cover) { cover.setAlpha(0.99); }, false},
      {"a cover in the blend mode add", [](auto&, auto&, Image& cover) { cover.setBlendMode("add"); }, false},
      {"a cover in the blend mode multiply", [](auto&, auto&, Image& cover) { cover.setBlendMode("multiply"); },
       false},
      {"a cover in the blend mode normal", [](auto&, auto&, Image& cover) { cover.setBlendMode("normal"); }, true},
      {"a filtered cover", [](auto&, auto&, Image& cover) { cover.setFilter(std::make_shared<BlurFilter>()); },
       false},
      {"an invisible cover", [](auto&, auto&, Image& cover) { cover.setVisible(false); }, false},
      {"a trimmed cover whose clear margin lies over the child",
       [](auto&, auto&, Image& cover) {
         cover.setTexture(Texture::fromTexture(opaqueTexture(), {0, 0, 64, 64}, Rectangle{-30, 0, 94, 64}));
         cover.readjustSize();
       },
       false},
      {"a trimmed cover whose pixels lie over the child",
       [](auto&, auto&, Image& cover) {
         cover.setTexture(Texture::fromTexture(opaqueTexture(), {0, 0, 64, 64}, Rectangle{-10, -10, 84, 84}));
         cover.readjustSize();
       },
       true},
      {"a cover with turned texture coordinates",
       [](auto&, auto&, Image& cover) { cover.setTexCoords(1, {0.5, 0}); }, false},
      {"a picture below the child", [](DisplayObjectContainer& parent, DisplayObject& below, auto&) {
         parent.setChildIndex(below.self(), 1);
       },
       false},
      {"a container that does not draw in order", [](auto&, auto&, auto&) {}, false, {0, 0, 200, 200}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Sprite> parent = c.inOrder ? std::make_shared<Sprite>() : std::make_shared<OutOfOrder>();
    auto below = std::make_shared<Quad>(20, 20, 0xFF0000);
    below->setX(20);
    below->setY(20);
    auto cover = std::make_shared<Image>(opaqueTexture());
    parent->addChild(below);
    parent->addChild(cover);
    c.change(*parent, *below, *cover);
    CoverPlan plan(*parent, Matrix{}, 1, CAIRO_OPERATOR_OVER, c.shown);
    const size_t at = size_t(parent->getChildIndex(below.get()));
    EXPECT_EQ(plan.covered(at), c.covered);
    EXPECT_EQ(plan.any(), c.covered);
  }
}

TEST_F(CoverPlanTest, TheParentsAlphaAndOperatorCount) {
  struct Case {
    const char* what;
    double alpha;
    cairo_operator_t op;
    std::string mode;
    bool covered;
  } cases[] = {
      {"drawn opaque with OVER", 1, CAIRO_OPERATOR_OVER, "auto", true},
      {"under a parent at half alpha", 0.5, CAIRO_OPERATOR_OVER, "auto", false},
      {"keeping the parent's ADD", 1, CAIRO_OPERATOR_ADD, "auto", false},
      {"its own normal mode under the parent's ADD", 1, CAIRO_OPERATOR_ADD, "normal", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parent = std::make_shared<Sprite>();
    auto below = std::make_shared<Quad>(10, 10);
    below->setX(10);
    below->setY(10);
    parent->addChild(below);
    auto cover = std::make_shared<Image>(opaqueTexture());
    cover->setBlendMode(c.mode);
    parent->addChild(cover);
    EXPECT_EQ(CoverPlan(*parent, Matrix{}, c.alpha, c.op, {0, 0, 100, 100}).covered(0), c.covered);
  }
}

TEST_F(CoverPlanTest, ACoveredChildIsNotDrawnAndTheFrameIsTheSame) {
  auto parent = std::make_shared<Sprite>();
  auto below = std::make_shared<Counted>(20, 20, 0xFF0000);
  below->setX(10);
  below->setY(10);
  auto cover = std::make_shared<Image>(opaqueTexture());
  parent->addChild(below);
  parent->addChild(cover);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
  cairo_t* cr = cairo_create(s);
  parent->render(cr, Matrix{}, 1);
  EXPECT_EQ(below->drawn, 0);
  cairo_surface_flush(s);
  const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  EXPECT_EQ(px[20 * stride + 20], 0xFF336699u);
  // Moved off the cover, it is drawn again.
  below->setX(60);
  parent->render(cr, Matrix{}, 1);
  EXPECT_EQ(below->drawn, 1);
  cairo_surface_flush(s);
  EXPECT_EQ(px[20 * stride + 70], 0xFFFF0000u);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST_F(CoverPlanTest, TextureRegionsKnowWhetherTheyAreOpaque) {
  auto data = std::make_shared<fl::BitmapData>(32, 32, true, 0xFF102030);
  data->setPixel32(20, 5, 0x80102030);
  auto root = Texture::fromBitmapData(data);
  struct Case {
    const char* what;
    Rectangle region;
    bool opaque;
  } cases[] = {
      {"the whole of it, one translucent texel", {0, 0, 32, 32}, false},
      {"a region without that texel", {0, 8, 32, 24}, true},
      {"a region holding it", {16, 0, 8, 8}, false},
      {"a region past the edge", {16, 16, 32, 32}, false},
      {"a region reaching into the texel by part of it", {0, 0, 20.5, 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Texture::fromTexture(root, c.region)->regionOpaque(), c.opaque);
  }
  EXPECT_TRUE(Texture::fromBitmapData(std::make_shared<fl::BitmapData>(8, 8, false, 0x00FF00))->regionOpaque())
      << "pixels without alpha";
  auto gone = Texture::fromBitmapData(std::make_shared<fl::BitmapData>(8, 8, true, 0xFF000000));
  gone->dispose();
  EXPECT_FALSE(gone->regionOpaque()) << "disposed";
}
