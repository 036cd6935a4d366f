/*
 * Checks rectangle packing on its own first, then through the texture atlas that uses it. The
 * packing tests compare the exact used and free lists, order included, so a change in how ties are
 * broken shows up as a failure. The atlas tests add solid-colour bitmaps or quads and read pixels
 * back, both from the atlas and from the textures it hands out by name. An atlas pads its entries
 * by 1 unless a third constructor argument of 0 removes the padding, and the expected coordinates
 * depend on that.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "artlib/DynamicTextureAtlas.h"
#include "artlib/MaxRectsBinPack.h"
#include "fl/Bitmap.h"
#include "gpu/Image.h"
#include "rt/Error.h"

namespace {

using Rects = std::vector<fl::Rectangle>;

// Reads one pixel as ARGB, so 0 means fully transparent. The surface from copyPixels belongs to
// the caller and is released once the bitmap has been made from it.
uint32_t texel(const gpu::Texture& t, int x, int y) {
  cairo_surface_t* s = t.copyPixels();
  auto bd = fl::BitmapData::fromSurface(s);
  cairo_surface_destroy(s);
  return bd->getPixel32(x, y);
}

std::shared_ptr<gpu::Texture> solid(int w, int h, uint32_t argb) {
  return gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, argb));
}

TEST(MaxRectsBinPackTest, TheFirstPlacementSplitsTheAreaInTwo) {
  MaxRectsBinPack pack(512, 512);
  EXPECT_EQ(pack.insert(100, 50, MaxRectsBinPack::BESTSHORTSIDEFIT), (fl::Rectangle{0, 0, 100, 50}));
  // Free rectangles overlap instead of dividing the area: the lower one keeps the full width and
  // is 512 - 50 = 462 high, the right one keeps the full height and is 512 - 100 = 412 wide, and
  // both contain the lower right corner.
  EXPECT_EQ(pack.freeRectangles, (Rects{{0, 50, 512, 462}, {100, 0, 412, 512}}));
  EXPECT_EQ(pack.usedRectangles, (Rects{{0, 0, 100, 50}}));
}

TEST(MaxRectsBinPackTest, EachRulePlacesASecondRectangleAndPrunesTheFreeList) {
  // With the second rectangle beside the first, only the right strip shrinks, to 512 - 200 = 312.
  const Rects right = {{0, 50, 512, 462}, {200, 0, 312, 512}};
  // With the second one underneath, the lower strip starts at 100 and is 412 high, and it now
  // comes last in the list.
  const Rects below = {{100, 0, 412, 512}, {0, 100, 512, 412}};
  struct Case {
    int method;
    fl::Rectangle second;
    Rects free;
  } cases[] = {
      {MaxRectsBinPack::BESTSHORTSIDEFIT, {100, 0, 100, 50}, right},
      {MaxRectsBinPack::BESTAREAFIT, {100, 0, 100, 50}, right},
      {MaxRectsBinPack::BOTTOMLEFTRULE, {100, 0, 100, 50}, right},
      {MaxRectsBinPack::BESTLONGSIDEFIT, {0, 50, 100, 50}, below},
      {MaxRectsBinPack::CONTACTPOINTRULE, {0, 50, 100, 50}, below},
  };
  for (const auto& c : cases) {
    MaxRectsBinPack pack(512, 512);
    pack.insert(100, 50, c.method);
    EXPECT_EQ(pack.insert(100, 50, c.method), c.second) << c.method;
    EXPECT_EQ(pack.freeRectangles, c.free) << c.method;
    EXPECT_EQ(pack.score1, 0);
    EXPECT_EQ(pack.score2, 0);
  }
}

TEST(MaxRectsBinPackTest, AnUnknownMethodOrNoFitPlacesNothing) {
  // A result of height 0 is how insert reports failure. 600 is too wide, 513 is one too high, and
  // 7 names no rule.
  struct Case {
    int w, h, method;
  } cases[] = {
      {100, 50, 7}, {600, 10, MaxRectsBinPack::BESTSHORTSIDEFIT}, {10, 513, MaxRectsBinPack::BOTTOMLEFTRULE}};
  for (const auto& c : cases) {
    MaxRectsBinPack pack(512, 512);
    EXPECT_EQ(pack.insert(c.w, c.h, c.method).height, 0) << c.w << "x" << c.h;
    EXPECT_EQ(pack.freeRectangles, (Rects{{0, 0, 512, 512}}));
    EXPECT_TRUE(pack.usedRectangles.empty());
  }
}

TEST(MaxRectsBinPackTest, SidesMustBePowersOfTwo) {
  // The check lets 1 and 0 through as well as the sizes its message lists.
  struct Case {
    int w, h;
    bool throws;
  } cases[] = {{300, 256, true}, {256, 768, true}, {256, 1, false}, {1024, 1024, false}, {0, 2, false}};
  for (const auto& c : cases) {
    // Starts from a valid size, so that only the init call below can throw.
    MaxRectsBinPack pack(2, 2);
    if (c.throws) {
      try {
        pack.init(c.w, c.h);
        ADD_FAILURE() << c.w << "x" << c.h;
      } catch (const rt::Error& e) {
        EXPECT_EQ(e.message(), "Must be 2,4,8,16,32,...512,1024,...");
      }
    } else {
      EXPECT_NO_THROW(pack.init(c.w, c.h)) << c.w << "x" << c.h;
      EXPECT_EQ(pack.binWidth, c.w);
    }
  }
}

TEST(MaxRectsBinPackTest, RotationTurnsARectangleThatFitsOnlyTurned) {
  // 100 does not fit the width of 64, but turned to 50 x 100 the rectangle fits 64 x 128.
  MaxRectsBinPack pack(64, 128, true);
  EXPECT_EQ(pack.insert(100, 50, MaxRectsBinPack::BESTSHORTSIDEFIT), (fl::Rectangle{0, 0, 50, 100}));
  EXPECT_DOUBLE_EQ(pack.occupancy(), 5000.0 / (64 * 128));
}

TEST(DynamicTextureAtlasTest, AnEntryReservesItsPaddingRightAndBelow) {
  auto atlas = std::make_shared<DynamicTextureAtlas>(64, 64);
  EXPECT_EQ(atlas->addTexture("a", solid(20, 10, 0xFFFF0000)), (fl::Rectangle{0, 0, 20, 10}));
  // The packer reserves 21 x 11, while the caller gets the region without its padding; the next
  // entry therefore starts at x = 21.
  EXPECT_EQ(atlas->packer().usedRectangles, (Rects{{0, 0, 21, 11}}));
  EXPECT_EQ(atlas->addTexture("b", solid(20, 10, 0xFF0000FF)), (fl::Rectangle{21, 0, 20, 10}));
  EXPECT_EQ(texel(*atlas, 19, 9), 0xFFFF0000u);
  EXPECT_EQ(texel(*atlas, 20, 5), 0u);  // the padding strip
  EXPECT_EQ(texel(*atlas, 21, 0), 0xFF0000FFu);
  // The named texture has its own origin: its (0, 0) is (21, 0) in the atlas.
  auto b = atlas->getTexture("b");
  EXPECT_EQ(b->width(), 20);
  EXPECT_EQ(texel(*b, 0, 0), 0xFF0000FFu);
}

TEST(DynamicTextureAtlasTest, ThePackingAreaIs512UnlessFittedToAnObject) {
  // The packing area does not follow the atlas size, only a fit: 600 x 10 gives 1024 x 512, each
  // side going up to a power of two and no lower than 512. The last row also shows that entries
  // are not turned, since 600 would fit the height of 1024.
  struct Case {
    int atlasW, atlasH;
    int fitW, fitH;  // 0: not fitted
    int packW, packH;
    bool wideFits;  // a 600 x 10 texture
  } cases[] = {{64, 64, 0, 0, 512, 512, false},
               {513, 100, 0, 0, 512, 512, false},
               {1024, 1024, 0, 0, 512, 512, false},
               {600, 10, 600, 10, 1024, 512, true},
               {382, 578, 382, 578, 512, 1024, false}};
  for (const auto& c : cases) {
    auto atlas = std::make_shared<DynamicTextureAtlas>(c.atlasW, c.atlasH);
    if (c.fitW) atlas->fitPackingArea(c.fitW, c.fitH);
    EXPECT_EQ(atlas->packer().binWidth, c.packW) << c.atlasW;
    EXPECT_EQ(atlas->packer().binHeight, c.packH) << c.atlasH;
    EXPECT_EQ(atlas->addTexture("wide", solid(600, 10, 0xFFFFFFFF)).has_value(), c.wideFits) << c.atlasW;
  }
}

TEST(DynamicTextureAtlasTest, ACardSizedObjectFitsAnAtlasFittedToIt) {
  auto card = std::make_shared<gpu::Quad>(382, 578, 0x00FF00);
  auto atlas = std::make_shared<DynamicTextureAtlas>(382, 578, 0);
  atlas->fitPackingArea(382, 578);
  EXPECT_EQ(atlas->addTextureFromDisplayobject("t", *card), (fl::Rectangle{0, 0, 382, 578}));
  auto t = atlas->getTexture("t");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 382);
  EXPECT_EQ(t->height(), 578);
  EXPECT_EQ(texel(*t, 381, 577), 0xFF00FF00u);
}

TEST(DynamicTextureAtlasTest, AnObjectIsDrawnAtItsRegionThenGetsItsPlaceAndPivotBack) {
  auto atlas = std::make_shared<DynamicTextureAtlas>(64, 64, 0);
  atlas->addTexture("first", solid(8, 8, 0xFFFFFFFF));
  auto q = std::make_shared<gpu::Quad>(20, 10, 0xFF0000);
  q->setX(50);
  q->setY(7);
  q->setPivotX(10);
  q->setPivotY(10);
  // The quad's own position and pivot must not shift the drawing: it fills x 8 to 27 and y 0 to 9,
  // right after the 8-wide first entry.
  auto region = atlas->addTextureFromDisplayobject("q", *q);
  ASSERT_TRUE(region);
  EXPECT_EQ(*region, (fl::Rectangle{8, 0, 20, 10}));
  EXPECT_EQ(texel(*atlas, 8, 0), 0xFFFF0000u);
  EXPECT_EQ(texel(*atlas, 27, 9), 0xFFFF0000u);
  EXPECT_EQ(texel(*atlas, 28, 0), 0u);
  EXPECT_EQ(q->x(), 50);
  EXPECT_EQ(q->y(), 7);
  EXPECT_EQ(q->pivotX(), 10);
  EXPECT_EQ(q->pivotY(), 10);
}

TEST(DynamicTextureAtlasTest, AnEntryThatDoesNotFitChangesNothing) {
  auto atlas = std::make_shared<DynamicTextureAtlas>(64, 64);
  auto big = std::make_shared<gpu::Quad>(600, 10, 0xFF0000);
  EXPECT_FALSE(atlas->addTextureFromDisplayobject("big", *big));
  EXPECT_FALSE(atlas->getTexture("big"));
  EXPECT_TRUE(atlas->getNames().empty());
  EXPECT_EQ(texel(*atlas, 0, 0), 0u);
}

TEST(DynamicTextureAtlasTest, NamesSortWithoutCaseWhilePrefixesKeepIt) {
  auto atlas = std::make_shared<DynamicTextureAtlas>(64, 64);
  for (const char* name : {"b2", "B1", "a"}) atlas->addTexture(name, solid(4, 4, 0xFFFFFFFF));
  EXPECT_EQ(atlas->getNames(), (std::vector<std::string>{"a", "B1", "b2"}));
  EXPECT_EQ(atlas->getNames("b"), (std::vector<std::string>{"b2"}));
  std::vector<std::string> mine{"Z", "c"};
  // A caller's vector is filled and sorted in place as well as returned. Ignoring case puts "c"
  // before "Z", which plain byte order would not.
  EXPECT_EQ(atlas->getNames("B", &mine), (std::vector<std::string>{"B1", "c", "Z"}));
  EXPECT_EQ(mine, (std::vector<std::string>{"B1", "c", "Z"}));
}

TEST(DynamicTextureAtlasTest, TexturesComeByNameInAddingOrder) {
  auto atlas = std::make_shared<DynamicTextureAtlas>(64, 64, 0);
  atlas->addTexture("b", solid(4, 4, 0xFFFF0000));
  atlas->addTexture("a", solid(6, 6, 0xFF00FF00));
  atlas->addTexture("b", solid(8, 8, 0xFF0000FF));  // moves "b", listed twice
  EXPECT_FALSE(atlas->getTexture("x"));
  // Both listings of "b" resolve to its latest region, hence the widths 8, 6, 8.
  auto all = atlas->getTextures("");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->width(), 8);
  EXPECT_EQ(all[1]->width(), 6);
  EXPECT_EQ(all[2]->width(), 8);
  // Each lookup makes a new texture object, so pointers cannot be compared to identify an entry.
  EXPECT_NE(atlas->getTexture("a"), atlas->getTexture("a"));
  atlas->dispose();
  EXPECT_TRUE(all[1]->disposed());
}

}  // namespace
