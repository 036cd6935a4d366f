/*
 * Tests two library components, the gauge and the triangle fan, by feeding them a content sprite
 * whose first child may be an image. Their state is read back through getters, and some cases also
 * draw the component on a black bitmap and sample pixels. The striped bar gives each quarter its
 * own colour, so a sample tells which part of the texture landed there. Values reach the
 * components through direct setters or through setEditableProperties, and both ways must lead to
 * the same geometry.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ArtFixture.h"
#include "artlib/Gauge.h"
#include "artlib/SwfImage.h"
#include "artlib/VUXTriangleFan.h"
#include "fl/Bitmap.h"
#include "gpu/ColorMatrixFilter.h"

namespace {

// Colours carry no alpha, to match what at() returns. NONE is the black that drawn() starts from,
// so it means nothing was painted.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, NONE = 0;

// A 100 x 10 bar of four 25-wide stripes: red, green, blue, white.
std::shared_ptr<gpu::Texture> stripes() {
  // The bitmap starts out red, which leaves three stripes to fill.
  auto bd = std::make_shared<fl::BitmapData>(100, 10, false, 0xFFFF0000);
  bd->fillRect({25, 0, 25, 10}, 0xFF00FF00);
  bd->fillRect({50, 0, 25, 10}, 0xFF0000FF);
  bd->fillRect({75, 0, 25, 10}, 0xFFFFFFFF);
  return gpu::Texture::fromBitmapData(bd, false);
}

// A content sprite whose first child is an image of the texture (or, without one, empty).
std::shared_ptr<SwfSprite> content(const std::shared_ptr<gpu::Texture>& texture) {
  auto c = std::make_shared<SwfSprite>();
  c->classLink = "comp_test";
  if (texture) {
    auto image = std::make_shared<SwfImage>(texture);
    // Without smoothing the stripe edges stay sharp and the samples give pure colours.
    image->setSmoothing(false);
    c->addChild(image);
  }
  return c;
}

// Draws the object (its own transform applied) on a black surface; answers the pixels.
std::shared_ptr<fl::BitmapData> drawn(const gpu::DisplayObject& o, int w = 120, int h = 40) {
  auto bd = std::make_shared<fl::BitmapData>(w, h, false, 0xFF000000);
  cairo_t* cr = cairo_create(bd->surface());
  gpu::DisplayObjectContainer::drawChild(cr, o, gpu::Matrix(), 1);
  // A cairo context keeps its first error, so one check after drawing covers all the calls before
  // it.
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(bd->surface());
  return bd;
}

uint32_t at(const std::shared_ptr<fl::BitmapData>& bd, int x, int y) {
  return bd->getPixel32(x, y) & 0xFFFFFF;
}

}  // namespace

class GaugeTest : public ArtTest {};

TEST_F(GaugeTest, TheRatioShowsTheLeftShareOfTheBarAtItsNaturalSize) {
  struct Case {
    double ratio;
    // Each sample lies inside one 25-wide stripe.
    uint32_t at10, at35, at60, at85;
  } cases[] = {
      {1, R, G, B, W},
      {0.75, R, G, B, NONE},
      {0.5, R, G, NONE, NONE},
      {0.25, R, NONE, NONE, NONE},
      {0, NONE, NONE, NONE, NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    Gauge gauge;
    gauge.initialization(content(stripes()));
    // The ratio both scales the gauge and crops the texture. Scaling alone would squeeze the whole
    // bar: at 0.5, x = 35 would show the texture's x = 70, which is blue, instead of green.
    gauge.setRatio(c.ratio);
    auto bd = drawn(gauge);
    EXPECT_EQ(at(bd, 10, 5), c.at10);
    EXPECT_EQ(at(bd, 35, 5), c.at35);
    EXPECT_EQ(at(bd, 60, 5), c.at60);
    EXPECT_EQ(at(bd, 85, 5), c.at85);
    EXPECT_DOUBLE_EQ(gauge.width(), 100 * c.ratio);
  }
}

TEST_F(GaugeTest, TheRatioIsKeptWithinZeroAndOneAndOnlyAChangeUpdates) {
  struct Case {
    const char* name;
    rt::Value given;
    // The scale of 2 set beforehand reveals whether an update ran, because an update overwrites it
    // with the ratio. 1.5 ends as ratio 1 but with scale 1: it is compared with the old ratio
    // before being limited, so it counts as a change.
    double ratio, scaleX;  // the record's horizontal scale is 2
  } cases[] = {
      {"1 is the ratio already", 1, 1, 2},
      {"above 1", 1.5, 1, 1},
      {"below 0", -0.2, 0, 0},
      {"a share", 0.25, 0.25, 0.25},
      {"a text of a number", "0.5", 0.5, 0.5},
      {"not a number", "half", 1, 2},
      {"absent", rt::Value(), 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gauge gauge;
    gauge.initialization(content(stripes()));
    gauge.setScaleX(2);
    auto properties = rt::Value::object();
    // An undefined value is left out of the record, which tests a missing key.
    if (!c.given.isUndefined()) properties.set("ratio", c.given);
    gauge.setEditableProperties(properties);
    EXPECT_EQ(gauge.ratio(), c.ratio);
    EXPECT_EQ(gauge.scaleX(), c.scaleX);
    EXPECT_EQ(gauge.editableProperties()["ratio"].asNumber(), c.ratio);
    // Corner 3 lies on the bar's right edge, so its x is the share of the texture in use; without
    // an update it stays at 1.
    EXPECT_EQ(gauge.gagueImage()->getTexCoords(3).x, c.scaleX == 2 ? 1 : c.ratio);
  }
}

TEST_F(GaugeTest, ContentWithoutABarIsLoggedAndTheGaugeStillScales) {
  Gauge gauge;
  gauge.initialization(content(nullptr));
  EXPECT_FALSE(gauge.gagueImage());
  EXPECT_TRUE(logged("Gauge: component comp_test has no bar image as its first child"));
  // With no image there is nothing to crop, yet the scale must still follow the ratio.
  gauge.setRatio(0.5);
  EXPECT_EQ(gauge.scaleX(), 0.5);
  EXPECT_EQ(gauge.numChildren(), 0);
}

class TriangleFanComponentTest : public ArtTest {};

TEST_F(TriangleFanComponentTest, APointListGivesOneVertexAPairOverThePictureSize) {
  // A 16 x 8 region at the top-left of a 64 x 32 picture: coordinates divide by 64 and 32.
  auto picture =
      gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(64, 32, true, 0xFFFF0000), false);
  auto region = gpu::Texture::fromTexture(picture, {0, 0, 16, 8});
  struct Case {
    const char* name;
    std::optional<std::string> list;
    // Numbers are taken in pairs, so a ninth is dropped and a single one gives no vertex.
    // Coordinates are not limited to the picture: x = -8 gives u = -8 / 64 = -0.125.
    std::vector<std::array<double, 4>> vertices;  // x, y, u, v
  } cases[] = {
      {"nine numbers",
       "0,0,16,0,16,8,0,8,5",
       {{0, 0, 0, 0}, {16, 0, 0.25, 0}, {16, 8, 0.25, 0.25}, {0, 8, 0, 0.25}}},
      {"spaces and a negative", " 8 ,4,-8, 0", {{8, 4, 0.125, 0.125}, {-8, 0, -0.125, 0}}},
      {"one number", "3", {}},
      {"empty: the texture's rectangle",
       "",
       {{0, 0, 0, 0}, {16, 0, 0.25, 0}, {16, 8, 0.25, 0.25}, {0, 8, 0, 0.25}}},
      {"none: the texture's rectangle",
       std::nullopt,
       {{0, 0, 0, 0}, {16, 0, 0.25, 0}, {16, 8, 0.25, 0.25}, {0, 8, 0, 0.25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VUXTriangleFan fan;
    fan.initialization(content(region));
    EXPECT_EQ(fan.texture(), region);
    // Before a list is given, the fan already has the four corners of its texture.
    EXPECT_EQ(fan.vertices().size(), 4u);
    fan.setEditableProperties(
        rt::Value::object({{"pointList", c.list ? rt::Value(*c.list) : rt::Value(nullptr)}}));
    // An empty list and no list draw the same rectangle but read back as different values.
    EXPECT_EQ(fan.pointList(), c.list);
    ASSERT_EQ(fan.vertices().size(), c.vertices.size());
    for (size_t i = 0; i < c.vertices.size(); ++i) {
      const auto& v = fan.vertices()[i];
      EXPECT_EQ(v.x, c.vertices[i][0]) << i;
      EXPECT_EQ(v.y, c.vertices[i][1]) << i;
      EXPECT_EQ(v.u, c.vertices[i][2]) << i;
      EXPECT_EQ(v.v, c.vertices[i][3]) << i;
      // A sum of 4 stands for white at full alpha, which leaves the texture's colours as they are.
      EXPECT_EQ(v.r + v.g + v.b + v.a, 4) << i;
    }
  }
}

TEST_F(TriangleFanComponentTest, APointListWaitsForATextureAndOutlivesAReplacedOne) {
  VUXTriangleFan fan;
  fan.initialization(content(nullptr));  // no image: no texture, nothing drawn
  EXPECT_FALSE(fan.texture());
  // The list is kept although no vertices can be built yet; setting the texture later builds them.
  fan.setPointList("0,0,100,0,100,10");
  EXPECT_TRUE(fan.vertices().empty());
  EXPECT_EQ(at(drawn(fan), 50, 2), NONE);
  auto bar = stripes();
  fan.setTexture(bar);
  ASSERT_EQ(fan.vertices().size(), 3u);
  EXPECT_EQ(fan.vertices()[2].u, 1);
  EXPECT_EQ(fan.material()->texture(), bar);
  EXPECT_EQ(fan.material()->color(), 0xFFFFFFu);
  // The triangle above the bar's diagonal, in the bar's colours.
  auto bd = drawn(fan);
  // The diagonal is at y = x / 10. At x = 20 it passes y = 2, so y = 1 is inside and y = 8
  // outside; at x = 90 it passes y = 9, so y = 8 is inside.
  EXPECT_EQ(at(bd, 20, 1), R);
  EXPECT_EQ(at(bd, 90, 8), W);
  EXPECT_EQ(at(bd, 20, 8), NONE);
  // A new texture of another size rebuilds the same outline over its own size.
  auto wide =
      gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(200, 20, true, 0xFF00FF00), false);
  fan.setTexture(wide);
  EXPECT_EQ(fan.pointList(), std::optional<std::string>("0,0,100,0,100,10"));
  ASSERT_EQ(fan.vertices().size(), 3u);
  // The vertex (100, 10) is now halfway across 200 x 20, where it was at the far corner of the
  // bar.
  EXPECT_EQ(fan.vertices()[2].u, 0.5);
  EXPECT_EQ(fan.vertices()[2].v, 0.5);
}

TEST_F(TriangleFanComponentTest, TheFilterAlphaColoursABlurOnly) {
  struct Case {
    const char* name;
    // A colour matrix filter is also a blur filter by type, so accepting anything that converts to
    // BlurFilter would colour it too.
    std::shared_ptr<gpu::BlurFilter> filter;
    bool coloured;
  } cases[] = {
      {"a glow", std::make_shared<gpu::BlurFilter>(4, 4), true},
      {"a colour matrix", std::make_shared<gpu::ColorMatrixFilter>(), false},
      {"none", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VUXTriangleFan fan;
    fan.setFilter(c.filter);
    // NaN marks an alpha that has not been set, which keeps it apart from 0.
    EXPECT_TRUE(std::isnan(fan.filterAlpha()));
    fan.setFilterAlpha(0.4);
    EXPECT_EQ(fan.filterAlpha(), 0.4);
    // Without a filter the alpha is still remembered; there is just nothing to colour.
    if (!c.filter) continue;
    EXPECT_EQ(c.filter->uniform, c.coloured);
    if (c.coloured) {
      EXPECT_EQ(c.filter->uniformColor, 0xFFCC00u);
      EXPECT_EQ(c.filter->uniformAlpha, 0.4);
    }
  }
}
