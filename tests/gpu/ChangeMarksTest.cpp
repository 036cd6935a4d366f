// Drawing only what changed: the change marks of both trees, the reused frame and the objects left out
// of a frame because they lie outside the stage or a clip.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Display.h"
#include "gpu/Image.h"
#include "gpu/MovieClip.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

// The bitmap is made with transparency, so a colour such as 0xC0CC8844 keeps its partial alpha.
std::shared_ptr<Texture> solid(int w, int h, uint32_t argb) {
  return Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, argb));
}

// A quad that counts how often it is drawn.
class CountedQuad : public Quad {
 public:
  using Quad::Quad;
  void render(cairo_t* cr, const Matrix& m, double alpha) const override {
    ++draws;
    Quad::render(cr, m, alpha);
  }
  // Mutable because render is const. It counts draws into any surface, so a test must read it
  // before drawing the same tree somewhere else.
  mutable int draws = 0;
};

// A frame surface of the stage's size, kept between frames as a presenter keeps its own.
class Surface {
 public:
  // Cairo clears a new image surface to transparent black; the comparison with a larger surface
  // relies on that to recognise places where nothing was drawn.
  Surface(int w, int h) : s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~Surface() { cairo_surface_destroy(s_); }
  // The destructor gives up the cairo surface, so a copy would give it up a second time.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  // The context is new for each call while the surface stays. The engine can therefore find its
  // last frame still there and leave it alone.
  void draw(Starling& engine) {
    cairo_t* cr = cairo_create(s_);
    engine.render(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, as px and samePixels do.
    cairo_surface_flush(s_);
  }
  // Draws a child with an extra offset (device = offset + the child's stage place).
  void drawChild(const DisplayObject& o, double dx, double dy) {
    cairo_t* cr = cairo_create(s_);
    // Goes past the engine: no stage colour is painted beneath, and the frame's marks and reuse
    // play no part.
    DisplayObjectContainer::drawChild(cr, o, Matrix::translation(dx, dy), 1);
    cairo_destroy(cr);
    cairo_surface_flush(s_);
  }
  // The stride counts bytes, so the row is found before the cast and x then counts whole pixels.
  // The value is ARGB with the colour multiplied by alpha; x and y must lie within the surface.
  uint32_t px(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s_) +
                                             y * cairo_image_surface_get_stride(s_))[x];
  }
  // Height and stride are compared first so that memcmp reads no further than either surface goes.
  // With four bytes a pixel, equal strides also mean equal widths.
  bool samePixels(const Surface& o) const {
    int h = cairo_image_surface_get_height(s_);
    int stride = cairo_image_surface_get_stride(s_);
    return h == cairo_image_surface_get_height(o.s_) && stride == cairo_image_surface_get_stride(o.s_) &&
           std::memcmp(cairo_image_surface_get_data(s_), cairo_image_surface_get_data(o.s_), size_t(h) * stride) ==
               0;
  }

  // Only lends the surface; this object goes on owning it.
  cairo_surface_t* surface() const { return s_; }

 private:
  cairo_surface_t* s_;
};

}  // namespace

// Sets up an engine over the main display-list stage, with a Sprite as root and one surface that
// is kept for the whole test. Reuse of a frame depends on drawing into that same surface again, so
// tests go through drawn() and use other surfaces only for comparison.
class ChangeMarksTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage = fl::Stage::main();
    stage->setColor(0x000000);
    engine = std::make_shared<Starling>(Sprite::cls(), stage, fl::Rectangle{0, 0, 960, 640});
    engine->start();
    // Lets a thirtieth of a second and a little more pass, so the engine has started and made its
    // root before root() is read.
    advance(1000.0 / 30 + 0.5);
    // The cast holds because the engine was given Sprite::cls() as the class of its root.
    root = std::static_pointer_cast<Sprite>(engine->root());
  }
  void TearDown() override {
    root.reset();
    engine.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  // Draws a frame into the kept surface; answers whether it was drawn (not reused).
  bool drawn() {
    frame.draw(*engine);
    // Asking also uses up the marks: called twice with no change between, it answers true at most
    // the first time.
    return !engine->lastFrameReused();
  }

  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<Starling> engine;
  std::shared_ptr<Sprite> root;
  Surface frame{960, 640};
};

