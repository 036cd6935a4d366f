/*
 * Draws small display trees into cairo image surfaces and compares single pixels with values
 * worked out by hand. Canvas carries the drawing tests: it sends a tree through
 * DisplayObjectContainer::drawChild and reads back premultiplied ARGB words. The other tests look
 * at state instead, such as parent links, event counts, laid-out widths and typed text. Controls
 * lay themselves out lazily, so those tests put them on a Stage and call validateTree before
 * reading sizes or rendered text.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ctl/Check.h"
#include "ctl/ProgressBar.h"
#include "ctl/SmartDisplayObjectStateValueSelector.h"
#include "ctl/TextInput.h"
#include "ctl/TiledImage.h"
#include "fl/Bitmap.h"
#include "fl/Filters.h"
#include "gpu/BitmapFont.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "rt/Error.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

// A texture of one colour, so any pixel well inside it can stand for the whole.
std::shared_ptr<Texture> solid(int w, int h, uint32_t argb) {
  return Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, argb));
}

// Draws a container's children into a fresh surface and answers the surface's pixels.
class Canvas {
 public:
  // Cairo clears a new image surface, so an untouched pixel reads as 0.
  Canvas(int w, int h) : s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~Canvas() { cairo_surface_destroy(s_); }
  void draw(const DisplayObject& o) {
    // Each call gets a new context but the same surface, so a second draw would land on top of the
    // first. Tests that compare two states use a new Canvas for each.
    cairo_t* cr = cairo_create(s_);
    DisplayObjectContainer::drawChild(cr, o, Matrix(), 1);
    // A cairo error sticks to its context and turns later drawing calls into no-ops, so one bad
    // child would silently lose its later siblings.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << "drawing left the context refusing the rest";
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush must come before the pixels are read directly.
    cairo_surface_flush(s_);
  }
  // The stride is in bytes and may exceed 4 * width, so the row is found on the byte pointer
  // before the cast to words.
  uint32_t px(int x, int y) const {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s_) +
                                       y * cairo_image_surface_get_stride(s_))[x];
  }

 private:
  cairo_surface_t* s_;
};

class QuickChildrenTest : public ManualLoopTest {};

TEST_F(QuickChildrenTest, QuickOperationsMoveChildrenWithoutEvents) {
  auto stage = std::make_shared<Stage>();
  // Only a goes on the stage; b stays off it, which makes the child's stage pointer show where it
  // was moved.
  auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
  stage->addChild(a);
  auto child = std::make_shared<Sprite>();
  int events = 0;
  for (const char* type : {Event::ADDED, Event::ADDED_TO_STAGE, Event::REMOVED, Event::REMOVED_FROM_STAGE})
    child->addEventListener(type, [&](Event&) { ++events; });
  a->addQuickChild(child);
  EXPECT_EQ(child->stage(), stage.get());
  b->addQuickChild(child);  // taken out of a first
  EXPECT_EQ(a->numChildren(), 0);
  // The parent is now b, which has no stage, so the pointer must be cleared although no removal
  // event is sent.
  EXPECT_EQ(child->stage(), nullptr);
  b->removeQuickChild(child.get());
  b->removeQuickChild(child.get());  // not there: nothing
  EXPECT_EQ(child->parent(), nullptr);
  auto other = std::make_shared<Sprite>();
  a->addQuickChild(other);
  // Index 0 puts the child ahead of other, and the call hands back the child it was given.
  EXPECT_EQ(a->addQuickChildAt(child, 0), child);
  EXPECT_EQ(a->getChildIndex(child.get()), 0);
  a->clearChild();
  EXPECT_EQ(a->numChildren(), 0);
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(other->parent(), nullptr);
  EXPECT_EQ(events, 0);
  try {
    // The container was just emptied, so index 0 is the only one that fits.
    a->addQuickChildAt(child, 2);
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "Invalid child index");
  }
  // A container inside itself would make walks up or down the tree endless; the same holds for an
  // ancestor put into its own descendant, tried below.
  EXPECT_THROW(a->addQuickChildAt(a, 0), rt::Error);
  a->addQuickChild(child);
  EXPECT_THROW(child->addQuickChildAt(a, 0), rt::Error);
}

TEST_F(QuickChildrenTest, HitTestsIgnoreAlpha) {
  Sprite s;
  auto q = std::make_shared<Quad>(10, 10);
  // Fully transparent and so never seen, yet the quad is still the one found at the point.
  q->setAlpha(0);
  s.addChild(q);
  EXPECT_EQ(s.hitTest({5, 5}, true), q.get());
}

// Green is laid on red, both opaque. "add" sums the channels to yellow, "erase" removes what the
// opaque top covers, and "below" leaves the red in front. "darken" is expected to give the same
// green as "normal"; a minimum of each channel would give black.
TEST_F(QuickChildrenTest, BlendModesDrawAsCairoOperators) {
  struct Case {
    const char* mode;
    uint32_t expected;  // at the overlap
  } cases[] = {
      {"normal", 0xFF00FF00}, {"add", 0xFFFFFF00},  {"erase", 0x00000000},
      {"below", 0xFFFF0000},  {"auto", 0xFF00FF00}, {"darken", 0xFF00FF00},
  };
  for (const auto& c : cases) {
    Sprite tree;
    tree.addChild(std::make_shared<Quad>(10, 10, 0xFF0000));
    auto top = std::make_shared<Quad>(10, 10, 0x00FF00);
    top->setBlendMode(c.mode);
    tree.addChild(top);
    Canvas canvas(10, 10);
    canvas.draw(tree);
    EXPECT_EQ(canvas.px(5, 5), c.expected) << c.mode;
  }
}

// The inner quad sets no mode of its own and takes "add" from its group: red FF0000 plus blue
// 0000FF is FF00FF. Drawn as "normal" it would leave plain blue.
TEST_F(QuickChildrenTest, AnAutoChildDrawsInItsParentsMode) {
  Sprite tree;
  tree.addChild(std::make_shared<Quad>(10, 10, 0xFF0000));
  auto group = std::make_shared<Sprite>();
  group->setBlendMode("add");
  group->addChild(std::make_shared<Quad>(10, 10, 0x0000FF));
  tree.addChild(group);
  Canvas canvas(10, 10);
  canvas.draw(tree);
  EXPECT_EQ(canvas.px(5, 5), 0xFFFF00FFu);
}

TEST_F(QuickChildrenTest, TheBlurFilterDrawsAUniformGlowBelowWithItsOffset) {
  Sprite tree;
  auto q = std::make_shared<Quad>(10, 10, 0x00FF00);
  // The quad covers 20 to 30 and its blur, moved by 6, about 26 to 36 with a soft edge. That
  // places the samples: 25 on the quad, 33 on the blur alone, 18 left of both.
  q->setX(20), q->setY(20);
  auto f = std::make_shared<BlurFilter>(2, 2);
  f->mode = BlurFilter::MODE_BELOW;
  f->setUniformColor(true, 0xFF0000, 1);
  f->offsetX = 6;
  q->setFilter(f);
  tree.addChild(q);
  Canvas canvas(50, 50);
  canvas.draw(tree);
  EXPECT_EQ(canvas.px(25, 25), 0xFF00FF00u);           // the object above
  EXPECT_EQ(canvas.px(33, 25) & 0xFFFFFF, 0xFF0000u);  // the shifted red blur beside it
  EXPECT_EQ(canvas.px(18, 25) >> 24, 0u);              // nothing on the side the offset leaves
  // The mode is changed on the filter already attached, and the next draw must follow it.
  f->mode = BlurFilter::MODE_REPLACE;
  Canvas replaced(50, 50);
  replaced.draw(tree);
  EXPECT_EQ(replaced.px(31, 25), 0xFFFF0000u);  // only the blur
  // Inside the quad but left of the moved blur: empty now that the quad itself is not drawn.
  EXPECT_EQ(replaced.px(21, 25) >> 24, 0u);
}

TEST_F(QuickChildrenTest, ImageAndTextTints) {
  Sprite tree;
  auto image = std::make_shared<Image>(solid(4, 4, 0xFFFFFFFF));
  // The colour multiplies the texels, so white becomes exactly the tint.
  image->setColor(0xFF0000);
  tree.addChild(image);
  Canvas canvas(4, 4);
  canvas.draw(tree);
  EXPECT_EQ(canvas.px(2, 2), 0xFFFF0000u);
  TextField t(100, 20, "Hi");
  t.setColor(0xFFFFFF);
  t.setTint(0x00FF00);
  // Colour and tint are kept apart: setting the tint must not alter the colour read back.
  EXPECT_EQ(t.color(), 0xFFFFFFu);
  EXPECT_EQ(t.tint(), 0x00FF00u);
  t.setItalic(true);
  EXPECT_TRUE(t.italic());
  EXPECT_EQ(t.getProperty("italic"), rt::Value(true));
}

TEST_F(QuickChildrenTest, ABitmapFontDrawsEachCharacterScaledAndTintedAndSkipsWhatItLacks) {
  // "0" a white 10 x 20 texture advancing 10, "1" a grey one; the font's size 20, drawn at 40: twice.
  auto font = std::make_shared<BitmapFont>();
  font->setSize(20);
  font->setLineHeight(20);
  font->addChar('0', std::make_shared<BitmapChar>('0', solid(10, 20, 0xFFFFFFFF), 0, 0, 10));
  font->addChar('1', std::make_shared<BitmapChar>('1', solid(10, 20, 0xFF808080), 0, 0, 10));
  // The registry is static and outlives the test, so the name is taken out again at the end.
  TextField::registerBitmapFont(font, "digits");
  Sprite tree;
  auto t = std::make_shared<TextField>(60, 40, "0x1", "digits", 40, 0xFF0000);
  // From the left edge, the "0" covers x 0 to 20 and the "1" 20 to 40, which fixes the sample
  // points.
  t->setHAlign("left");
  tree.addChild(t);
  Canvas canvas(60, 40);
  canvas.draw(tree);
  EXPECT_EQ(canvas.px(5, 20), 0xFFFF0000u) << "the white 0, red";
  EXPECT_EQ(canvas.px(25, 20), 0xFF800000u) << "the grey 1 right after it: x has no character";
  EXPECT_EQ(canvas.px(45, 20), 0u) << "nothing past the two characters";
  // Its laid-out size is the font's: two advances of 10 and one line of 20, at twice the font's size.
  EXPECT_DOUBLE_EQ(t->textWidth(), 40);
  EXPECT_DOUBLE_EQ(t->textHeight(), 40);
  t->setText("10\n0");
  // The wider line counts, "10" with two advances of 10 at twice the size, while the height
  // doubles with the second line.
  EXPECT_DOUBLE_EQ(t->textWidth(), 40);
  EXPECT_DOUBLE_EQ(t->textHeight(), 80);
  TextField::unregisterBitmapFont("digits");
  EXPECT_EQ(TextField::getBitmapFont("digits"), nullptr);
}

TEST_F(QuickChildrenTest, TextRasterisationFiltersApply) {
  Sprite tree;
  auto t = std::make_shared<TextField>(60, 30, "WWW", "Verdana", 20, 0xFFFFFF, true);
  t->setNativeFilters({std::make_shared<fl::GlowFilter>(0xFF0000, 1, 8, 8, 4)});
  tree.addChild(t);
  Canvas canvas(60, 30);
  canvas.draw(tree);
  int red = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      uint32_t p = canvas.px(x, y);
      // White letters are high in green as well as red, so only the glow passes. The threshold of
      // 10 below leaves room for fonts that rasterise differently.
      if (((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40) ++red;
    }
  EXPECT_GT(red, 10);
}

TEST_F(QuickChildrenTest, TextFiltersAreReadAsCopiesAndTakeEffectOnlyWhenAssigned) {
  Sprite tree;
  auto t = std::make_shared<TextField>(60, 30, "WWW", "Verdana", 20, 0xFFFFFF, true);
  auto given = std::make_shared<fl::GlowFilter>(0xFF0000, 1, 8, 8, 4);
  t->setNativeFilters({given});
  tree.addChild(t);
  // Pixels glowing mostly in red, mostly in green.
  auto glowing = [&] {
    // A new canvas for each count, or the glow of the earlier draw would still be there.
    Canvas canvas(60, 30);
    canvas.draw(tree);
    std::pair<int, int> count{0, 0};
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        uint32_t p = canvas.px(x, y);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
        count.first += r > 0x80 && g < 0x40;
        count.second += g > 0x80 && r < 0x40;
      }
    return count;
  };
  given->color = 0x00FF00;  // the field kept its own copy
  auto read = t->nativeFilters();
  // Changing what the getter returned must not reach the field either, so the next draw is still
  // red.
  std::dynamic_pointer_cast<fl::GlowFilter>(read.at(0))->color = 0x00FF00;
  auto before = glowing();
  EXPECT_GT(before.first, 10);
  EXPECT_EQ(before.second, 0);
  // Assigning is what makes the green count; the red must then be gone completely.
  t->setNativeFilters(read);
  auto after = glowing();
  EXPECT_EQ(after.first, 0);
  EXPECT_GT(after.second, 10);
}

TEST_F(QuickChildrenTest, TiledImagesRepeatTheirTexture) {
  // Blue all over, then the left two of four columns red, so a pixel's column within its tile
  // decides its colour.
  auto half = std::make_shared<fl::BitmapData>(4, 4, true, 0xFF0000FF);
  half->fillRect({0, 0, 2, 4}, 0xFFFF0000);
  ctl::TiledImage tiles(Texture::fromBitmapData(half));
  // Without smoothing no blend of red and blue appears where the halves or tiles meet.
  tiles.setSmoothing("none");
  tiles.setSize(12, 4);
  Sprite tree;
  // The empty deleter lets an object on the stack sit in the tree without being freed by it; the
  // children are removed before the scope ends.
  auto shared = std::shared_ptr<ctl::TiledImage>(&tiles, [](ctl::TiledImage*) {});
  tree.addChild(shared);
  Canvas canvas(12, 4);
  canvas.draw(tree);
  EXPECT_EQ(canvas.px(9, 1), 0xFFFF0000u);  // third tile, left half
  // The third tile starts at x 8, so 11 is its column 3, in the blue half.
  EXPECT_EQ(canvas.px(11, 1), 0xFF0000FFu);
  tree.removeChildren();
}

TEST_F(QuickChildrenTest, ProgressBarFillsItsPartAndChecksFlipOnTrigger) {
  ctl::ProgressBar bar;
  auto bg = std::make_shared<Quad>(100, 10), fill = std::make_shared<Quad>(100, 10);
  bar.setBackgroundSkin(bg);
  bar.setFillSkin(fill);
  bar.setMaximum(10);
  bar.setValue(25);
  // A value past the maximum is held at the maximum.
  EXPECT_EQ(bar.value(), 10);
  bar.setValue(2.5);
  auto stage = std::make_shared<Stage>();
  auto shared = std::shared_ptr<ctl::ProgressBar>(&bar, [](ctl::ProgressBar*) {});
  stage->addChild(shared);
  stage->validateTree();
  // 2.5 of 10 is a quarter of the 100 px skin; the width is set only once the tree is validated.
  EXPECT_DOUBLE_EQ(fill->width(), 25);
  stage->removeChildren();

  auto check = std::make_shared<ctl::Check>();
  int changes = 0;
  check->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
  check->setIsSelected(true);
  // Setting the state it already has is no change and must send nothing.
  check->setIsSelected(true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(ctl::isToolkitControl(check.get()));
  EXPECT_FALSE(ctl::isToolkitControl(fill.get()));
}

TEST_F(QuickChildrenTest, SelectorTurnsTexturesIntoImagesPerStateAndSelection) {
  ctl::SmartDisplayObjectStateValueSelector sel;
  auto off = solid(2, 2, 0xFF000000), on = solid(2, 2, 0xFFFFFFFF), down = solid(2, 2, 0xFF808080);
  sel.setDefaultValue(off);
  sel.setDefaultSelectedValue(on);
  // The last argument ties this texture to the unselected state, which is why it no longer applies
  // once the check is selected.
  sel.setValueForState(down, ctl::Button::STATE_DOWN, false);
  ctl::Check check;
  auto icon = std::dynamic_pointer_cast<Image>(sel.updateValue(check, "up", nullptr));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->texture(), off);
  EXPECT_EQ(std::dynamic_pointer_cast<Image>(sel.updateValue(check, "down", nullptr))->texture(), down);
  check.setIsSelected(true);
  // No texture is set for selected and down together, so the selected default is used.
  EXPECT_EQ(std::dynamic_pointer_cast<Image>(sel.updateValue(check, "down", nullptr))->texture(), on);
  // Both states fall back to the selected default, and the same Image object must come back, not
  // two images of one texture.
  EXPECT_EQ(sel.updateValue(check, "up", nullptr),
            sel.updateValue(check, "hover", nullptr));  // one image a texture
}

TEST_F(QuickChildrenTest, TextInputTypingRules) {
  auto input = std::make_shared<ctl::TextInput>();
  input->setMaxChars(4);
  // Split in two literals because a hex escape takes in every hex digit after it: "\x01cd" would
  // be a single character. The control character is dropped, and é finds the four places taken.
  input->typeText(
      "ab\x01"
      "cdé");
  EXPECT_EQ(input->text(), "abcd");
  // Each backspace removes one character, "abcd" to "ab", before é is added.
  input->typeText("\b\bé");
  EXPECT_EQ(input->text(), "abé");
  // maxChars counts UTF-16 code units: a character beyond the BMP (2 units) does not fit in 1.
  input->typeText("\xF0\x9F\x98\x80");
  EXPECT_EQ(input->text(), "abé");
  input->setIsEditable(false);
  input->typeText("z");
  EXPECT_EQ(input->text(), "abé");
  input->setDisplayAsPassword(true);
  auto stage = std::make_shared<Stage>();
  stage->addChild(input);
  stage->validateTree();
  // One star for each character, not for each byte: é is two bytes in UTF-8.
  EXPECT_EQ(input->textRenderer()->text(), "***");
}

// An object whose drawing cairo refuses.
class Refused : public DisplayObject {
 public:
  Rectangle localBounds() const override { return {0, 0, 10, 10}; }
  void render(cairo_t* cr, const Matrix&, double) const override {
    // A matrix without an inverse puts the context into cairo's invalid matrix state.
    cairo_matrix_t flat{0, 0, 0, 0, 0, 0};
    cairo_set_matrix(cr, &flat);
  }
};

// Every case sits between a green and a blue quad. The middle must stay empty, and the blue one,
// drawn after it, shows that the failure did not spread to its siblings.
TEST_F(QuickChildrenTest, AChildThatCannotBeDrawnDrawsNothingAndTheRestStillDraws) {
  constexpr double quarter = std::numbers::pi / 4;
  auto red = [] { return std::make_shared<Image>(solid(10, 10, 0xFFFF0000)); };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<DisplayObject>()> make;
  } cases[] = {
      {"scaleX 0",
       [&] {
         auto o = red();
         o->setScaleX(0);
         return o;
       }},
      {"scaleY 0",
       [&] {
         auto o = red();
         o->setScaleY(0);
         return o;
       }},
      {"skews a right angle apart",
       [&] {
         auto o = red();
         // Skews of 45 degrees in opposite directions bring both axes onto one line: the area
         // factor is cos 90 degrees, 0, although neither scale is 0.
         o->setSkewX(quarter), o->setSkewY(-quarter);
         return o;
       }},
      {"a nearly flat scale",
       [&] {
         auto o = red();
         // Not equal to zero, so a plain test for 0 would let it through; the picture would be
         // 1e-13 px wide.
         o->setScaleX(1e-14);
         return o;
       }},
      {"flat with a filter",
       [&] {
         auto o = red();
         o->setScaleY(0);
         o->setFilter(std::make_shared<BlurFilter>(2, 2));
         return o;
       }},
      {"a flat sprite's child",
       [&] {
         auto box = std::make_shared<Sprite>();
         box->addChild(red());
         // The child's own scale is 1; it is flat only through its parent's.
         box->setScaleX(0);
         return box;
       }},
      {"refused by cairo", [] { return std::make_shared<Refused>(); }},
      {"refused inside a sprite",
       [] {
         auto box = std::make_shared<Sprite>();
         box->addChild(std::make_shared<Refused>());
         return box;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite tree;
    tree.addChild(std::make_shared<Quad>(10, 10, 0x00FF00));
    tree.addChild(c.make())->setX(10);
    tree.addChild(std::make_shared<Quad>(10, 10, 0x0000FF))->setX(20);
    Canvas canvas(30, 10);
    canvas.draw(tree);
    EXPECT_EQ(canvas.px(5, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.px(15, 5), 0u);
    EXPECT_EQ(canvas.px(25, 5), 0xFF0000FFu);
  }
}

TEST_F(QuickChildrenTest, AFilteredObjectInBlendNoneReplacesOnlyTheFilterOutput) {
  // A red backdrop across the canvas; the filtered object in the middle draws in "none".
  auto glow = [] {
    auto f = std::make_shared<BlurFilter>(1, 1);
    // The glow is moved 3 px right of the 6 px object, so it covers about 23 to 29 where the
    // object covers 20 to 26.
    f->mode = BlurFilter::MODE_BELOW;
    f->setUniformColor(true, 0xFFFF00, 1);
    f->offsetX = 3;
    return f;
  };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<DisplayObject>()> make;
    // 0 skips the two inner checks: which pixels of a letter are filled depends on the font.
    uint32_t inside;  // at (22, 22): the object's own pixels
  } cases[] = {
      {"an image",
       [&] {
         auto q = std::make_shared<Quad>(6, 6, 0x00FF00);
         q->setFilter(glow());
         return q;
       },
       0xFF00FF00u},
      {"a filtered text",
       [] {
         auto t = std::make_shared<TextField>(6, 6, "");
         t->setText("W");
         t->setNativeFilters({std::make_shared<fl::GlowFilter>(0x0000FF, 1, 2, 2, 4)});
         return t;
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite tree;
    tree.addChild(std::make_shared<Quad>(60, 60, 0xFF0000));
    auto o = tree.addChild(c.make());
    o->setX(20), o->setY(20);
    // "none" overwrites what is beneath, transparency included, so it must be confined to the
    // filter's output or the backdrop would vanish across the canvas.
    o->setBlendMode("none");
    Canvas canvas(60, 60);
    canvas.draw(tree);
    EXPECT_EQ(canvas.px(2, 2), 0xFFFF0000u);  // far from the output: the backdrop stays
    EXPECT_EQ(canvas.px(57, 57), 0xFFFF0000u);
    if (c.inside) {
      // Object and glow are combined first and the result replaces the backdrop once; two separate
      // passes in "none" could let one wipe out the other.
      EXPECT_EQ(canvas.px(22, 22), c.inside);              // the object, its glow laid below it
      EXPECT_EQ(canvas.px(26, 22) & 0xFFFFFF, 0xFFFF00u);  // the glow beside it, in the same output
    }
  }
}

}  // namespace
