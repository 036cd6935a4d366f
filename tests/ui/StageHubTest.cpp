/*
 * Tests the static hub that passes the stage's frames and mouse events on to registered functions,
 * and a helper that greys and disables a display object. Each test attaches the hub to a root on
 * the stage, registers functions, then advances the manual clock or clicks and looks at what ran
 * and in which order. The hub, the duplicate check flag and the log sink outlive a single test, so
 * teardown has to put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "kernel/CToolLog.h"
#include "support/ManualLoop.h"
#include "ui/CColorMatrices.h"
#include "ui/CInteractiveObjUtils.h"
#include "ui/CSetting.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"

namespace {

// The square covers y 0 to 50, so a click at y 10 hits it; at x 100 it spans 100 to 150, clear of
// one placed at 0.
std::shared_ptr<fl::Sprite> box(const std::string& name, double x) {
  auto b = std::make_shared<fl::Sprite>();
  b->setName(name);
  b->graphics().beginFill(0x808080);
  b->graphics().drawRect(0, 0, 50, 50);
  b->setX(x);
  return b;
}

}  // namespace

class StageHubTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage->addChild(root);
    CSystemEvent::init(root);
    CToolLog::setSink([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    CSystemEvent::reset();
    CSetting::isCheckEvent = false;
    // The sink captures this fixture, so it must be cleared before the fixture goes, or a later
    // log line would write into a dead vector.
    CToolLog::setSink(nullptr);
    ManualLoopTest::TearDown();
  }
  // The extra 0.01 ms keeps rounding from leaving the clock just short of the next frame.
  void frame() { advance(1000.0 / 30 + 0.01); }

  std::shared_ptr<fl::Stage> stage = std::make_shared<fl::Stage>(960, 640);
  std::shared_ptr<VFlashRootNode> root = std::make_shared<VFlashRootNode>();
  std::vector<std::string> log;
};

TEST_F(StageHubTest, InitSetsTheFrameRateAndTheClock) {
  EXPECT_EQ(CSystemEvent::frameRate, 30);
  EXPECT_EQ(CSystemEvent::root(), root);
  EXPECT_EQ(CSystemEvent::startTimer(), 0);
}

// The counts must be exactly 1: 0 would mean that the second init lost the functions, 2 that the
// hub listens to the stage twice.
TEST_F(StageHubTest, InitKeepsTheFunctionsRegisteredBeforeIt) {
  int frames = 0, clicks = 0;
  CSystemEvent::FrameFunction f = [&] { ++frames; };
  CSystemEvent::MouseFunction m = [&](fl::MouseEvent&) { ++clicks; };
  CSystemEvent::addEnterFrame(f);
  CSystemEvent::addStageClick(m);
  CSystemEvent::init(root);
  frame();
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  stage->dispatchEvent(click);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(CSystemEvent::hasEnterFrame(f));
}

// Each add makes a registration of its own and each remove takes away one. Two adds give 2 calls
// in the first frame; after one removal the next frame brings the count to 3.
TEST_F(StageHubTest, AFunctionRegisteredTwiceRunsTwice) {
  int calls = 0;
  CSystemEvent::FrameFunction f = [&] { ++calls; };
  CSystemEvent::addEnterFrame(f);
  CSystemEvent::addEnterFrame(f);
  frame();
  EXPECT_EQ(calls, 2);
  CSystemEvent::removeEnterFrame(f);
  EXPECT_TRUE(CSystemEvent::hasEnterFrame(f));
  frame();
  EXPECT_EQ(calls, 3);
  CSystemEvent::removeEnterFrame(f);
  EXPECT_FALSE(CSystemEvent::hasEnterFrame(f));
  CSystemEvent::removeEnterFrame(f);  // not registered: nothing
  frame();
  EXPECT_EQ(calls, 3);
}

// A removal counts at once, an addition from the next frame on. So the first frame runs first and
// second, and the next runs second and late, in the order of registration.
TEST_F(StageHubTest, ChangesDuringADispatchNeitherSkipNorRepeat) {
  std::vector<std::string> order;
  // Declared before they are assigned because the bodies name one another; captured by reference,
  // they hold their functions by the time a frame runs.
  CSystemEvent::FrameFunction first, second, third, late;
  late = [&] { order.push_back("late"); };
  first = [&] {
    order.push_back("first");
    CSystemEvent::removeEnterFrame(first);  // removes itself
    CSystemEvent::addEnterFrame(late);      // waits for the next frame
  };
  second = [&] {
    order.push_back("second");
    CSystemEvent::removeEnterFrame(third);  // removed before its turn
  };
  third = [&] { order.push_back("third"); };
  CSystemEvent::addEnterFrame(first);
  CSystemEvent::addEnterFrame(second);
  CSystemEvent::addEnterFrame(third);
  frame();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  order.clear();
  frame();
  EXPECT_EQ(order, (std::vector<std::string>{"second", "late"}));
}

// A stage click is a press, a release and a click. Over the dialog the press never reaches the hub
// but the other two do; over the scene all three arrive.
TEST_F(StageHubTest, PressesOnDialogsStopAtTheModalLayerClicksDoNot) {
  root->aboveLayer()->addChild(box("dialog", 0));
  root->normalLayer()->addChild(box("scene", 100));
  std::vector<std::string> got;
  CSystemEvent::MouseFunction down = [&](fl::MouseEvent& e) {
    got.push_back("down@" + std::to_string(int(e.stageX)));
  };
  CSystemEvent::MouseFunction up = [&](fl::MouseEvent&) { got.push_back("up"); };
  CSystemEvent::MouseFunction click = [&](fl::MouseEvent&) { got.push_back("click"); };
  CSystemEvent::addStageMouseDown(down);
  CSystemEvent::addStageMouseUp(up);
  CSystemEvent::addStageClick(click);
  stage->click(10, 10);
  EXPECT_EQ(got, (std::vector<std::string>{"up", "click"}));
  got.clear();
  stage->click(110, 10);
  EXPECT_EQ(got, (std::vector<std::string>{"down@110", "up", "click"}));
  got.clear();
  CSystemEvent::removeStageMouseUp();  // null: nothing
  CSystemEvent::removeStageMouseUp(up);
  CSystemEvent::removeStageMouseDown(down);
  CSystemEvent::removeStageClick(click);
  stage->click(110, 10);
  EXPECT_TRUE(got.empty());
}

// The check only reports: the second add writes one line, and the function still runs twice in the
// next frame.
TEST_F(StageHubTest, TheDuplicateCheckWritesALineAndStillRegisters) {
  CSetting::isCheckEvent = true;
  int calls = 0;
  CSystemEvent::FrameFunction f = [&] { ++calls; };
  CSystemEvent::addEnterFrame(f);
  EXPECT_TRUE(log.empty());
  CSystemEvent::addEnterFrame(f);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(
      log[0].find("EnterFrame相关的Function已注册（一般是此事件没移除干净导致）：function Function() {}"),
      std::string::npos);
  frame();
  EXPECT_EQ(calls, 2);
  CSystemEvent::MouseFunction m = [](fl::MouseEvent&) {};
  CSystemEvent::addStageClick(m);
  CSystemEvent::addStageClick(m);
  EXPECT_NE(log.back().find("舞台CLICK相关的Function已注册"), std::string::npos);
}

// The throw leaves the hub's loop, so functions registered later miss that frame, and the
// exception ends up in the uncaught list instead of leaving the test.
TEST_F(StageHubTest, AnExceptionEndsThatDispatch) {
  int after = 0;
  CSystemEvent::addEnterFrame(CSystemEvent::FrameFunction([] { throw std::runtime_error("boom"); }));
  CSystemEvent::addEnterFrame(CSystemEvent::FrameFunction([&] { ++after; }));
  frame();
  EXPECT_EQ(after, 0);
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_EQ(uncaught[0], "boom");
}

// Passing false greys and disables, and true undoes it. Both replace the filter list, so the glow
// set before is gone after the round trip and a caller who needs it must set it again.
TEST_F(StageHubTest, GreyAndDisable) {
  auto panel = box("panel", 0);
  auto button = box("button", 0);
  int clicks = 0;
  button->addEventListener(fl::MouseEvent::CLICK, [&](rt::Event&) { ++clicks; });
  // The button lies inside the panel and covers the same area, so the clicks below show that
  // disabling the panel also reaches its children.
  panel->addChild(button);
  root->normalLayer()->addChild(panel);
  panel->setFilters({std::make_shared<fl::GlowFilter>()});

  CInteractiveObjUtils::setGreyAndDisable(panel, false);
  ASSERT_EQ(panel->filters().size(), 1u);
  auto grey = std::dynamic_pointer_cast<fl::ColorMatrixFilter>(panel->filters()[0]);
  ASSERT_TRUE(grey);
  std::vector<double> m(grey->matrix().begin(), grey->matrix().end());
  EXPECT_EQ(m, CColorMatrices::grey(0));
  // In the first row of a colour matrix, entry 1 is the share of green in the red output.
  EXPECT_DOUBLE_EQ(m[1], 0.694);
  stage->click(10, 10);
  EXPECT_EQ(clicks, 0);

  CInteractiveObjUtils::setGreyAndDisable(panel, true);
  EXPECT_TRUE(panel->filters().empty());
  stage->click(10, 10);
  EXPECT_EQ(clicks, 1);

  EXPECT_EQ(CColorMatrices::brightness()[4], -100);
  // Each row has five entries, the last an offset, so entry 4 shifts red and entry 14 shifts blue.
  EXPECT_EQ(CColorMatrices::grey(20)[14], 20);
}