TEST_F(ChangeMarksTest, EveryWriteThatChangesThePictureMarksAFrameAndTheSameValueNone) {
  auto quad = std::make_shared<Quad>(40, 30, 0xFF0000);
  auto image = std::make_shared<Image>(solid(8, 8, 0xFF00FF00));
  auto sprite = std::make_shared<Sprite>();
  auto text = std::make_shared<TextField>(120, 30, "a");
  auto other = solid(8, 8, 0xFF0000FF);
  auto clip = std::make_shared<MovieClip>(std::vector<std::shared_ptr<Texture>>{solid(4, 4, 0xFFFF0000), other});
  auto spare = std::make_shared<Quad>(5, 5, 0xFFFFFF);
  auto blur = std::make_shared<BlurFilter>(2, 2);
  // All of these are put on a stage before the first frame, because a write to an object off the
  // stage marks nothing.
  for (const auto& o : std::vector<std::shared_ptr<DisplayObject>>{quad, image, sprite, text, clip}) root->addChild(o);
  auto flSprite = std::make_shared<fl::Sprite>();
  auto flShape = std::make_shared<fl::Shape>();
  auto flText = std::make_shared<fl::TextField>();
  auto pixels = std::make_shared<fl::BitmapData>(4, 4, true, 0xFF00FF00);
  auto flBitmap = std::make_shared<fl::Bitmap>();
  for (const auto& o : std::vector<std::shared_ptr<fl::DisplayObject>>{flSprite, flShape, flText, flBitmap})
    stage->addChild(o);
  // Keeps the pixels on the stage from the start, apart from flBitmap, which is given them only by
  // a later write.
  auto shown = std::make_shared<fl::Bitmap>(pixels);
  stage->addChild(shown);

  // Each write, made twice: the first marks a frame, the second (the value already there) none.
  struct Write {
    const char* what;
    std::function<void()> write;
    // False for drawRect and setPixel32: they are made once, and no silent repeat is expected of
    // them.
    bool idempotent = true;
  };
  // Runs in order and puts nothing back, so each write must differ from what is there by then. The
  // quad is squeezed flat and later hidden, yet its blend mode and colour must still mark frames
  // after that. The spare child has to be added before it can be removed.
  const std::vector<Write> writes = {
      {"x", [&] { quad->setX(10); }},
      {"y", [&] { quad->setY(12); }},
      {"pivotX", [&] { quad->setPivotX(3); }},
      {"pivotY", [&] { quad->setPivotY(3); }},
      {"scaleX", [&] { quad->setScaleX(2); }},
      {"scaleY", [&] { quad->setScaleY(0.5); }},
      {"scale 0 (squeezed flat)", [&] { quad->setScaleX(0); }},
      {"rotation", [&] { quad->setRotation(0.5); }},
      {"skewX", [&] { quad->setSkewX(0.2); }},
      {"skewY", [&] { quad->setSkewY(0.2); }},
      {"alpha", [&] { quad->setAlpha(0.5); }},
      {"visible", [&] { quad->setVisible(false); }},
      {"blendMode", [&] { quad->setBlendMode("add"); }},
      {"filter", [&] { image->setFilter(blur); }},
      {"quad colour", [&] { quad->setColor(0x00FF00); }},
      {"texture", [&] { image->setTexture(other); }},
      {"texture coordinates", [&] { image->setTexCoords(1, {0.5, 0}); }},
      {"smoothing", [&] { image->setSmoothing(false); }},
      {"text", [&] { text->setText("b"); }},
      {"text colour", [&] { text->setColor(0xFF0000); }},
      {"font size", [&] { text->setFontSize(20); }},
      {"clip rectangle", [&] { sprite->setClipRect(Rectangle{0, 0, 10, 10}); }},
      {"frame", [&] { clip->setCurrentFrame(1); }},
      {"child added", [&] { sprite->addChild(spare); }},
      {"child index", [&] { root->setChildIndex(sprite, 0); }},
      {"child removed", [&] { spare->removeFromParent(); }},
      {"stage colour", [&] { engine->stage()->setColor(0x123456); }},
      {"display list x", [&] { flSprite->setX(5); }},
      {"display list alpha", [&] { flSprite->setAlpha(0.25); }},
      {"display list visible", [&] { flSprite->setVisible(false); }},
      {"display list rotation", [&] { flSprite->setRotation(30); }},
      {"display list scroll rectangle", [&] { flSprite->setScrollRect(fl::Rectangle{0, 0, 5, 5}); }},
      {"display list text", [&] { flText->setText("hello"); }},
      {"display list bitmap data", [&] { flBitmap->setBitmapData(pixels); }},
      {"display list stage colour", [&] { stage->setColor(0x202020); }},
      {"graphics", [&] { flShape->graphics().drawRect(0, 0, 5, 5); }, false},
      {"pixels", [&] { pixels->setPixel32(1, 1, 0xFFFFFFFF); }, false},
  };
  ASSERT_TRUE(drawn());
  // Shows that the first frame used up the marks of the set-up. Without this, the checks in the
  // loop could pass on marks left over from earlier.
  EXPECT_FALSE(drawn()) << "nothing changed";
  for (const auto& w : writes) {
    w.write();
    EXPECT_TRUE(drawn()) << w.what << " marks a frame";
    if (!w.idempotent) continue;
    w.write();
    // The repeated write must leave the frame reusable, which also gives the next entry a start
    // without marks.
    EXPECT_FALSE(drawn()) << w.what << " again (the same value) marks none";
  }
}

