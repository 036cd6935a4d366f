/*
 * Checks the GPU view classes (nodes, layers, buttons, texture images) and how they share the
 * screen and the mouse with the Flash display list. Most tests put a view on the engine's root and
 * look at it directly or after a frame, since some effects happen on being added and others are
 * awaited until the next frame. The tests that mix both trees push a layer scene through the
 * director, place Flash sprites on the root node's above layer, and click on the Flash stage.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Display.h"
#include "gpu/Image.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "support/GpuEngine.h"
#include "ui/VUXButton.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "ui/VUXSprite.h"
#include "ui/VUXTextureImage.h"

namespace {

// The name is what names() later reads back, so the order tests can compare plain strings instead
// of pointers.
std::shared_ptr<gpu::Quad> quad(const std::string& name, double w = 10, double h = 10,
                                uint32_t color = 0xFFFFFF) {
  auto q = std::make_shared<gpu::Quad>(w, h, color);
  q->setName(name);
  return q;
}

// Lists the children in index order, so the last name is the child in front.
std::vector<std::string> names(const gpu::DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (const auto& k : c.children()) out.push_back(k->name());
  return out;
}

// Counts runs of the initialise hook, so a sprite that leaves the stage and returns can be shown
// not to initialise again.
class CountingSprite : public VUXSprite {
 public:
  using VUXSprite::VUXSprite;
  int inits = 0;

 protected:
  void onInitialize() override { ++inits; }
};

// The colour carries alpha in its top byte: 0xFFFF0000 is opaque red, while 0x00FF0000 would be
// fully transparent.
std::shared_ptr<gpu::Texture> solidTexture(int w, int h, uint32_t argb) {
  return gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, argb));
}

}  // namespace

class GpuViewsTest : public GpuEngineTest {};

TEST_F(GpuViewsTest, ANodeTakesItsParametersWhenItFirstReachesTheStage) {
  auto n =
      std::make_shared<VUXNode>("n", rt::Value::object({{"alpha", 0.5}, {"visible", "false"}, {"nope", 1}}));
  EXPECT_EQ(n->alpha(), 1);
  // Adding the node is enough to apply the parameters; no frame passes before the checks. Until
  // then alpha is still 1. The text "false" must arrive as a real false, and an unknown name is
  // reported without stopping the others.
  root->addChild(n);
  EXPECT_EQ(n->alpha(), 0.5);
  EXPECT_FALSE(n->visible());
  EXPECT_EQ(n->name(), "n");
  bool warned = false;
  // A search that may only match at position 0 is a test for the beginning, so the rest of the
  // message can vary.
  for (const auto& m : messages())
    if (m.rfind("Warning: The parameter nope does not exist on", 0) == 0) warned = true;
  EXPECT_TRUE(warned);
}

TEST_F(GpuViewsTest, BringToFrontMovesOnlyAChildThatIsNotOnTop) {
  struct Case {
    int pick;  // index of the child brought to the front; -1: an object that is not a child
    std::vector<std::string> after;
  } cases[] = {{2, {"a", "b", "c"}}, {0, {"b", "c", "a"}}, {-1, {"a", "b", "c"}}};
  for (const auto& c : cases) {
    auto n = std::make_shared<VUXNode>();
    for (const char* name : {"a", "b", "c"}) n->addChild(quad(name));
    // A new node is built for every case, so orders do not carry over. Picking index 0 turns a, b,
    // c into b, c, a; picking the last one, or a quad that was never added, changes nothing.
    n->bringtofront(c.pick < 0 ? quad("x") : n->getChildAt(c.pick));
    EXPECT_EQ(names(*n), c.after) << c.pick;
  }
  auto parent = std::make_shared<VUXNode>();
  auto me = std::make_shared<VUXNode>("me");
  parent->addChild(me);
  parent->addChild(quad("other"));
  me->bringMetofrount();
  EXPECT_EQ(names(*parent), (std::vector<std::string>{"other", "me"}));
}

TEST_F(GpuViewsTest, ALayerSceneHoldsItsFiveLayersAndRefusesOtherChildren) {
  auto s = std::make_shared<VUXLayerScene>();
  ASSERT_EQ(s->numChildren(), 5);
  EXPECT_EQ(s->getChildAt(0), s->normalLayer());
  EXPECT_EQ(s->getChildAt(1), s->aboveLayer());
  EXPECT_EQ(s->getChildAt(2), s->loadLayer());
  EXPECT_EQ(s->getChildAt(3), s->topLayer());
  EXPECT_EQ(s->getChildAt(4), s->debugLayer());
  EXPECT_EQ(s->debugLayer()->name(), "VUXDebugLayer");
  EXPECT_EQ(s->name(), "");
  EXPECT_THROW(s->addChild(quad("x")), rt::Error);
  // With the debug flag off the same call is accepted. The count going from 5 to 6 also shows that
  // the quad refused above was not left behind.
  CToolConst::o()->IS_DEBUG = false;
  s->addChild(quad("x"));
  EXPECT_EQ(s->numChildren(), 6);
}

TEST_F(GpuViewsTest, AModalLayerTakesEveryTouchInItsAreaThatNoChildTakes) {
  auto below = quad("below", 960, 640);
  root->addChild(below);
  auto layer = std::make_shared<VUXModalLayer>();
  root->addChild(layer);
  auto child = quad("child", 100, 100);
  // The child covers 50 to 150 both ways, so (60, 60) hits it and (500, 500) falls on the bare
  // layer.
  layer->addChildTo(child, 50, 50);
  EXPECT_EQ(layer->width(), 960);
  EXPECT_EQ(layer->height(), 640);
  // Both flags are set anew for each case. A hidden or untouchable layer gives way to the quad
  // below, and an untouchable one also takes its child out of reach, as the last case shows at
  // (60, 60).
  struct Case {
    double x, y;
    bool visible, touchable;
    gpu::DisplayObject* target;
  } cases[] = {
      {500, 500, true, true, layer.get()},  {60, 60, true, true, child.get()},
      {500, 500, false, true, below.get()}, {500, 500, true, false, below.get()},
      {60, 60, true, false, below.get()},
  };
  for (const auto& c : cases) {
    layer->setVisible(c.visible);
    layer->setTouchable(c.touchable);
    EXPECT_EQ(starling->stage()->hitTest({c.x, c.y}, true), c.target)
        << c.x << " " << c.visible << c.touchable;
  }
}

TEST_F(GpuViewsTest, TheDebugLayerShowsItsRedLabelOnlyWithText) {
  // The name and the alpha passed in are both dropped: the layer keeps its own name, and its alpha
  // is still 1 after it reaches the stage.
  auto layer = std::make_shared<VUXDebugLayer>("ignored", rt::Value::object({{"alpha", 0.1}}));
  root->addChild(layer);
  EXPECT_EQ(layer->name(), "VUXDebugLayer");
  EXPECT_EQ(layer->alpha(), 1);
  EXPECT_FALSE(layer->touchable());
  const auto& label = layer->debugLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->x(), 500);
  EXPECT_EQ(label->y(), 30);
  EXPECT_EQ(label->textFormat().font, "Verdana");
  EXPECT_EQ(label->textFormat().size, 41);
  EXPECT_EQ(label->textFormat().color, 0xFF0000u);
  layer->debugText("");
  EXPECT_FALSE(layer->visible());
  layer->debugText("x");
  EXPECT_TRUE(layer->visible());
  EXPECT_EQ(label->text(), "x");
}

TEST_F(GpuViewsTest, AButtonsDefaultIconShrinksWhilePressedAtAnUnchangedSize) {
  auto b = std::make_shared<VUXButton>();
  auto icon = quad("icon", 100, 60);
  // With the pivot in the middle of the 100 by 60 icon, scaling to 0.9 draws in all sides equally,
  // so x must not move although the icon shrinks to 90 by 54.
  icon->setPivotX(50);
  icon->setPivotY(30);
  b->setDefaultIcon(icon);
  b->setX(200);
  b->setY(200);
  root->addChild(b);
  frame();
  EXPECT_EQ(b->minTouchWidth(), 90);
  EXPECT_EQ(b->minTouchHeight(), 90);
  EXPECT_EQ(b->scaleWhenDown(), 0.9);
  double w = b->width(), h = b->height();
  double iconX = icon->x();

  // The button stands at (200, 200), so this press is at (50, 30) within it. Its own size must
  // stay as measured beforehand, or the layout around it would jump on every press.
  stage->mouseDown(250, 230);
  frame();
  EXPECT_EQ(b->currentState(), "down");
  EXPECT_DOUBLE_EQ(icon->scaleX(), 0.9);
  EXPECT_DOUBLE_EQ(icon->scaleY(), 0.9);
  EXPECT_EQ(b->width(), w);
  EXPECT_EQ(b->height(), h);
  EXPECT_EQ(icon->x(), iconX);  // shrinks towards its pivot

  stage->mouseUp(250, 230);
  frame();
  EXPECT_EQ(icon->scaleX(), 1);

  // Disabling keeps the same icon at full scale but puts its pivot back to the top left corner,
  // and the width must survive that change too.
  b->setIsEnabled(false);
  frame();
  EXPECT_EQ(b->currentIcon(), icon);
  EXPECT_EQ(icon->scaleX(), 1);
  EXPECT_EQ(icon->pivotX(), 0);
  EXPECT_EQ(icon->pivotY(), 0);
  EXPECT_EQ(b->width(), w);
}

TEST_F(GpuViewsTest, AScaledButtonKeepsItsSizeThroughPressAndRelease) {
  // The widths expected are 50 and 200. A size measured with the button's own scale and then
  // stored as unscaled would drift with each press, which the comparison after the release
  // catches.
  for (double scale : {0.5, 2.0}) {
    auto b = std::make_shared<VUXButton>();
    b->setDefaultIcon(quad("icon", 100, 60));
    b->setScaleX(scale);
    b->setScaleY(scale);
    root->addChild(b);
    frame();
    const double w = b->width(), h = b->height();
    EXPECT_DOUBLE_EQ(w, 100 * scale);
    // The smaller button's icon covers only 50 by 30, so the point is chosen to lie inside both
    // sizes.
    stage->mouseDown(10, 10);
    frame();
    ASSERT_EQ(b->currentState(), "down") << scale;
    stage->mouseUp(10, 10);
    frame();
    EXPECT_DOUBLE_EQ(b->width(), w) << scale;
    EXPECT_DOUBLE_EQ(b->height(), h) << scale;
    // The button goes before the next round, as both stand at the origin and would otherwise
    // overlap under the same press.
    b->removeFromParent(true);
  }
}

TEST_F(GpuViewsTest, ATextureImageFreesItsTextureAndItsParent) {
  auto parentTexture = solidTexture(8, 8, 0xFFFF0000);
  // The image shows a 4 by 4 part of the 8 by 8 texture. It is given both, since disposing of it
  // must free the whole as well as the part.
  auto texture = gpu::Texture::fromTexture(parentTexture, {0, 0, 4, 4});
  auto img = std::make_shared<VUXTextureImage>(texture, parentTexture);
  int heard = 0;
  img->addEventListener("x", [&](gpu::Event&) { ++heard; });
  img->dispose();
  EXPECT_TRUE(texture->disposed());
  EXPECT_TRUE(parentTexture->disposed());
  img->dispatchEventWith("x");
  EXPECT_EQ(heard, 0);  // the scene graph's dispose ran too
  // Disposing twice must be harmless: no error may turn up among the uncaught ones.
  img->dispose();
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(GpuViewsTest, ASpriteInitialisesOnceWithItsParameters) {
  auto s = std::make_shared<CountingSprite>("s", rt::Value::object({{"x", 12}}));
  // The parameters and the hook belong to the first arrival, so leaving and coming back must not
  // run them again.
  root->addChild(s);
  root->removeChild(s);
  root->addChild(s);
  EXPECT_EQ(s->inits, 1);
  EXPECT_EQ(s->x(), 12);
  EXPECT_TRUE(s->isInitialized());
}

TEST_F(GpuViewsTest, APressOnAnEmptySpotOfTheFlashStageTriggersAGpuButton) {
  auto scene = std::make_shared<VUXLayerScene>();
  VUXDirector::o()->pushScene(scene);
  auto b = std::make_shared<VUXButton>();
  b->setDefaultSkin(quad("skin", 100, 50));
  scene->normalLayer()->addChildTo(b, 300, 300);
  frame();
  int triggered = 0;
  b->addEventListener(gpu::Event::TRIGGERED, [&](gpu::Event&) { ++triggered; });
  // The skin covers 300 to 400 across and 300 to 350 down, so the click lands on it. It is sent to
  // the Flash stage, where nothing lies in the way, and has to be passed on to the GPU tree.
  stage->click(320, 320);
  frame();
  EXPECT_EQ(triggered, 1);
}

TEST_F(GpuViewsTest, AGpuPictureUnderAFlashBoxComposesIntoOnePng) {
  auto scene = std::make_shared<VUXLayerScene>();
  VUXDirector::o()->pushScene(scene);
  auto picture = std::make_shared<gpu::Image>(solidTexture(200, 200, 0xFFFF0000));
  scene->normalLayer()->addChildTo(picture, 100, 100);
  auto box = std::make_shared<fl::Sprite>();
  box->graphics().beginFill(0x0000FF);
  box->graphics().drawRect(0, 0, 100, 100);
  // The box covers 150 to 250 and the picture 100 to 300. That leaves one spot with the picture
  // alone, one with both and one with neither for the three pixel checks.
  box->setX(150);
  box->setY(150);
  VFlashRootNode::o()->aboveLayer()->addChild(box);
  frame();
  // The seed and the fixture's address go into the name to keep test runs that share the temporary
  // directory from writing the same file.
  auto path = std::filesystem::temp_directory_path() /
              ("kestrove-compose-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(this)) + ".png");
  ASSERT_TRUE(starling->writePng(path.string()));
  auto shot = fl::BitmapData::loadPng(path.string());
  // Removed before the picture is checked, so a failed check leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->getPixel(120, 120), 0xFF0000u);  // the GPU picture
  EXPECT_EQ(shot->getPixel(200, 200), 0x0000FFu);  // the Flash box over it
  EXPECT_EQ(shot->getPixel(50, 50), stage->color());
}

TEST_F(GpuViewsTest, APressOnAFlashModalLayersChildNeverReachesTheGpuTree) {
  auto scene = std::make_shared<VUXLayerScene>();
  VUXDirector::o()->pushScene(scene);
  auto b = std::make_shared<VUXButton>();
  b->setDefaultSkin(quad("skin", 100, 50));
  scene->normalLayer()->addChildTo(b, 300, 300);
  auto backdrop = std::make_shared<fl::Sprite>();
  // A fill at 0.3 alpha is still solid to the mouse, and it covers the whole stage.
  backdrop->graphics().beginFill(0x000000, 0.3);
  backdrop->graphics().drawRect(0, 0, 960, 640);
  VFlashRootNode::o()->aboveLayer()->addChild(backdrop);
  frame();
  int triggered = 0;
  b->addEventListener(gpu::Event::TRIGGERED, [&](gpu::Event&) { ++triggered; });
  stage->click(320, 320);
  frame();
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(b->currentState(), "up");
  // The same click works once the backdrop is gone, which proves that the backdrop, and not a
  // misplaced button, held back the first one.
  backdrop->parent()->removeChild(backdrop);
  stage->click(320, 320);
  frame();
  EXPECT_EQ(triggered, 1);
}
