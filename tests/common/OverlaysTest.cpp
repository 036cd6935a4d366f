/*
 * Steps time through the network and blank loading overlays and checks what is shown and what can
 * be clicked. Entering a module blocks the scene at once, while its view joins the load layer
 * after a delay; leaving removes both and cancels a view still to come. The fixture puts a
 * clickable button below the overlays, so its click count tells whether input gets through.
 */
#include <gtest/gtest.h>

#include "CommonFixture.h"
#include "common/LoadingModules.h"

namespace {

class OverlaysTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    load({"loading.swf"});
    // A scene button that counts its clicks.
    button->graphics().beginFill(0x336699);
    // The square spans 100 to 200 on both axes, so a click at (150, 150) hits it unless something
    // above takes the click.
    button->graphics().drawRect(100, 100, 100, 100);
    button->addEventListener(fl::MouseEvent::CLICK, rt::EventListener([this](rt::Event&) { ++sceneClicks; }));
    VFlashRootNode::o()->normalLayer()->addChild(button);
  }
  void TearDown() override {
    // As fixture members the modules would outlive TearDown, so they are released before the base
    // class takes its environment down.
    network.reset();
    blank.reset();
    CommonTest::TearDown();
  }
  // A view counts as shown when it has a parent, because a module keeps its detached view after an
  // exit.
  std::shared_ptr<fl::DisplayObject> viewOf(const CModuleLoadingBase& m) const {
    auto v = m.loadingView();
    return v && v->parent() ? v : nullptr;
  }
  std::shared_ptr<CModuleNetworkLoading> network = std::make_shared<CModuleNetworkLoading>();
  std::shared_ptr<CModuleBlankLoading> blank = std::make_shared<CModuleBlankLoading>();
  std::shared_ptr<fl::Sprite> button = std::make_shared<fl::Sprite>();
  int sceneClicks = 0;
};

TEST_F(OverlaysTest, AnExitWithinTheDelayShowsNoViewAndInputWasBlockedMeanwhile) {
  network->enter();
  advance(100);
  click(150, 150);
  EXPECT_EQ(sceneClicks, 0);
  advance(200);
  network->exit();
  EXPECT_EQ(viewOf(*network), nullptr);
  // The exit came after 300 ms; running far past the 500 ms delay proves that no pending timer
  // adds the view later.
  advance(1000);
  EXPECT_EQ(viewOf(*network), nullptr);
  click(150, 150);
  EXPECT_EQ(sceneClicks, 1);
}

TEST_F(OverlaysTest, TheDelayComesFromBlanktimeForTheNetworkOverlayOnly) {
  struct Case {
    CModuleLoadingBase* module;
    rt::Value params;
    double delay;
  } cases[] = {
      {network.get(), nullptr, 500},
      {network.get(), rt::Value::object({{"blanktime", 0}}), 0},
      {network.get(), rt::Value::object({{"blanktime", 1000}}), 1000},
      {blank.get(), rt::Value::object({{"blanktime", 0}}), 500},
      {blank.get(), nullptr, 500},
  };
  // The modules are reused from case to case, so an exit must also clear the previous delay. With
  // 500 the view is absent after 499 ms and present one later; with 0 it must be there before time
  // advances.
  for (const auto& c : cases) {
    c.module->enter(c.params);
    if (c.delay > 0) {
      advance(c.delay - 1);
      EXPECT_EQ(viewOf(*c.module), nullptr) << c.module->name() << " " << c.delay;
      advance(1);
    }
    EXPECT_NE(viewOf(*c.module), nullptr) << c.module->name() << " " << c.delay;
    c.module->exit();
  }
}

TEST_F(OverlaysTest, EntriesAreNotCountedAndTheViewIsKept) {
  network->enter();
  network->enter(rt::Value::object({{"blanktime", 0}}));  // up already: nothing changes
  EXPECT_EQ(viewOf(*network), nullptr);
  advance(500);
  auto view = viewOf(*network);
  ASSERT_NE(view, nullptr);
  network->exit();
  EXPECT_FALSE(network->hasEntered());
  // One exit undoes both entries and takes the blocker away together with the view.
  EXPECT_EQ(VFlashRootNode::o()->loadLayer()->numChildren(), 0);
  network->enter();
  advance(500);
  EXPECT_EQ(viewOf(*network), view);
  network->exit();
  network->exit();  // down already
  EXPECT_EQ(VFlashRootNode::o()->loadLayer()->numChildren(), 0);
}

TEST_F(OverlaysTest, TheViewShowsTheLoadingArtAboveTheBlocker) {
  network->enter(rt::Value::object({{"blanktime", 0}}));
  auto layer = VFlashRootNode::o()->loadLayer();
  ASSERT_EQ(layer->numChildren(), 2);
  EXPECT_EQ(layer->getChildAt(0), network->blocker());
  auto view = std::dynamic_pointer_cast<fl::Sprite>(layer->getChildAt(1));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name(), "NetworkLoadingView");
  ASSERT_EQ(view->numChildren(), 1);
  EXPECT_NE(std::dynamic_pointer_cast<fl::MovieClip>(view->getChildAt(0)), nullptr);
  EXPECT_FALSE(loggedWith("popup.load"));
}

// Loads no loading.swf, unlike OverlaysTest, so the art lookup fails here.
class OverlayWithoutArtTest : public CommonTest {};

TEST_F(OverlayWithoutArtTest, APlainStandInTakesThePlaceOfMissingLoadingArt) {
  auto network = std::make_shared<CModuleNetworkLoading>();
  network->enter(rt::Value::object({{"blanktime", 0}}));
  EXPECT_TRUE(loggedWith("popup.load"));
  auto view = std::dynamic_pointer_cast<fl::Sprite>(network->loadingView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->numChildren(), 1);
  network->exit();
}

}  // namespace
