// Snapshots of the big card face: packs and cards drawn whole in one call, scaled into a canvas of the
// face's size, with failing pictures and unknown ids still answered once.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FaceFixture.h"
#include "assets/CImageCache.h"
#include "assets/CLoaderCenter.h"
#include "cards/BigCardManager.h"
#include "fl/Display.h"
#include "gpu/Texture.h"
#include "support/ContentTables.h"
#include "ui/VFlashRootNode.h"

// Draws faces through BigCardManager and inspects the textures its callback hands back. A shared
// helper collects them, either straight after the call or after advancing time until one arrives,
// so a test can tell a face finished within the call from one still waiting on pictures. The cache
// is filled before any drawing, which lets the pack finish without a load. Pixel checks read alpha
// alone: opaque art gives 0xFF, untouched canvas 0.
class BigCardManagerTest : public FlashFaceTest {
 protected:
  void SetUp() override {
    FlashFaceTest::SetUp();
    loadContentTable("cardbase");
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // The pack's pictures are in memory; the art opaque red over the whole face.
    cache("card_big_jinbi.jpg", 382, 578, 0xFFFF0000);
    // Fully transparent, so an opaque pixel in a snapshot can't come from these two pictures.
    for (const char* name : {"bigCardBorder_x.png", "rarity_1.png"}) cache(name, 4, 4, 0x00000000);
  }
  static void cache(const std::string& name, int w, int h, uint32_t argb) {
    CImageCache::o()->addCache("media/" + name, std::make_shared<fl::BitmapData>(w, h, true, argb));
  }
  // Draws and returns every texture the callback got (waiting for loads when asked).
  std::vector<std::shared_ptr<gpu::Texture>> draw(const rt::Value& id, double sx = 1, double sy = 1,
                                                  bool wait = false) {
    std::vector<std::shared_ptr<gpu::Texture>> got;
    BigCardManager::drawBigCardToTextureWithScale(id, [&](const auto& t) { got.push_back(t); }, sx, sy);
    // Bounded at 200 turns, so a callback that never comes gives an empty list and a failed size
    // check rather than a hang.
    for (int i = 0; wait && i < 200 && got.empty(); ++i) advance(10);
    return got;
  }
  static uint8_t alphaAt(const gpu::Texture& t, int x, int y) {
    cairo_surface_t* s = t.copyPixels();
    cairo_surface_flush(s);
    // Rows are found by the surface's stride, which may exceed width times 4. The pixel is read as
    // a native-endian word with alpha in its top byte.
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    cairo_surface_destroy(s);
    return uint8_t(px >> 24);
  }
};

TEST_F(BigCardManagerTest, ACachedPackIsDrawnWithinTheCallAndLeavesTheRootAsItWas) {
  size_t before = VFlashRootNode::o()->numChildren();
  auto got = draw("coin:100");
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]);
  EXPECT_GE(got[0]->width(), 382);
  EXPECT_GE(got[0]->height(), 578);
  EXPECT_EQ(alphaAt(*got[0], 190, 290), 0xFF);
  EXPECT_EQ(VFlashRootNode::o()->numChildren(), before);
}

TEST_F(BigCardManagerTest, AtHalfScaleTheCanvasKeepsTheFaceSizeAndOnlyTheTopLeftQuarterIsDrawn) {
  auto full = draw("coin:100");
  auto half = draw("coin:100", 0.5, 0.5);
  ASSERT_EQ(full.size(), 1u);
  ASSERT_EQ(half.size(), 1u);
  const auto& t = *half[0];
  EXPECT_EQ(t.width(), full[0]->width());
  EXPECT_EQ(t.height(), full[0]->height());
  // On a canvas of exactly 382 by 578 the halved art covers 191 by 289: (95, 144) falls inside it,
  // (286, 144) to its right and (95, 433) below.
  int w = int(t.width()), h = int(t.height());
  EXPECT_EQ(alphaAt(t, w / 4, h / 4), 0xFF);
  EXPECT_EQ(alphaAt(t, w * 3 / 4, h / 4), 0);
  EXPECT_EQ(alphaAt(t, w / 4, h * 3 / 4), 0);
}

TEST_F(BigCardManagerTest, ATwoRaceCardPreloadsBothRacesAndFailingPicturesStillDraw) {
  auto got = draw(rt::Value(10031));
  EXPECT_TRUE(got.empty());  // the pictures are loading
  // Either state counts as preloaded: the picture is still in a loader or has already reached the
  // cache.
  EXPECT_TRUE(CLoaderCenter::o()->hasLoader("media/group_3.png") ||
              CImageCache::o()->getBitmapData("media/group_3.png"));
  EXPECT_TRUE(CLoaderCenter::o()->hasLoader("media/group_4.png") ||
              CImageCache::o()->getBitmapData("media/group_4.png"));
  for (int i = 0; i < 200 && got.empty(); ++i) advance(10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0]);
}

TEST_F(BigCardManagerTest, UnknownIdsAndOtherValuesDrawTheEmptyFaceOnce) {
  struct Case {
    const char* what;
    rt::Value id;
    const char* logged;
  } cases[] = {
      {"unknown card id", rt::Value(999), "no card 999"},
      {"unknown id as text", rt::Value("999"), "no card 999"},
      {"neither id nor text", rt::Value::array(), "neither a card id nor a reward text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases expect the same text, so a line left from the first would let the second
    // pass.
    lines.clear();
    auto got = draw(c.id, 1, 1, true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]);
    EXPECT_TRUE(loggedWith(c.logged));
    EXPECT_FALSE(loggedWith("undefined"));
    for (int i = 0; i < 20; ++i) advance(10);
    EXPECT_EQ(got.size(), 1u);
  }
}
