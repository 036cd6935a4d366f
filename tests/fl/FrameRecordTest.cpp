// The frame record: what a frame drew on its target, drawn again with plain cairo calls, gives the same
// pixels; draws into other surfaces are left out, and only one record listens at a time.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>

#include "fl/Display.h"
#include "fl/Filters.h"
#include "fl/FrameRecord.h"
#include "fl/Render.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

// A filled rectangle with a 2-wide opaque outline; alpha touches the fill only. Fill and stroke
// are separate draws, so one box adds two Path entries to a record.
std::shared_ptr<Shape> box(uint32_t color, double x, double y, double w, double h, double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(color, alpha);
  s->graphics().lineStyle(2, 0x102030, 1);
  s->graphics().drawRect(0, 0, w, h);
  s->setX(x);
  s->setY(y);
  return s;
}

class FrameRecordTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    // The text drawn below uses this embedded name, so it must be registered before a render;
    // TearDown drops it again, leaving no registration for the next test.
    Font::registerFont("fzltdhk", "WenQuanYi Micro Hei");
  }
  void TearDown() override {
    Font::unregisterAll();
    ManualLoopTest::TearDown();
  }
  // Cairo wants the flush before its pixel memory is read directly. The copy takes whole rows with
  // their stride: for 200 x 120 ARGB that is 800 x 120 = 96,000 bytes.
  static std::string pixels(cairo_surface_t* s) {
    cairo_surface_flush(s);
    return std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)),
                       size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s)));
  }
};

// Mixes rotation, alpha, scaling, clipping, a filter and text, so that a replay losing any
// transform, clip or opacity would change some pixel.
TEST_F(FrameRecordTest, ReplayedWithPlainCairoAFrameDrawsTheSamePixels) {
  auto stage = std::make_shared<Stage>(200, 120);
  stage->setColor(0x808080);
  auto turned = box(0xFF0000, 40, 10, 30, 20);
  turned->setRotation(30);
  stage->addChild(turned);
  stage->addChild(box(0x0000FF, 60, 20, 40, 30))->setAlpha(0.5);
  auto picture = std::make_shared<BitmapData>(16, 16, true, 0x8000FF00);
  auto bitmap = std::make_shared<Bitmap>(picture);
  bitmap->setX(120);
  bitmap->setScaleX(1.5);
  bitmap->setAlpha(0.7);
  stage->addChild(bitmap);
  auto clipped = std::make_shared<Sprite>();
  clipped->addChild(box(0xFFFF00, 0, 0, 40, 40));
  // Shows only 5 to 25 of the 40-wide box. Its outline, around 0 and 40, falls outside that
  // window, yet its stroke still counts as a Path entry below.
  clipped->setScrollRect(Rectangle{5, 5, 20, 20});
  clipped->setX(150);
  clipped->setY(60);
  stage->addChild(clipped);
  auto glowing = box(0x00FFFF, 10, 70, 20, 20);  // its filter draws into a surface of its own
  glowing->setFilters({std::make_shared<GlowFilter>(0xFF00FF, 1, 6, 6)});
  stage->addChild(glowing);
  auto text = std::make_shared<TextField>();
  text->setDefaultTextFormat(TextFormat("fzltdhk", 20.0, 0xFFFFFF));
  text->setEmbedFonts(true);
  text->setAutoSize("left");
  text->setText("中文 ab");
  text->setX(60);
  text->setY(80);
  stage->addChild(text);

  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120);
  cairo_surface_t* replayed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120);
  cairo_t* cr = cairo_create(drawn);
  // Has to exist before the render, since it collects draws as they happen, and only those whose
  // target is this surface.
  FrameRecord record(drawn);
  stage->render(cr, 1.0, true);
  cairo_destroy(cr);
  EXPECT_EQ(record.count(FrameRecord::Kind::Text), 1u);
  EXPECT_EQ(record.count(FrameRecord::Kind::Picture), 2u) << "the bitmap and the filtered box";
  // The stage, the two boxes and the clipped one filled and stroked (the filtered box drew elsewhere).
  EXPECT_EQ(record.count(FrameRecord::Kind::Path), 7u);
  // The second surface starts out as blank as the first did, so whatever it ends up holding comes
  // from the replay alone.
  cr = cairo_create(replayed);
  record.replay(cr);
  cairo_destroy(cr);
  EXPECT_TRUE(pixels(drawn) == pixels(replayed));
  cairo_surface_destroy(drawn);
  cairo_surface_destroy(replayed);
}

TEST_F(FrameRecordTest, OneRecordAtATimeAndNothingAfterItWent) {
  auto stage = std::make_shared<Stage>(20, 20);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cairo_t* cr = cairo_create(s);
  {
    // While first lives it holds the hooks, and second stays empty though it names the same
    // surface. Both end with this block, which is what lets the later record listen.
    FrameRecord first(s);
    FrameRecord second(s);
    stage->render(cr, 1.0, true);
    // A stage without children draws just its background: one entry.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 0u);
    first.clear();
    EXPECT_EQ(first.size(), 0u);
  }
  FrameRecord later(s);
  stage->render(cr, 1.0, true);
  EXPECT_EQ(later.size(), 1u) << "the first record's end freed the hooks";
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace
