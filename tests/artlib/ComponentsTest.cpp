/*
 * Builds components by hand the way a library hands them over: a content sprite whose children are
 * found by part names such as "_upSkin" goes to initialization, then editable properties are set
 * from JSON. A component is put on the root and the tree validated before its skins, text or sizes
 * are read, since those follow the state at validation. The second half drives the lighter
 * tqv::Button through presses, cancels, disabling and its label. Touches are dispatched straight
 * at the target, with no hit test in between.
 */
#include <gtest/gtest.h>

#include "ArtFixture.h"
#include "artlib/Button.h"
#include "artlib/FeathersComponents.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfScale9Image.h"
#include "fl/Bitmap.h"
#include "fl/Filters.h"
#include "gpu/Touch.h"

namespace {

// Textures made here may look identical; the tests tell them apart by pointer.
std::shared_ptr<gpu::Texture> solid(int w, int h, uint32_t argb = 0xFF808080) {
  return gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, argb));
}

// Hands back the same object under its concrete type, so a part can be named inside the addChild
// call.
template <class T>
std::shared_ptr<T> named(std::shared_ptr<T> o, const std::string& name) {
  o->setName(name);
  return o;
}

class ComponentsTest : public ArtTest {
 protected:
  // An empty stand for a symbol's parts. Its classLink is the name an initialization error
  // reports.
  std::shared_ptr<SwfSprite> content(const std::string& symbol) {
    auto c = std::make_shared<SwfSprite>();
    c->classLink = symbol;
    return c;
  }
  // Bold and italic are both set, so a format copied from this field can be told from a plain one.
  std::shared_ptr<gpu::TextField> field(const std::string& name, const std::string& text, uint32_t color) {
    auto t = named(std::make_shared<gpu::TextField>(100, 20, text, "Arial", 16, color, true), name);
    t->setItalic(true);
    return t;
  }
  // The touch goes directly to the target, so it arrives even when the object is not touchable.
  // The tests leave their components at the root's origin, so x and y are also local positions.
  void touch(gpu::DisplayObject& target, const std::string& phase, double x, double y) {
    gpu::Touch t;
    t.phase = phase, t.globalX = x, t.globalY = y;
    t.target = target.self();
    gpu::TouchEvent e({t});
    target.dispatchEvent(e);
  }
};

// Initialization takes the skin out of the content and reads the label's text and format from the
// drawn field. The JSON then replaces the text and disables the button, which still shows the up
// skin because no other was given.
TEST_F(ComponentsTest, AButtonWithOnlyAnUpSkinAndALabelField) {
  auto c = content("comp_feathers_button_ok");
  auto up = named(std::make_shared<SwfImage>(solid(80, 30)), "_upSkin");
  c->addChild(up);
  c->addChild(field("_labelTextField", "Go", 0x00FF00));
  auto b = std::make_shared<FeathersButton>();
  b->initialization(c);
  EXPECT_EQ(b->defaultSkin(), up);
  EXPECT_FALSE(b->downSkin());
  EXPECT_EQ(up->parent(), nullptr);
  EXPECT_EQ(b->label(), "Go");
  EXPECT_EQ(*b->labelTextFormat().font, "Arial");
  EXPECT_EQ(*b->labelTextFormat().size, 16);
  EXPECT_EQ(*b->labelTextFormat().color, 0x00FF00u);
  EXPECT_TRUE(*b->labelTextFormat().bold);
  EXPECT_TRUE(*b->labelTextFormat().italic);
  b->setEditableProperties(rt::JSON::parse(R"({"label": "OK", "isEnabled": false})"));
  EXPECT_EQ(b->label(), "OK");
  EXPECT_FALSE(b->isEnabled());
  root->addChild(b);
  stage->validateTree();
  EXPECT_EQ(b->currentSkin(), up);  // every state falls back to the up skin
  ASSERT_TRUE(b->labelTextRenderer());
  EXPECT_EQ(b->labelTextRenderer()->text(), "OK");
  // An unknown property name is an error, not something passed over.
  EXPECT_THROW(b->setEditableProperties(rt::JSON::parse(R"({"nothing": 1})")), rt::Error);
}