TEST_F(ChangeMarksTest, ObjectsOffTheStageMarkNothingUntilAdded) {
  auto away = std::make_shared<Sprite>();
  auto quad = std::make_shared<Quad>(10, 10, 0xFF0000);
  away->addChild(quad);
  auto flAway = std::make_shared<fl::Sprite>();
  ASSERT_TRUE(drawn());
  // The quad has a parent here, but that parent is on no stage, so neither write can reach the
  // picture.
  quad->setX(30);
  away->setY(5);
  flAway->setX(4);
  EXPECT_FALSE(drawn());
  root->addChild(away);
  EXPECT_TRUE(drawn());
  // The earlier writes count although they marked nothing: x 30 and the parent's y 5 put the quad
  // at 30..40 across and 5..15 down, with this pixel in its middle.
  EXPECT_EQ(frame.px(35, 10), 0xFFFF0000u);
  away->removeFromParent();
  EXPECT_TRUE(drawn());
  // Removal must mark a frame as well, or the quad would stay visible on the kept surface.
  EXPECT_EQ(frame.px(35, 10), 0xFF000000u);
}

TEST_F(ChangeMarksTest, AMarkedFrameEqualsAFullRedrawAndAnIdleOneKeepsTheSurface) {
  auto quad = std::make_shared<Quad>(100, 80, 0x3366CC);
  auto image = std::make_shared<Image>(solid(16, 16, 0xFFCC8844));
  root->addChild(quad);
  root->addChild(image);
  auto flShape = std::make_shared<fl::Shape>();
  flShape->graphics().beginFill(0x00FF00);
  flShape->graphics().drawRect(0, 0, 20, 20);
  stage->addChild(flShape);
  ASSERT_TRUE(drawn());
  for (int step = 1; step <= 3; ++step) {
    // Gives 13.5, 27 and 40.5, so edges fall between pixels too and their blended values must
    // agree.
    quad->setX(13.5 * step);
    image->setRotation(0.3 * step);
    image->setY(100 + 7 * step);
    flShape->setX(300 + step);
    ASSERT_TRUE(drawn());
    // New at each step, so nothing from an earlier frame can hide a difference.
    Surface full(960, 640);
    full.draw(*engine);  // another surface: drawn in full
    EXPECT_FALSE(engine->lastFrameReused());
    EXPECT_TRUE(frame.samePixels(full)) << "step " << step;
  }
  // Back to the kept surface after another one took a frame: drawn again; then idle frames leave it,
  // until the last frame is forgotten (a benchmark timing whole frames).
  EXPECT_TRUE(drawn());
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(drawn());
  engine->forgetLastFrame();
  EXPECT_TRUE(drawn());
  EXPECT_FALSE(drawn());
  Surface full(960, 640);
  full.draw(*engine);
  // The kept surface must still hold the right picture after the idle frames, which drew nothing
  // into it.
  EXPECT_TRUE(frame.samePixels(full));
}

