/*
 * Exercises the display side of the art library: sprite trees, nine-slice and tiled images,
 * buttons, filters, blend modes and the component registry. Most cases build small objects in
 * memory from single-colour textures, change one property and read the result back, so no library
 * has to be loaded. The filter cases start from parsed JSON or built values instead, since filters
 * are described by objects keyed by class name. The cases share no objects of their own; the one
 * registry entry that is added is removed again in the same case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ArtFixture.h"
#include "artlib/ComponentConfig.h"
#include "artlib/FeathersComponents.h"
#include "artlib/STLConstant.h"
#include "artlib/SwfBlendMode.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfFilter.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfShapeImage.h"
#include "fl/Bitmap.h"

namespace {

// Fills a whole w by h texture with one ARGB colour; the default is opaque grey, because these
// tests look at sizes and tints, not at pixels.
std::shared_ptr<gpu::Texture> solid(int w, int h, uint32_t argb = 0xFF808080) {
  return gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, argb));
}

class SpriteTest : public ArtTest {};

TEST_F(SpriteTest, GettersAnswerDirectChildrenOfTheAskedType) {
  auto top = std::make_shared<SwfSprite>();
  auto inner = std::make_shared<SwfSprite>();
  inner->setName("panel");
  auto grand = std::make_shared<SwfImage>(solid(4, 4));
  grand->setName("icon");
  inner->addChild(grand);
  top->addChild(inner);
  // A getter must match both name and type: "panel" exists but is a sprite, so asking for an image
  // or a component of that name gives an empty pointer.
  EXPECT_FALSE(top->getImage("panel"));
  EXPECT_EQ(top->getSprite("panel"), inner);
  // "icon" sits two levels below top, and lookup does not descend, so only inner finds it.
  EXPECT_FALSE(top->getImage("icon"));
  EXPECT_EQ(inner->getImage("icon"), grand);
  EXPECT_FALSE(top->getComponent("panel"));
}

TEST_F(SpriteTest, ColorTintsTheImagesPresentAtTheCall) {
  auto top = std::make_shared<SwfSprite>();
  auto mid = std::make_shared<SwfSprite>();
  auto a = std::make_shared<SwfImage>(solid(2, 2)), b = std::make_shared<SwfImage>(solid(2, 2));
  auto text = std::make_shared<gpu::TextField>();
  auto tiles = std::make_shared<SwfShapeImage>(solid(2, 2));
  mid->addChild(a);
  mid->addChild(b);
  top->addChild(mid);
  top->addChild(text);
  top->addChild(tiles);
  // The tint reaches through mid to its images and also covers text fields and tiled images, not
  // just plain images.
  top->setColor(0xFF0000);
  EXPECT_EQ(top->color(), 0xFF0000u);
  EXPECT_EQ(a->color(), 0xFF0000u);
  EXPECT_EQ(b->color(), 0xFF0000u);
  EXPECT_EQ(text->tint(), 0xFF0000u);
  EXPECT_EQ(tiles->color(), 0xFF0000u);
  // setColor writes to the children it finds and leaves nothing behind for later ones, so an image
  // added afterwards keeps the neutral white 0xFFFFFF.
  auto late = std::make_shared<SwfImage>(solid(2, 2));
  mid->addChild(late);
  EXPECT_EQ(late->color(), 0xFFFFFFu);
}

TEST_F(SpriteTest, NineSliceStretchesTheCentreAndKeepsTheCorners) {
  // The 30 by 30 texture is cut into nine 10-pixel cells, numbered row by row: 0 to 2 on top, 6 to
  // 8 at the bottom.
  SwfScale9Image s9(solid(30, 30), {10, 10, 10, 10});
  EXPECT_EQ(s9.width(), 30);
  s9.setWidth(100);
  // At width 100 the two 10-pixel side columns stay fixed, so the middle column gets 100 - 10 - 10
  // = 80 and the right one starts at 10 + 80 = 90.
  for (int i : {1, 4, 7}) EXPECT_DOUBLE_EQ(s9.cell(i)->width(), 80) << i;
  for (int i : {2, 5, 8}) EXPECT_DOUBLE_EQ(s9.cell(i)->x(), 90) << i;
  for (int i : {0, 2, 6, 8}) EXPECT_DOUBLE_EQ(s9.cell(i)->width(), 10) << i;
  EXPECT_EQ(s9.width(), 100);
  EXPECT_EQ(s9.height(), 30);
  s9.setHeight(50);
  // The same sum vertically: 50 - 10 - 10 = 30 for the middle row, and the bottom row starts at
  // 40.
  for (int i : {3, 4, 5}) EXPECT_DOUBLE_EQ(s9.cell(i)->height(), 30) << i;
  for (int i : {6, 7, 8}) EXPECT_DOUBLE_EQ(s9.cell(i)->y(), 40) << i;
}

TEST_F(SpriteTest, ShapeImagesTileWithoutSmoothingAndButtonsShowNoLabel) {
  SwfShapeImage tiles(solid(8, 8));
  EXPECT_EQ(tiles.smoothing(), "none");
  // The tiles take the texture's own scale.
  SwfShapeImage doubled(gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(8, 8, true, 0), false,
                                                     false, 2));
  EXPECT_EQ(doubled.textureScale(), 2);
  // Width now reports the area to be covered, 40, and not the 8 pixels of the texture.
  tiles.setSize(40, 20);
  EXPECT_EQ(tiles.width(), 40);
  auto skin = std::make_shared<SwfSprite>();
  SwfButton button(skin, "OK", "Arial");
  EXPECT_EQ(button.defaultIcon(), skin);
  EXPECT_EQ(button.label(), "");
  EXPECT_EQ(STLConstant::scale, 1);
}

TEST_F(SpriteTest, FilterObjectsMakeOneGpuFilter) {
  auto glow = SwfFilter::createFilter(rt::JSON::parse(
      R"({"flash.filters::GlowFilter": {"blurX": 4, "blurY": 4, "color": 16776960, "alpha": 1}})"));
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->mode, "below");
  EXPECT_TRUE(glow->uniform);
  EXPECT_EQ(glow->uniformColor, 0xFFFF00u);
  EXPECT_EQ(glow->uniformAlpha, 1);
  EXPECT_EQ(glow->blurX, 4);

  struct Case {
    // The angle is in radians and the offset is distance times (cos, sin): 5 at angle 0 gives (5,
    // 0), and at pi/2 gives (0, 5). The comparison needs a tolerance because cos(pi/2) is not
    // exactly zero in floating point.
    double angle;
    double x, y;
  } shadows[] = {{0, 5, 0}, {std::numbers::pi / 2, 0, 5}};
  for (const auto& c : shadows) {
    auto v = rt::Value::object({{"flash.filters::DropShadowFilter", rt::Value::object({{"blurX", 2},
                                                                                       {"blurY", 2},
                                                                                       {"color", 0},
                                                                                       {"alpha", 0.5},
                                                                                       {"angle", c.angle},
                                                                                       {"distance", 5}})}});
    auto f = SwfFilter::createFilter(v);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->offsetX, c.x, 1e-9);
    EXPECT_NEAR(f->offsetY, c.y, 1e-9);
    EXPECT_EQ(f->mode, "below");
  }
  auto both = SwfFilter::createFilter(rt::JSON::parse(
      R"({"flash.filters::BlurFilter": {"blurX": 3, "blurY": 3}, "flash.filters::GlowFilter": {"blurX": 6, "blurY": 6, "color": 0, "alpha": 1}})"));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->blurX, 6);  // the last key wins
  // A filter class without a GPU counterpart and a null description both give an empty pointer
  // rather than an error.
  EXPECT_FALSE(SwfFilter::createFilter(rt::JSON::parse(R"({"flash.filters::BevelFilter": {}})")));
  EXPECT_FALSE(SwfFilter::createFilter(rt::Value(nullptr)));
}

TEST_F(SpriteTest, TextFiltersComeFromTheTableOnly) {
  // Text fields get a list with one filter per key, in key order, whereas createFilter folds its
  // input into one. The property "unknown" is skipped without failing the load.
  auto list = SwfFilter::createTextFieldFilter(rt::JSON::parse(
      R"({"flash.filters::GlowFilter": {"color": 255, "blurX": 3, "unknown": 1}, "flash.filters::DropShadowFilter": {"distance": 2}})"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  auto glow = std::dynamic_pointer_cast<fl::GlowFilter>((*list)[0]);
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, 255u);
  EXPECT_EQ(glow->blurX, 3);
  EXPECT_EQ(std::dynamic_pointer_cast<fl::DropShadowFilter>((*list)[1])->distance, 2);
  EXPECT_FALSE(SwfFilter::createTextFieldFilter(rt::Value::object()));
  // Unlike createFilter, which answers an unsupported class with an empty pointer, this one throws
  // when a key names a class outside its table.
  EXPECT_THROW(SwfFilter::createTextFieldFilter(rt::JSON::parse(R"({"flash.utils::ByteArray": {}})")),
               rt::Error);
}

TEST_F(SpriteTest, BlendNamesOutsideTheSetChangeNothing) {
  gpu::Sprite s;
  SwfBlendMode::setBlendMode(s, "add");
  EXPECT_EQ(s.blendMode(), "add");
  // "add" is set first so that a reset to some default would show. An unlisted name, a null, the
  // text "null" and a number must each leave it in place.
  for (const rt::Value& v : {rt::Value("darken"), rt::Value(nullptr), rt::Value("null"), rt::Value(3)}) {
    SwfBlendMode::setBlendMode(s, v);
    EXPECT_EQ(s.blendMode(), "add");
  }
}

TEST_F(SpriteTest, ComponentClassesByPrefix) {
  auto check = ComponentConfig::getComponentClass("comp_feathers_check_big");
  ASSERT_TRUE(check);
  EXPECT_TRUE(std::dynamic_pointer_cast<FeathersCheck>(check()));
  EXPECT_FALSE(ComponentConfig::getComponentClass("spr_main"));
  // Registered names act as prefixes, so "comp_gauge" also answers for "comp_gauge_hp". The
  // registry is reached through static functions, so the entry is taken out again before the test
  // ends.
  ComponentConfig::addComponentClass("comp_gauge", [] { return std::make_shared<FeathersProgressBar>(); });
  EXPECT_TRUE(ComponentConfig::getComponentClass("comp_gauge_hp"));
  ComponentConfig::removeComponentClass("comp_gauge");
  EXPECT_FALSE(ComponentConfig::getComponentClass("comp_gauge"));
}

}  // namespace