// The textures are the same grey, so the icon is identified by its texture pointer. The unselected
// parts are nine-slice images and the selected ones plain images, and initialization has to accept
// both kinds.
TEST_F(ComponentsTest, ACheckShowsTheBoxTexturesByStateAndSelection) {
  auto c = content("comp_feathers_check_sound");
  std::map<std::string, std::shared_ptr<gpu::Texture>> tex;
  for (const char* n : {"_defaultSkin", "_downSkin", "_disabledSkin"}) {
    tex[n] = solid(20, 20);
    c->addChild(named(std::make_shared<SwfScale9Image>(tex[n], fl::Rectangle{5, 5, 10, 10}), n));
  }
  for (const char* n : {"_defaultSelectedSkin", "_downSelectedSkin", "_disabledSelectedSkin"}) {
    tex[n] = solid(20, 20);
    c->addChild(named(std::make_shared<SwfImage>(tex[n]), n));
  }
  auto check = std::make_shared<FeathersCheck>();
  check->initialization(c);
  check->setEditableProperties(rt::JSON::parse(R"({"isSelected": true})"));
  root->addChild(check);
  stage->validateTree();
  auto icon = std::dynamic_pointer_cast<gpu::Image>(check->currentIcon());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->texture(), tex["_defaultSelectedSkin"]);
  // The press is never released, so the check stays down and still selected; the second validation
  // brings the icon up to date.
  touch(*check, gpu::Touch::BEGAN, 1, 1);
  stage->validateTree();
  EXPECT_EQ(std::dynamic_pointer_cast<gpu::Image>(check->currentIcon())->texture(), tex["_downSelectedSkin"]);
  EXPECT_EQ(check->editableProperties()["isSelected"], rt::Value(true));
}

// Here the check has one skin and the bar none. The check's error must name the symbol, so that
// the faulty library entry can be found.
TEST_F(ComponentsTest, ACheckOrABarWithoutItsSkinsCannotBeBuilt) {
  auto c = content("comp_feathers_check_x");
  c->addChild(
      named(std::make_shared<SwfScale9Image>(solid(20, 20), fl::Rectangle{5, 5, 10, 10}), "_defaultSkin"));
  auto check = std::make_shared<FeathersCheck>();
  try {
    check->initialization(c);
    // Reached only when initialization did not throw.
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_NE(std::string(e.what()).find("comp_feathers_check_x"), std::string::npos);
  }
  auto bar = std::make_shared<FeathersProgressBar>();
  EXPECT_THROW(bar->initialization(content("comp_feathers_progressbar_y")), rt::Error);
}

// The default value is 0.3 in a range of 0 to 1, so a 100 wide fill skin is laid out 30 wide. The
// string comparison also fixes the order of the properties.
TEST_F(ComponentsTest, AFreshProgressBarIsThirtyPercentFull) {
  auto c = content("comp_feathers_progressbar_hp");
  for (const char* n : {"_backgroundSkin", "_backgroundDisabledSkin", "_fillSkin", "_fillDisabledSkin"})
    c->addChild(named(std::make_shared<SwfImage>(solid(100, 10)), n));
  auto bar = std::make_shared<FeathersProgressBar>();
  bar->initialization(c);
  EXPECT_EQ(rt::JSON::stringify(bar->editableProperties()),
            R"({"isEnabled":true,"minimum":0,"maximum":1,"value":0.3})");
  // The four skins are moved, not copied: the bar gains them and the content is left empty.
  EXPECT_EQ(bar->numChildren(), 4);
  EXPECT_EQ(c->numChildren(), 0);
  root->addChild(bar);
  stage->validateTree();
  EXPECT_NEAR(bar->fillSkin()->width(), 30, 1e-9);
}

// The drawn field gives both the prompt and its format. Typing counts only with the focus, which a
// released touch gives, and maxChars 3 cuts "abcd" to "abc".
TEST_F(ComponentsTest, ATextInputPromptsInTheDrawnFormatUntilThePlayerTypes) {
  auto c = content("comp_feathers_input_name");
  c->addChild(named(std::make_shared<SwfImage>(solid(120, 24)), "_backgroundSkin"));
  c->addChild(named(std::make_shared<SwfImage>(solid(120, 24)), "_backgroundFocusedSkin"));
  c->addChild(field("_textFormat", "Your name", 0xFF0000));
  auto input = std::make_shared<FeathersTextInput>();
  input->initialization(c);
  input->setEditableProperties(rt::JSON::parse(R"({"maxChars": 3, "displayAsPassword": false})"));
  root->addChild(input);
  stage->validateTree();
  ASSERT_TRUE(input->textRenderer());
  EXPECT_EQ(input->textRenderer()->text(), "Your name");
  EXPECT_EQ(input->textRenderer()->color(), 0xFF0000u);
  EXPECT_EQ(input->currentBackground(), input->backgroundSkin());
  ctl::TextInput::typeIntoFocus("abc");  // nobody has the focus
  EXPECT_EQ(input->text(), "");
  touch(*input, gpu::Touch::ENDED, 2, 2);
  EXPECT_TRUE(input->hasFocus());
  ctl::TextInput::typeIntoFocus("abcd");
  // Text is stored at once, but the renderer and the focused background are checked after
  // validation.
  stage->validateTree();
  EXPECT_EQ(input->text(), "abc");
  EXPECT_EQ(input->textRenderer()->text(), "abc");
  EXPECT_EQ(input->currentBackground(), input->backgroundFocusedSkin());
  // The prompt keeps its value although typed text has taken its place on screen.
  EXPECT_EQ(rt::JSON::stringify(input->editableProperties()),
            R"({"prompt":"Your name","displayAsPassword":false,"maxChars":3,"isEditable":true})");
}