TEST_F(ChangeMarksTest, ObjectsOutsideTheStageOrAClipAreNotDrawnAndThePixelsStayTheSame) {
  // Quads inside, across the edge and wholly outside the stage; inside and outside a clipping sprite;
  // one squeezed flat.
  struct Placed {
    double x, y, w, h;
    uint32_t color;
    // Whether render is expected to be called, not whether the quad is visible in the tree.
    bool drawn;
  };
  // The second spans 930..1010 and crosses the right edge at 960; the third spans -60..1, so a
  // single column is inside and it must still be drawn. The fifth ends at y -10 and the last at
  // -470, wholly outside.
  const std::vector<Placed> onRoot = {
      {10, 10, 50, 40, 0xFF0000, true},     {930, 600, 80, 90, 0x00FF00, true}, {-60, 300, 61, 20, 0x0000FF, true},
      {1000, 100, 40, 40, 0xFFFF00, false}, {100, -90, 40, 80, 0xFF00FF, false}, {-500, -500, 30, 30, 0x00FFFF, false},
  };
  std::vector<std::shared_ptr<CountedQuad>> quads;
  for (const auto& p : onRoot) {
    auto q = std::make_shared<CountedQuad>(p.w, p.h, p.color);
    q->setX(p.x);
    q->setY(p.y);
    root->addChild(q);
    quads.push_back(q);
  }
  auto clipped = std::make_shared<Sprite>();
  clipped->setX(200);
  clipped->setY(200);
  clipped->setClipRect(Rectangle{0, 0, 100, 100});
  root->addChild(clipped);
  auto inClip = std::make_shared<CountedQuad>(60, 60, 0x808080), outOfClip = std::make_shared<CountedQuad>(60, 60, 0xFFFFFF);
  // Spans 70..130 in a clip that ends at 100, so part of it shows. The other quad starts at 150,
  // outside the clip, although its place at 350 lies well on the stage: only the clip can leave it
  // out.
  inClip->setX(70);
  inClip->setY(70);
  outOfClip->setX(150);
  clipped->addChild(inClip);
  clipped->addChild(outOfClip);
  auto hiddenClip = std::make_shared<Sprite>();
  // Here the clip itself lies off the stage, so the child within it must be left out too.
  hiddenClip->setX(2000);
  hiddenClip->setClipRect(Rectangle{0, 0, 50, 50});
  auto inHiddenClip = std::make_shared<CountedQuad>(20, 20, 0xFFFFFF);
  hiddenClip->addChild(inHiddenClip);
  root->addChild(hiddenClip);
  auto flat = std::make_shared<CountedQuad>(30, 30, 0xFFFFFF);
  // Without height it covers no pixel, so it is not drawn although its place is on the stage.
  flat->setScaleY(0);
  root->addChild(flat);

  ASSERT_TRUE(drawn());
  // Exactly one draw each for the quads that show. This has to come before the large surface is
  // drawn, as that raises the same counters.
  for (size_t i = 0; i < onRoot.size(); ++i) EXPECT_EQ(quads[i]->draws, onRoot[i].drawn ? 1 : 0) << "quad " << i;
  EXPECT_EQ(inClip->draws, 1);
  EXPECT_EQ(outOfClip->draws, 0);
  EXPECT_EQ(inHiddenClip->draws, 0);
  EXPECT_EQ(flat->draws, 0);

  // The same tree drawn into a larger surface, where nothing lies outside: the stage's part of it shows
  // the same pixels.
  Surface large(960 + 2 * 600, 640 + 2 * 600);
  // The offset brings the quad at -500 to 100 and the one at 1000 to 1600, both within the
  // surface's width of 2160.
  large.drawChild(*root, 600, 600);
  // Every third pixel each way, 320 x 214 places; the first difference ends the test and names its
  // position.
  for (int y = 0; y < 640; y += 3)
    for (int x = 0; x < 960; x += 3) {
      uint32_t got = frame.px(x, y), want = large.px(x + 600, y + 600);
      // The stage's black shows where the large surface is empty.
      if ((want >> 24) == 0) want = 0xFF000000;
      ASSERT_EQ(got, want) << "at " << x << "," << y;
    }
}

