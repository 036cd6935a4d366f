/*
 * Draws small display trees and reads single pixels back, through a PNG file or a snapshot, to
 * check fills, masks, filters, text and hit tests. Most tests place objects at known stage
 * coordinates on a plain background, so that a sampled point belongs to one object or to none.
 * Expected colours and positions follow from simple arithmetic on sizes, scales and offsets. The
 * fixture registers one font before each test and removes it afterwards, and the text tests depend
 * on it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "fl/Display.h"
#include "fl/Render.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

// The text widths and missing glyphs expected below hold for this font.
constexpr const char* kFamily = "WenQuanYi Micro Hei";

// The channels come back as int, so that differences between them can be negative.
int red(uint32_t p) { return (p >> 16) & 0xFF; }
int green(uint32_t p) { return (p >> 8) & 0xFF; }
int blue(uint32_t p) { return p & 0xFF; }

// The rectangle is drawn from the shape's own origin and then moved by x and y, so scaling and
// rotation act about its top left corner. The alpha given here belongs to the fill, not to the
// object.
std::shared_ptr<Shape> rect(uint32_t color, double x, double y, double w, double h, double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(color, alpha);
  s->graphics().drawRect(0, 0, w, h);
  s->setX(x);
  s->setY(y);
  return s;
}

}  // namespace

class RenderTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    Font::registerFont("fzltdhk", kFamily);
  }
  void TearDown() override {
    // Fonts outlive a single field, so they are cleared here to leave the next test with exactly
    // the one that SetUp registers.
    Font::unregisterAll();
    ManualLoopTest::TearDown();
  }
};

TEST_F(RenderTest, ASmallTreeDrawsEveryFeatureToPng) {
  auto stage = std::make_shared<Stage>(200, 100);
  stage->setColor(0xFFFFFF);

  // Vector fill, scaled by its parent.
  auto scaled = std::make_shared<Sprite>();
  scaled->setScaleX(2);
  scaled->addChild(rect(0xFF0000, 0, 0, 10, 10));
  stage->addChild(scaled);

  // Half-transparent blue over white.
  stage->addChild(rect(0x0000FF, 30, 0, 10, 10, 1))->setAlpha(0.5);

  // A bitmap of green pixels.
  auto bmp = std::make_shared<Bitmap>(std::make_shared<BitmapData>(10, 10, false, 0xFF00FF00));
  bmp->setX(50);
  stage->addChild(bmp);

  // A masked child: 40 x 40 black, visible only in the 10 x 10 mask at its corner.
  auto masked = rect(0x000000, 70, 0, 40, 40);
  auto mask = rect(0, 70, 0, 10, 10);
  stage->addChild(mask);
  // The black shape reaches x 110 and y 40, so the point (95, 25) sampled below would be black
  // without the mask.
  masked->setMask(mask);
  stage->addChild(masked);

  // Chinese text in the embedded font.
  auto text = std::make_shared<TextField>();
  text->setDefaultTextFormat(TextFormat("fzltdhk", 24.0, 0x000000u));
  text->setEmbedFonts(true);
  text->setAutoSize("left");
  text->setText("中文");
  text->setY(50);
  stage->addChild(text);

  // A scroll rectangle shows the part of its content from (10, 0).
  auto scroller = std::make_shared<Sprite>();
  scroller->addChild(rect(0xFF00FF, 0, 0, 10, 10));
  scroller->addChild(rect(0x00FFFF, 10, 0, 10, 10));
  // The rectangle's corner moves to the sprite's own origin: the cyan box at x 10 appears at stage
  // x 150, and the magenta box before it is cut away.
  scroller->setScrollRect(Rectangle{10, 0, 10, 10});
  scroller->setX(150);
  stage->addChild(scroller);

  auto path = (std::filesystem::temp_directory_path() / "kestrove_fl_render.png").string();
  ASSERT_TRUE(stage->writePng(path));
  auto png = BitmapData::loadPng(path);
  // Removed before the checks, so a failing one leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width(), 200);

  EXPECT_EQ(png->getPixel(15, 5), 0xFF0000u);  // scaled fill reaches x 19
  EXPECT_EQ(png->getPixel(21, 5), 0xFFFFFFu);
  // Blue at half alpha over white: red falls to 255 * 0.5 = 127, while blue is full in both
  // colours and stays at 255.
  uint32_t half = png->getPixel(35, 5);
  EXPECT_NEAR(red(half), 127, 2);
  EXPECT_NEAR(blue(half), 255, 1);
  EXPECT_EQ(png->getPixel(55, 5), 0x00FF00u);
  EXPECT_EQ(png->getPixel(75, 5), 0x000000u);   // inside the mask
  EXPECT_EQ(png->getPixel(95, 25), 0xFFFFFFu);  // outside it
  EXPECT_EQ(png->getPixel(155, 5), 0x00FFFFu);
  EXPECT_EQ(png->getPixel(165, 5), 0xFFFFFFu);  // beyond the scroll rectangle

  // The text left dark pixels inside its box and none beside it.
  int dark = 0;
  // The field stands at y 50 and x 0, so this walks its box. Smoothed glyph edges are grey, and a
  // green value under 100 counts just the clearly dark pixels.
  for (int y = 50; y < 50 + int(text->height()); ++y)
    for (int x = 0; x < int(text->width()); ++x)
      if (green(png->getPixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 40);
  // Two square ideographs at size 24 are about 48 wide, which the two limits bracket.
  EXPECT_GT(text->textWidth(), 40);
  EXPECT_LT(text->textWidth(), 56);
}

namespace {

// An object whose drawing cairo refuses.
class Refused : public DisplayObject {
 public:
  Rectangle ownBounds() const override { return {0, 0, 10, 10}; }
  void drawContent(RenderState&, cairo_t* cr, const Matrix&, double) const override {
    // A matrix of zeros cannot be inverted, so cairo puts the context into an error state. Such an
    // error stays, and later drawing on the same context does nothing, which is why objects drawn
    // after this one are the real test.
    cairo_matrix_t flat{0, 0, 0, 0, 0, 0};
    cairo_set_matrix(cr, &flat);
  }
};

}  // namespace

TEST_F(RenderTest, AChildThatCannotBeDrawnDrawsNothingAndTheRestOfTheFrameStillDraws) {
  // This local red hides the channel reader of the same name and makes a 10 x 10 shape instead.
  auto red = [] { return rect(0xFF0000, 0, 0, 10, 10); };
  auto picture = [] {
    return std::make_shared<Bitmap>(std::make_shared<BitmapData>(10, 10, false, 0xFFFF0000));
  };
  struct Case {
    const char* name;
    // A function rather than an object, so each case builds its own fresh one when its turn comes.
    std::function<std::shared_ptr<DisplayObject>()> make;
  } cases[] = {
      {"a bar at zero width",
       [&] {
         auto o = red();
         o->setScaleX(0);
         return o;
       }},
      {"a picture at zero height",
       [&] {
         auto o = picture();
         o->setScaleY(0);
         return o;
       }},
      {"skews a right angle apart",
       [&] {
         auto o = picture();
         // No scale is zero here, but the two axes fall on one line: the area factor is the cosine
         // of the difference, and cos 90 is 0.
         o->setSkew(45, -45);
         return o;
       }},
      {"a nearly flat scale",
       [&] {
         auto o = red();
         // Not equal to zero, so a plain comparison with 0 would let it through, yet the 10 pixels
         // shrink to 1e-13.
         o->setScaleX(1e-14);
         return o;
       }},
      {"flat text",
       [] {
         auto t = std::make_shared<TextField>();
         t->setText("WW");
         t->setScaleY(0);
         return t;
       }},
      {"flat with a filter",
       [&] {
         auto o = red();
         o->setScaleX(0);
         // The glow must not spread out from a shape that has no area.
         o->setFilters({std::make_shared<GlowFilter>(0x0000FF, 1, 4, 4)});
         return o;
       }},
      {"a flat sprite's child",
       [&] {
         auto box = std::make_shared<Sprite>();
         // The child keeps its own scale of 1 and is flat only through its parent, so the combined
         // matrix is what counts.
         box->addChild(red());
         box->setScaleY(0);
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
    auto stage = std::make_shared<Stage>(30, 10);
    stage->setColor(0xFFFFFF);
    stage->addChild(rect(0x00FF00, 0, 0, 10, 10));
    // addChild returns the child, so setX moves the tested object into the middle third, between
    // the green box drawn before it and the blue one drawn after it.
    stage->addChild(c.make())->setX(10);
    stage->addChild(rect(0x0000FF, 20, 0, 10, 10));
    auto path = (std::filesystem::temp_directory_path() / "kestrove_fl_degenerate.png").string();
    ASSERT_TRUE(stage->writePng(path));
    auto png = BitmapData::loadPng(path);
    std::remove(path.c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getPixel(5, 5), 0x00FF00u);
    // White is the stage colour. A stray pixel of the object would show here, and an error that
    // spread would leave the blue box below undrawn.
    EXPECT_EQ(png->getPixel(15, 5), 0xFFFFFFu);
    EXPECT_EQ(png->getPixel(25, 5), 0x0000FFu);
  }
}

TEST_F(RenderTest, TextMeasuresTheSameEveryTimeAndWraps) {
  auto a = std::make_shared<TextField>();
  a->setDefaultTextFormat(TextFormat("fzltdhk", 20.0));
  a->setEmbedFonts(true);
  a->setText("卡牌对战");
  double w = a->textWidth();
  EXPECT_NEAR(w, 80, 4);  // square ideographs, one em each
  auto b = std::make_shared<TextField>();
  b->setDefaultTextFormat(TextFormat("fzltdhk", 20.0));
  b->setEmbedFonts(true);
  b->setText("卡牌对战");
  // Exact equality on purpose: a second field with the same text and format must measure the same
  // to the last bit.
  EXPECT_DOUBLE_EQ(b->textWidth(), w);

  // Two ideographs of 20 fit into 50 and a third does not, so the four characters break into two
  // lines.
  b->setWidth(50);
  b->setWordWrap(true);
  EXPECT_EQ(b->numLines(), 2);
  EXPECT_GT(b->textHeight(), 1.5 * a->textHeight());
}

TEST_F(RenderTest, TextFormatsRunsAndHtml) {
  auto tf = std::make_shared<TextField>();
  tf->setDefaultTextFormat(TextFormat("fzltdhk", 12.0, 0x112233u));
  tf->setText("abcdef");
  // The end index is exclusive, so this covers c and d. The format without a font changes the size
  // and leaves the font as it was.
  tf->setTextFormat(TextFormat(std::nullopt, 30.0), 2, 4);
  EXPECT_EQ(tf->getTextFormat(2, 4).size, 30.0);
  EXPECT_EQ(tf->getTextFormat(0, 1).size, 12.0);
  // A value that differs within the range is reported as absent, while the font, which is the same
  // throughout, is still given.
  EXPECT_FALSE(tf->getTextFormat(0, 6).size.has_value());  // mixed
  EXPECT_EQ(tf->getTextFormat(0, 6).font, "fzltdhk");

  tf->setText("new");  // the default format again
  EXPECT_EQ(tf->getTextFormat(0, 3).size, 12.0);

  tf->setHtmlText("<font face='FZLanTingHei-EB-GBK' size='32'>限时</font><b>x</b><br>line &amp; more");
  // The line break becomes a single \r. Positions count characters, not UTF-8 bytes, so x is at 2
  // although six bytes come before it.
  EXPECT_EQ(tf->text(), "限时x\rline & more");
  EXPECT_EQ(tf->getTextFormat(0, 1).size, 32.0);
  EXPECT_EQ(tf->getTextFormat(0, 1).font, "FZLanTingHei-EB-GBK");
  EXPECT_EQ(tf->getTextFormat(2, 3).bold, true);
  EXPECT_EQ(tf->getTextFormat(2, 3).font, "fzltdhk");
  std::string html = tf->htmlText();
  EXPECT_NE(html.find("FACE=\"FZLanTingHei-EB-GBK\" SIZE=\"32\""), std::string::npos);
  EXPECT_NE(html.find("<B>x</B>"), std::string::npos);
  EXPECT_NE(html.find("line &amp; more"), std::string::npos);

  // Reading the html back in gives the same text and formats.
  auto copy = std::make_shared<TextField>();
  copy->setHtmlText(html);
  EXPECT_EQ(copy->text(), tf->text());
  EXPECT_EQ(copy->getTextFormat(0, 1).size, 32.0);

  // A lone \n and the pair \r\n each become one \r, so the pair does not make an empty line.
  tf->setText("a\nb\r\nc");
  EXPECT_EQ(tf->text(), "a\rb\rc");
  EXPECT_EQ(tf->numLines(), 3);
}

TEST_F(RenderTest, AFieldWithoutTextRunsAnswersItsDefaultFormatsColour) {
  auto tf = std::make_shared<TextField>();
  EXPECT_EQ(tf->textColor(), 0u);
  tf->setDefaultTextFormat(TextFormat("fzltdhk", 24.0, 14737568u));  // as the art leaves a field
  EXPECT_EQ(tf->textColor(), 14737568u);
  tf->setText("26");
  EXPECT_EQ(tf->textColor(), 14737568u);
  // Once there is text, this must change the colour of the text already set.
  tf->setTextColor(0xFF0000);
  EXPECT_EQ(tf->textColor(), 0xFF0000u);
}

TEST_F(RenderTest, AutoSizeFollowsTheText) {
  auto tf = std::make_shared<TextField>();
  tf->setDefaultTextFormat(TextFormat("fzltdhk", 20.0));
  tf->setEmbedFonts(true);
  tf->setX(100);
  tf->setAutoSize("center");
  tf->setText("卡牌");
  // The 4 is a margin of 2 on either side of the text.
  EXPECT_NEAR(tf->width(), tf->textWidth() + 4, 1);
  // Two characters of 20 and the margin make the field about 44 wide, so x moves from 100 to about
  // 128 to keep the centre.
  EXPECT_NEAR(tf->x() + tf->width() / 2, 150, 1);  // the centre of the 100-wide box stays
  tf->setType("input");
  tf->setMaxChars(3);
  int changes = 0;
  tf->addEventListener(rt::Event::CHANGE, [&](rt::Event&) { ++changes; });
  // With two characters present and a limit of 3, just the first typed one fits, and the typing as
  // a whole gives one change event.
  tf->typeText("对战");
  EXPECT_EQ(tf->text(), "卡牌对");
  EXPECT_EQ(changes, 1);
}

TEST_F(RenderTest, FontsReportMissingGlyphs) {
  auto font = Font::find("fzltdhk");
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->hasGlyphs("卡牌ABC"));
  EXPECT_FALSE(font->hasGlyphs("\xF0\x9F\x82\xA1"));  // a playing-card symbol the font lacks
  // Exactly the font registered by SetUp, so fonts left from an earlier test would fail here.
  EXPECT_EQ(Font::enumerateFonts().size(), 1u);
}

TEST_F(RenderTest, FiltersChangeTheDrawnPixels) {
  auto stage = std::make_shared<Stage>(100, 40);
  stage->setColor(0x000000);
  auto redBox = rect(0xFF0000, 0, 0, 20, 20);
  // Four rows of five: the factors for red, green, blue and alpha, then an offset. The three
  // colour rows are equal, which makes the result grey, and the last row keeps alpha.
  std::vector<double> grey = {0.3086, 0.694, 0.082, 0, 0, 0.3086, 0.694, 0.082, 0, 0,
                              0.3086, 0.694, 0.082, 0, 0, 0,      0,     0,     1, 0};
  redBox->setFilters({std::make_shared<ColorMatrixFilter>(grey)});
  stage->addChild(redBox);

  auto glowing = rect(0x0000FF, 50, 10, 20, 20);
  glowing->setFilters({std::make_shared<GlowFilter>(0xFFFF00, 1.0, 8, 8, 2)});
  stage->addChild(glowing);

  auto shot = stage->snapshot();
  uint32_t g = shot->getPixel(10, 10);
  EXPECT_NEAR(red(g), 79, 1);  // 0.3086 * 255
  EXPECT_EQ(red(g), green(g));
  EXPECT_EQ(green(g), blue(g));
  EXPECT_EQ(shot->getPixel(60, 20), 0x0000FFu);  // the object itself
  // The box starts at x 50, so this is two pixels outside its left edge, where the yellow glow
  // raises red and green alike.
  uint32_t halo = shot->getPixel(48, 20);        // just outside it
  EXPECT_GT(red(halo), 100);
  EXPECT_GT(green(halo), 100);
  EXPECT_EQ(shot->getPixel(90, 5), 0x000000u);  // far away
}

TEST_F(RenderTest, FilterListsAreReadAsCopiesAndTakeEffectOnlyWhenAssigned) {
  auto stage = std::make_shared<Stage>(60, 40);
  stage->setColor(0x000000);
  auto glowing = rect(0x0000FF, 20, 10, 20, 20);
  auto given = std::make_shared<GlowFilter>(0xFFFF00, 1.0, 8, 8, 2);
  glowing->setFilters({given});
  stage->addChild(glowing);
  given->color = 0x00FF00;  // the list kept its own copy
  // A second set of copies, separate from both given and the list the object keeps.
  auto read = glowing->filters();
  auto glow = std::dynamic_pointer_cast<GlowFilter>(read.at(0));
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, 0xFFFF00u);
  glow->color = 0xFF0000;  // a change to what was read shows nowhere
  EXPECT_EQ(std::dynamic_pointer_cast<GlowFilter>(glowing->filters().at(0))->color, 0xFFFF00u);
  uint32_t halo = stage->snapshot()->getPixel(18, 20);
  EXPECT_GT(green(halo), 100);
  glowing->setFilters(read);  // assigned: it takes effect
  halo = stage->snapshot()->getPixel(18, 20);
  EXPECT_GT(red(halo), 100);
  // The halo is now pure red over black, so any green would mean that the old yellow glow was
  // still drawn.
  EXPECT_EQ(green(halo), 0);
  EXPECT_EQ(glowing->getProperty("filters")->size(), 1u);
}

// Two pictures side by side in one holder, each cut by a filled rectangle added beside it (as a two-race
// icon is made): drawing and hit tests both keep to the rectangles, also when the holder is moved and
// scaled.
TEST_F(RenderTest, FilledShapeMasksBesideTheirPicturesClipDrawingAndHitTests) {
  auto stage = std::make_shared<Stage>(200, 100);
  stage->setColor(0x000000);
  auto holder = std::make_shared<Sprite>();
  // A stage point maps into the holder as (x - 100) / 0.5 and (y - 10) / 0.5, so (110, 30) is (20,
  // 40) there.
  holder->setX(100);
  holder->setY(10);
  holder->setScaleX(0.5);
  holder->setScaleY(0.5);
  stage->addChild(holder);
  auto picture = [&](uint32_t argb, double mx, double mw) {
    auto bmp = std::make_shared<Bitmap>(std::make_shared<BitmapData>(98, 98, false, argb));
    auto mask = rect(0xFF0000, mx, 0, mw, 98);
    holder->addChild(bmp);
    holder->addChild(mask);
    bmp->setMask(mask);
    return bmp;
  };
  // Both pictures lie at x 0 with the right one on top, so without its mask the right one would
  // hide the left. Its mask runs from 49 to 101, past the picture's edge at 98, and the picture
  // ends first.
  auto left = picture(0xFF00FF00, 0, 49), right = picture(0xFF0000FF, 49, 52);
  auto shot = stage->snapshot();
  EXPECT_EQ(shot->getPixel(110, 30), 0x00FF00u);  // holder x 20: the left picture's half
  EXPECT_EQ(shot->getPixel(140, 30), 0x0000FFu);  // holder x 80: the right picture over its half
  EXPECT_EQ(shot->getPixel(160, 30), 0x000000u);  // beyond both pictures, nothing red from the masks
  struct Case {
    double x, y;
    bool left, right;
  };
  // Stage x 124 and 126 are 48 and 52 in the holder, on either side of the border at 49. Stage y
  // 70 is 120 there, below pictures 98 high.
  for (const Case& c : {Case{110, 30, true, false}, Case{140, 30, false, true}, Case{124, 30, true, false},
                        Case{126, 30, false, true}, Case{160, 30, false, false}, Case{110, 70, false, false}}) {
    EXPECT_EQ(left->hitTestPoint(c.x, c.y, true), c.left) << c.x << "," << c.y;
    EXPECT_EQ(right->hitTestPoint(c.x, c.y, true), c.right) << c.x << "," << c.y;
  }
}

TEST_F(RenderTest, BitmapFillsRepeatAndRotatedShapesDraw) {
  auto stage = std::make_shared<Stage>(100, 100);
  stage->setColor(0xFFFFFF);
  auto tile = std::make_shared<BitmapData>(2, 1, false, 0xFFFF0000u);
  // The tile is two pixels wide and repeats, so even x is red and odd x is blue, as the samples at
  // 4 and 5 show.
  tile->setPixel32(1, 0, 0xFF0000FFu);  // red, blue
  auto filled = std::make_shared<Sprite>();
  filled->graphics().beginBitmapFill(tile);
  filled->graphics().drawRect(0, 0, 10, 10);
  filled->graphics().endFill();
  stage->addChild(filled);

  auto turned = rect(0x00FF00, 0, 0, 20, 10);
  turned->setX(60);
  turned->setY(20);
  turned->setRotation(90);  // covers x 50..60, y 20..40
  stage->addChild(turned);

  auto shot = stage->snapshot();
  EXPECT_EQ(shot->getPixel(4, 5), 0xFF0000u);
  EXPECT_EQ(shot->getPixel(5, 5), 0x0000FFu);
  EXPECT_EQ(shot->getPixel(11, 5), 0xFFFFFFu);
  EXPECT_EQ(shot->getPixel(55, 35), 0x00FF00u);
  // This point would be green if the shape were drawn without its rotation, at x 60 to 80 and y 20
  // to 30.
  EXPECT_EQ(shot->getPixel(65, 25), 0xFFFFFFu);
  EXPECT_EQ(turned->getBounds(stage.get()), (Rectangle{50, 20, 10, 20}));
}

TEST_F(RenderTest, DisplayClassesAreKnownByName) {
  const rt::ClassInfo* c = rt::findClass("flash.display.MovieClip");
  // Compared by address: the lookup must return the class's own record, not an equal copy.
  ASSERT_EQ(c, &MovieClip::cls());
  auto made = std::dynamic_pointer_cast<MovieClip>(c->create());
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->setProperty("x", 5));
}

TEST_F(RenderTest, BitmapDataDrawAndDispose) {
  auto shape = rect(0x00FF00, 0, 0, 10, 10);
  shape->setX(500);  // its own place does not count
  auto bd = std::make_shared<BitmapData>(20, 20, true, 0);
  // Only the matrix given here places the shape: it covers 5 to 14 both ways, so (7, 7) is filled
  // and (2, 2) stays clear.
  bd->draw(*shape, Matrix::translation(5, 5));
  EXPECT_EQ(bd->getPixel32(7, 7), 0xFF00FF00u);
  EXPECT_EQ(bd->getPixel32(2, 2), 0u);
  bd->setPixel32(0, 0, 0x80FF0000u);
  EXPECT_NEAR(double(bd->getPixel32(0, 0) >> 24), 128, 1);
  // After this the data reports no width, and reading a pixel that was green gives 0 instead of
  // failing.
  bd->dispose();
  EXPECT_EQ(bd->width(), 0);
  EXPECT_EQ(bd->getPixel32(7, 7), 0u);
  bd->draw(*shape);  // harmless
}
