// The scroll container (children appended to its view port in order, drags, elasticity, the return,
// scrollToPosition, its events, claimed touches), clip rectangles, touch groups, the visible setter by
// name, one state-to-icon call per state change and tweens that overwrite their target's.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ctl/Button.h"
#include "ctl/ScrollContainer.h"
#include "fl/Stage.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "support/ManualLoop.h"
#include "tw/TweenLite.h"

namespace {

// A container over 1000 x 100 of content whose every position is written down.
class Recording : public ctl::ScrollContainer {
 public:
  void setHorizontalScrollPosition(double v) override {
    positions.push_back(v);
    ctl::ScrollContainer::setHorizontalScrollPosition(v);
  }
  std::vector<double> positions;
};

}  // namespace

class ControlsScrollTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage = fl::Stage::main();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), stage, fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
    box = std::make_shared<Recording>();
    box->setSize(400, 100);
    box->addChild(std::make_shared<gpu::Quad>(1000, 100, 0x336699));
    for (const char* e : {"scrollStart", "scrollComplete"})
      box->addEventListener(e, [this, e](gpu::Event&) { events.push_back(e); });
    std::static_pointer_cast<gpu::Sprite>(engine->root())->addChild(box);
    frame();
  }
  void TearDown() override {
    box.reset();
    engine.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.5); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<gpu::Starling> engine;
  std::shared_ptr<Recording> box;
  std::vector<std::string> events;
};

TEST_F(ControlsScrollTest, ADragFollowsPastTheEndByElasticityAndComesBack) {
  EXPECT_EQ(box->elasticity(), ctl::ScrollContainer::DEFAULT_ELASTICITY);
  EXPECT_EQ(box->maxHorizontalScrollPosition(), 600);
  stage->mouseDown(50, 50);
  frame();
  stage->mouseMove(45, 50);  // inside the threshold: nothing yet
  frame();
  EXPECT_TRUE(box->positions.empty());
  stage->mouseMove(20, 50);
  frame();
  EXPECT_EQ(events, std::vector<std::string>{"scrollStart"});
  EXPECT_NEAR(box->horizontalScrollPosition(), 30, 1e-9);
  // Past the start: 0.33 of what passes the end.
  stage->mouseMove(150, 50);
  frame();
  EXPECT_NEAR(box->horizontalScrollPosition(), -100 * 0.33, 1e-9);
  EXPECT_EQ(box->viewPort()->x(), 33);
  stage->mouseUp(150, 50);
  frames(30);
  EXPECT_NEAR(box->horizontalScrollPosition(), 0, 1e-9);
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scrollComplete"}));
}

TEST_F(ControlsScrollTest, ScrollToPositionKeepsItsTargetInRangeAndPassesTheSetter) {
  box->scrollToPosition(5000, 0);
  frames(5);
  EXPECT_GT(box->positions.size(), 1u);
  frames(20);
  EXPECT_EQ(box->horizontalScrollPosition(), 600);
  EXPECT_EQ(box->positions.back(), 600);
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scrollComplete"}));
  // The clip follows the position: hits outside the view go nowhere.
  EXPECT_EQ(box->viewPort()->clipRect()->x, 600);
}

TEST_F(ControlsScrollTest, TheRangeIsTheContentsWhereverTheViewStands) {
  // Each new position validates the container again, with the view's clip already set.
  for (double at : {0.0, 100.0, 600.0, 250.0}) {
    box->setHorizontalScrollPosition(at);
    frame();
    EXPECT_EQ(box->maxHorizontalScrollPosition(), 600) << at;
  }
  // A drag from there still moves the view.
  stage->mouseDown(300, 50);
  frame();
  stage->mouseMove(200, 50);
  frame();
  EXPECT_NEAR(box->horizontalScrollPosition(), 350, 1e-9);
  stage->mouseUp(200, 50);
  frames(30);
}