// ---------------------------------------------------------------- the light button

class LightButtonTest : public ComponentsTest {
 protected:
  // The base SetUp comes first because it makes the root the button is added to. The 200 x 60 skin
  // gives the button its size, from which the offsets and label size below follow.
  void SetUp() override {
    ComponentsTest::SetUp();
    skin = std::make_shared<gpu::Quad>(200, 60);
    button = std::make_shared<tqv::Button>(skin);
    root->addChild(button);
    button->addEventListener(gpu::Event::TRIGGERED, [this](gpu::Event&) { ++triggered; });
  }
  std::shared_ptr<gpu::Quad> skin;
  std::shared_ptr<tqv::Button> button;
  // Counts triggers over the whole test and is not reset between presses.
  int triggered = 0;
};

TEST_F(LightButtonTest, PressAndReleaseTriggersOnceAndRestoresTheLook) {
  touch(*button, gpu::Touch::BEGAN, 100, 30);
  EXPECT_EQ(button->content()->scaleX(), 0.9);
  // Half of what the shrink frees, on each side, keeps the skin centred: 200 x (1 - 0.9) / 2 is
  // about 10. The long factor is what (1 - 0.9) / 2 gives in doubles, needed because the
  // comparison is exact.
  EXPECT_EQ(button->content()->x(), 200 * 0.04999999999999999);
  touch(*button, gpu::Touch::BEGAN, 100, 30);  // another finger: nothing
  touch(*button, gpu::Touch::ENDED, 100, 30);
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(button->content()->scaleX(), 1);
  EXPECT_EQ(button->content()->x(), 0);
}

// A cancelled press is not revived by moving back to the middle before the release. In the second
// case the press starts at x 5, left of the shrunk skin's edge at 10, so a move to the same point
// already cancels it.
TEST_F(LightButtonTest, LeavingTheShrunkBoundsCancelsForGood) {
  struct Case {
    double downX, moveX;
  } cases[] = {{100, 200}, {5, 5}};  // 1 point outside; on the outer border, any move
  for (const auto& c : cases) {
    touch(*button, gpu::Touch::BEGAN, c.downX, 30);
    touch(*button, gpu::Touch::MOVED, c.moveX, 30);
    touch(*button, gpu::Touch::MOVED, 100, 30);
    touch(*button, gpu::Touch::ENDED, 100, 30);
    EXPECT_EQ(triggered, 0) << c.downX;
  }
}

TEST_F(LightButtonTest, DisablingFadesOrSwapsSkins) {
  button->setEnabled(false);
  EXPECT_EQ(button->alpha(), 0.5);
  EXPECT_FALSE(button->touchable());
  button->setAlpha(0.7);
  button->setEnabled(true);
  EXPECT_EQ(button->alpha(), 1);
  auto off = std::make_shared<gpu::Quad>(100, 40);
  button->setDisabledSkin(off);
  button->setEnabled(false);
  EXPECT_EQ(button->content()->getChildAt(0), off);
  EXPECT_EQ(button->alpha(), 1);
  button->setEnabled(false);  // the same value: nothing at all
  EXPECT_EQ(button->content()->getChildAt(0), off);
}

TEST_F(LightButtonTest, DisabledDuringAPressKeepsTheLookUntilTheNextRelease) {
  touch(*button, gpu::Touch::BEGAN, 100, 30);
  button->setEnabled(false);
  touch(*button, gpu::Touch::ENDED, 100, 30);
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(button->content()->scaleX(), 0.9);
  button->setEnabled(true);
  touch(*button, gpu::Touch::BEGAN, 100, 30);
  touch(*button, gpu::Touch::ENDED, 100, 30);
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(button->content()->scaleX(), 1);
}

// The text is unset until setText, which creates a field as large as the skin. Disposing the
// button lets go of that field.
TEST_F(LightButtonTest, TheLabelIsYellowWithABlackGlow) {
  EXPECT_FALSE(button->text());
  button->setText("Start");
  auto tf = button->textField();
  ASSERT_TRUE(tf);
  EXPECT_EQ(tf->width(), 200);
  EXPECT_EQ(tf->height(), 60);
  EXPECT_EQ(tf->x(), 0);
  EXPECT_EQ(tf->color(), 0xFFFF00u);
  EXPECT_EQ(tf->fontName(), "Verdana");
  EXPECT_EQ(tf->fontSize(), 12);
  ASSERT_EQ(tf->nativeFilters().size(), 1u);
  auto glow = std::dynamic_pointer_cast<fl::GlowFilter>(tf->nativeFilters()[0]);
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, 0u);
  EXPECT_EQ(glow->strength, 6);
  EXPECT_EQ(*button->text(), "Start");
  button->dispose();
  EXPECT_FALSE(button->textField());
}

}  // namespace