// Damaged areas: a frame drawn into the kept surface after GPU-tree changes redraws only the old and new
// places of what changed, and shows the same pixels as the whole frame drawn afresh.
namespace {

// An object that draws beyond its bounds (as particles do) and says so.
class Spreading : public Quad {
 public:
  using Quad::Quad;
  // Answering everywhere() tells the engine that no rectangle holds the drawing, so a change to
  // this object needs the whole frame.
  Rectangle damageBoundsIn(const Matrix&) const override { return everywhere(); }
};

}  // namespace

// Adds a second surface holding the reference picture for frames drawn by area. A wrong area would
// leave old pixels on the kept surface, and the comparison with the reference would show them.
class DamagedAreaTest : public ChangeMarksTest {
 protected:
  // Draws a frame into the kept surface and the whole frame into another; both must be the same.
  void expectSameAsWhole(const std::string& what) {
    frame.draw(*engine);
    cairo_t* cr = cairo_create(whole.surface());
    // Used in place of render, which would make the other surface the last one drawn and force a
    // full frame next time. The tests read lastRedrawnArea after this call and still expect the
    // kept frame's answer.
    engine->drawWholeFrame(cr);
    cairo_destroy(cr);
    cairo_surface_flush(whole.surface());
    EXPECT_TRUE(frame.samePixels(whole)) << what;
  }
  Surface whole{960, 640};
};

TEST_F(DamagedAreaTest, AMovedQuadRedrawsItsOldAndNewPlacesOnly) {
  auto moved = std::make_shared<Quad>(20, 20, 0xFF0000);
  moved->setX(10);
  moved->setY(10);
  auto far = std::make_shared<CountedQuad>(30, 30, 0x00FF00);
  far->setX(500);
  far->setY(400);
  root->addChild(moved);
  root->addChild(far);
  ASSERT_TRUE(drawn());
  ASSERT_EQ(far->draws, 1);
  moved->setX(100);
  ASSERT_TRUE(drawn());
  // Old place 10..30 and new place 100..120 across, 10..30 down, a pixel of margin around.
  ASSERT_TRUE(engine->lastRedrawnArea().has_value());
  // One rectangle around both places: 10..120 across and 10..30 down, widened by a pixel on each
  // side to 9..121 and 9..31, hence 112 x 22. The gap between the places is redrawn as well.
  EXPECT_EQ(*engine->lastRedrawnArea(), (Rectangle{9, 9, 112, 22}));
  EXPECT_EQ(far->draws, 1) << "outside the damaged area: not drawn again";
  EXPECT_EQ(frame.px(15, 15), 0xFF000000u) << "the old place shows the stage's colour";
  EXPECT_EQ(frame.px(105, 15), 0xFFFF0000u);
  EXPECT_EQ(frame.px(510, 410), 0xFF00FF00u) << "kept from the frame before";
}