TEST_F(ControlsScrollTest, AddChildAppendsToTheViewPortInOrder) {
  // The fixture's content is the view port's first child; each addChild goes after the last one,
  // also when called through a plain container.
  auto content = box->viewPort()->getChildAt(0);
  auto a = std::make_shared<gpu::Quad>(10, 10, 0x111111);
  auto b = std::make_shared<gpu::Quad>(10, 10, 0x222222);
  auto c = std::make_shared<gpu::Quad>(10, 10, 0x333333);
  auto front = std::make_shared<gpu::Quad>(10, 10, 0x444444);
  box->addChild(a);
  box->addChild(b);
  std::shared_ptr<gpu::DisplayObjectContainer> plain = box;
  plain->addChild(c);
  box->addChildAt(front, 0);
  const std::vector<std::shared_ptr<gpu::DisplayObject>> expected{front, content, a, b, c};
  EXPECT_EQ(box->viewPort()->children(), expected);
  // The container itself holds only the view port.
  ASSERT_EQ(box->numChildren(), 1);
  EXPECT_EQ(box->getChildAt(0), box->viewPort());
}

TEST_F(ControlsScrollTest, AClaimedTouchTriggersNoButton) {
  auto button = std::make_shared<ctl::Button>();
  button->setDefaultSkin(std::make_shared<gpu::Quad>(80, 80, 0xFF0000));
  box->addChild(button);
  frame();
  int triggered = 0;
  button->addEventListener(gpu::Event::TRIGGERED, [&](gpu::Event&) { ++triggered; });
  stage->mouseDown(40, 40);
  frame();
  stage->mouseMove(30, 40);
  frame();
  stage->mouseMove(10, 40);
  frame();
  stage->mouseMove(38, 40);
  frame();
  stage->mouseUp(38, 40);
  frame();
  EXPECT_EQ(triggered, 0);
  frames(30);
  stage->mouseDown(40, 40);
  frame();
  stage->mouseUp(40, 40);
  frame();
  EXPECT_EQ(triggered, 1);
}

TEST_F(ControlsScrollTest, ClipRectsTouchGroupsAndTheVisibleSetter) {
  auto group = std::make_shared<gpu::Sprite>();
  auto inner = std::make_shared<gpu::Quad>(50, 50);
  group->addChild(inner);
  EXPECT_EQ(group->hitTest({10, 10}, true), inner.get());
  group->setTouchGroup(true);
  EXPECT_EQ(group->hitTest({10, 10}, true), group.get());
  group->setClipRect(gpu::Rectangle{0, 0, 20, 20});
  EXPECT_EQ(group->hitTest({30, 30}, true), nullptr);
  EXPECT_EQ(group->getBounds(group.get()).width, 20);

  // A subclass's visible setter is reached by name too.
  struct Echo : gpu::Sprite {
    int calls = 0;
    void setVisible(bool v) override {
      ++calls;
      gpu::Sprite::setVisible(v);
    }
  };
  auto echo = std::make_shared<Echo>();
  echo->setProperty("visible", rt::Value(false));
  EXPECT_EQ(echo->calls, 1);
  EXPECT_FALSE(echo->visible());
}

TEST_F(ControlsScrollTest, TheStateToIconFunctionRunsOncePerStateChange) {
  auto button = std::make_shared<ctl::Button>();
  auto icon = std::make_shared<gpu::Quad>(40, 40);
  std::vector<std::string> states;
  button->setDefaultIcon(icon);
  button->setStateToIconFunction([&](ctl::Button&, const std::string& state, const ctl::Button::Slot&) {
    states.push_back(state);
    return icon;
  });
  std::static_pointer_cast<gpu::Sprite>(engine->root())->addChild(button);
  button->setX(600);
  button->setY(300);
  frame();
  button->setSize(60, 60);
  frame();
  button->setSize(70, 70);
  frame();
  EXPECT_EQ(states, std::vector<std::string>{"up"});
  EXPECT_EQ(icon->parent(), button.get());
  stage->mouseDown(620, 320);
  frame();
  stage->mouseUp(620, 320);
  frame();
  EXPECT_EQ(states, (std::vector<std::string>{"up", "down", "up"}));
}

TEST_F(ControlsScrollTest, AnOverwritingTweenKillsTheRunningTweensOfItsTarget) {
  auto quad = std::make_shared<gpu::Quad>(10, 10);
  auto first = tw::TweenLite::to(quad, 1, tw::Vars{{"x", 100}, {"alpha", 0}});
  frames(3);
  auto second = tw::TweenLite::to(quad, 1, tw::Vars{{"x", 50}}.setOverwrite(true));
  EXPECT_FALSE(first->active());
  const double alpha = quad->alpha();
  frames(40);
  EXPECT_EQ(quad->x(), 50);
  EXPECT_EQ(quad->alpha(), alpha);
}