TEST_F(DamagedAreaTest, EachKindOfChangeDrawnByItsDamagedAreaEqualsTheWholeFrame) {
  // Stretched over the whole stage, so every damaged area has to draw a part of this scaled
  // picture again and match it exactly.
  auto back = std::make_shared<Image>(solid(64, 64, 0xFF336699));
  back->setWidth(960);
  back->setHeight(640);
  auto group = std::make_shared<Sprite>();
  group->setX(300);
  group->setY(200);
  // Partly transparent, so drawing it again over its old pixels without clearing them would give a
  // different colour.
  auto inner = std::make_shared<Image>(solid(16, 16, 0xC0CC8844));
  inner->setScaleX(3);
  auto second = std::make_shared<Quad>(40, 25, 0x11AA55);
  second->setX(30);
  second->setY(60);
  group->addChild(inner);
  group->addChild(second);
  auto text = std::make_shared<TextField>(200, 40, "damaged");
  text->setX(600);
  text->setY(500);
  auto spare = std::make_shared<Quad>(33, 33, 0xFFFFFF);
  spare->setX(700);
  spare->setY(100);
  auto clipping = std::make_shared<Sprite>();
  clipping->setX(100);
  clipping->setY(400);
  auto clipped = std::make_shared<Quad>(120, 120, 0xAA00AA);
  clipping->addChild(clipped);
  for (const auto& o : std::vector<std::shared_ptr<DisplayObject>>{back, group, text, clipping}) root->addChild(o);
  ASSERT_TRUE(drawn());
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  // The changes build on one another and each is drawn before the next. Fractional places and
  // turns make edges that cover pixels only in part, where an area cut too tightly would show.
  const std::vector<Change> changes = {
      {"a group moved by a fraction", [&] { group->setX(312.25); }},
      {"a group turned", [&] { group->setRotation(0.4); }},
      {"a child inside it turned", [&] { inner->setRotation(-0.7); }},
      {"a child's alpha", [&] { second->setAlpha(0.4); }},
      {"a child hidden", [&] { second->setVisible(false); }},
      {"shown again elsewhere",
       [&] {
         second->setX(-50);
         second->setVisible(true);
       }},
      {"a child added", [&] { root->addChild(spare); }},
      {"a child moved above another", [&] { root->setChildIndex(spare, 1); }},
      {"a child removed", [&] { spare->removeFromParent(); }},
      {"a text changed", [&] { text->setText("damaged areas, longer than the box they sit in"); }},
      {"a text moved", [&] { text->setY(512.5); }},
      {"a clip rectangle set", [&] { clipping->setClipRect(Rectangle{10, 10, 50, 50}); }},
      {"a clipped child moved", [&] { clipped->setX(-20); }},
      {"two far apart", [&] {
         inner->setX(5);
         text->setX(20);
       }}};
  for (const auto& c : changes) {
    c.change();
    expectSameAsWhole(c.what);
    // Needed beside the pixel comparison, which would also pass if each change simply redrew
    // everything.
    EXPECT_TRUE(engine->lastRedrawnArea().has_value()) << c.what << ": drawn by its damaged area";
  }
}

TEST_F(DamagedAreaTest, WhatCannotBeToldDrawsTheWholeFrameAndAHiddenChangeNone) {
  auto quad = std::make_shared<Quad>(20, 20, 0xFF0000);
  auto blurred = std::make_shared<Sprite>();
  auto underBlur = std::make_shared<Quad>(10, 10, 0x00FF00);
  blurred->addChild(underBlur);
  // The blur carries the child's colour beyond the child's own bounds, so those bounds cannot tell
  // what a change to it touches.
  blurred->setFilter(std::make_shared<BlurFilter>(3, 3));
  auto spreading = std::make_shared<Spreading>(5, 5, 0x0000FF);
  auto hidden = std::make_shared<Quad>(30, 30, 0xFFFFFF);
  hidden->setVisible(false);
  auto flShape = std::make_shared<fl::Shape>();
  stage->addChild(flShape);
  for (const auto& o : std::vector<std::shared_ptr<DisplayObject>>{quad, blurred, spreading, hidden}) root->addChild(o);
  ASSERT_TRUE(drawn());
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Change> whole = {{"under a filter", [&] { underBlur->setX(50); }},
                                     {"an object drawn beyond its bounds", [&] { spreading->setX(80); }},
                                     {"the display list", [&] { flShape->setX(3); }},
                                     {"the stage's colour", [&] { engine->stage()->setColor(0x102030); }},
                                     {"most of the frame", [&] {
                                       // Scales the 20 x 20 quad to 900 x 500, which is 450000 of
                                       // the stage's 614400 pixels, about 73 percent.
                                       quad->setScaleX(45);
                                       quad->setScaleY(25);
                                     }}};
  for (const auto& c : whole) {
    c.change();
    expectSameAsWhole(c.what);
    EXPECT_FALSE(engine->lastFrameReused()) << c.what;
    // No value means that the whole frame was drawn; an area that is present but empty, as below,
    // means that nothing needed drawing.
    EXPECT_FALSE(engine->lastRedrawnArea().has_value()) << c.what << ": the whole frame";
  }
  // Nothing shows at the old place or the new one, so the change adds no area, though the write
  // itself is still taken into account.
  hidden->setX(400);
  expectSameAsWhole("a hidden object's change");
  ASSERT_TRUE(engine->lastRedrawnArea().has_value());
  EXPECT_TRUE(engine->lastRedrawnArea()->isEmpty()) << "a hidden object's change shows nowhere";
}
