#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h,
                            double alpha = 1) {
  auto s = std::make_shared<Sprite>();
  s->setName(name);
  s->graphics().beginFill(0x336699, alpha);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->setX(x);
  s->setY(y);
  return s;
}

}  // namespace

class MouseTest : public ManualLoopTest {
 protected:
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(960, 640);
  std::string targetAt(double x, double y) {
    auto t = stage->hitTarget(x, y);
    return t.get() == stage.get() ? "stage" : t->name();
  }
};

TEST_F(MouseTest, TargetingTable) {
  // Bottom: a plain panel. Above it, side by side: a transparent bitmap, a container that keeps its
  // children from the mouse, a hidden box, a masked child, an alpha-0 fill, and a pass-through
  // overlay over the panel.
  auto panel = box("panel", 0, 0, 960, 640);
  stage->addChild(panel);

  auto bmpHolder = std::make_shared<Sprite>();
  bmpHolder->setName("bmpHolder");
  bmpHolder->setX(10);
  auto clear = std::make_shared<Bitmap>(std::make_shared<BitmapData>(50, 50, true, 0x00000000));
  bmpHolder->addChild(clear);
  stage->addChild(bmpHolder);

  auto closed = box("closed", 100, 0, 50, 50);
  closed->addChild(box("inner", 0, 0, 20, 20));
  closed->setMouseChildren(false);
  stage->addChild(closed);

  auto hidden = box("hidden", 200, 0, 50, 50);
  hidden->setVisible(false);
  stage->addChild(hidden);

  auto masked = box("masked", 300, 0, 100, 100);
  auto mask = std::make_shared<Shape>();
  mask->graphics().beginFill(0);
  mask->graphics().drawRect(300, 0, 20, 20);
  stage->addChild(mask);
  masked->setMask(mask);
  stage->addChild(masked);

  stage->addChild(box("ghost", 500, 0, 50, 50, 0.0));

  auto overlay = box("overlay", 600, 0, 50, 50);
  overlay->setMouseEnabled(false);
  stage->addChild(overlay);

  auto textHolder = std::make_shared<Sprite>();
  textHolder->setName("textHolder");
  auto label = std::make_shared<TextField>();
  label->setName("label");
  label->setX(700);
  label->setWidth(50);
  label->setHeight(20);
  textHolder->addChild(label);
  stage->addChild(textHolder);

  struct Case {
    double x, y;
    const char* target;
  } cases[] = {
      {20, 20, "bmpHolder"},  // a transparent bitmap takes hits by its rectangle
      {110, 10, "closed"},    // mouseChildren false: the container
      {210, 10, "panel"},     // hidden: nothing; what lies below takes it
      {310, 10, "masked"},    // inside the mask
      {350, 50, "panel"},     // outside the mask
      {510, 10, "ghost"},     // an alpha-0 fill still takes hits
      {610, 10, "panel"},     // mouseEnabled false passes through
      {710, 10, "label"},     // text fields take hits by their box
      {900, 600, "panel"},
  };
  for (const auto& c : cases) EXPECT_EQ(targetAt(c.x, c.y), c.target) << c.x << "," << c.y;

  label->setMouseEnabled(false);
  EXPECT_EQ(targetAt(710, 10), "panel");
  panel->setVisible(false);
  EXPECT_EQ(targetAt(900, 600), "stage");
}

TEST_F(MouseTest, PressReleaseAndClick) {
  auto a = box("a", 0, 0, 100, 100), b = box("b", 200, 0, 100, 100);
  stage->addChild(a);
  stage->addChild(b);
  std::vector<std::string> log;
  auto rec = [&log](const std::string& who) {
    return rt::EventListener([&log, who](rt::Event& e) {
      auto& me = static_cast<MouseEvent&>(e);
      log.push_back(who + ":" + e.type() + "@" + std::to_string(int(me.localX)));
    });
  };
  for (const char* t : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK}) {
    a->addEventListener(t, rec("a"));
    b->addEventListener(t, rec("b"));
    stage->addEventListener(t, rec("stage"));
  }
  stage->mouseDown(10, 10);
  stage->mouseUp(20, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"a:mouseDown@10", "stage:mouseDown@10", "a:mouseUp@20",
                                           "stage:mouseUp@20", "a:click@20", "stage:click@20"}));
  log.clear();
  stage->mouseDown(10, 10);
  stage->mouseUp(210, 10);  // released elsewhere: no click
  EXPECT_EQ(log, (std::vector<std::string>{"a:mouseDown@10", "stage:mouseDown@10", "b:mouseUp@10",
                                           "stage:mouseUp@10"}));
  EXPECT_DOUBLE_EQ(stage->mouseX(), 210);
  EXPECT_DOUBLE_EQ(b->mouseX(), 10);
}

TEST_F(MouseTest, StoppingAPressKeepsItFromTheStageButNotTheClick) {
  auto layer = std::make_shared<Sprite>();
  auto dialog = box("dialog", 0, 0, 100, 100);
  layer->addChild(dialog);
  stage->addChild(layer);
  layer->addEventListener(MouseEvent::MOUSE_DOWN, [](rt::Event& e) { e.stopImmediatePropagation(); });
  int stageDowns = 0, stageClicks = 0;
  stage->addEventListener(MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++stageDowns; });
  stage->addEventListener(MouseEvent::CLICK, [&](rt::Event&) { ++stageClicks; });
  stage->click(50, 50);
  EXPECT_EQ(stageDowns, 0);
  EXPECT_EQ(stageClicks, 1);
}

TEST_F(MouseTest, SimpleButtonStatesFollowTheMouse) {
  auto up = box("up", 0, 0, 40, 20), down = box("down", 0, 0, 40, 20), hit = box("hit", 0, 0, 40, 20);
  auto button = std::make_shared<SimpleButton>(up, nullptr, down, hit);
  button->setName("button");
  button->setX(100);
  stage->addChild(button);
  int clicks = 0;
  button->addEventListener(MouseEvent::CLICK, [&](rt::Event&) { ++clicks; });
  EXPECT_EQ(targetAt(110, 10), "button");
  stage->mouseDown(110, 10);
  EXPECT_EQ(button->shownState(), down);
  stage->mouseUp(110, 10);
  EXPECT_EQ(button->shownState(), up);
  EXPECT_EQ(clicks, 1);
  EXPECT_DOUBLE_EQ(button->width(), 40);
}

TEST_F(MouseTest, InputFieldsTakeTheFocusOnAPress) {
  auto input = std::make_shared<TextField>();
  input->setName("input");
  input->setType("input");
  input->setWidth(100);
  input->setHeight(20);
  stage->addChild(input);
  stage->addChild(box("elsewhere", 200, 0, 50, 50));
  std::vector<std::string> log;
  input->addEventListener("focusIn", [&](rt::Event&) { log.push_back("in"); });
  input->addEventListener("focusOut", [&](rt::Event&) { log.push_back("out"); });
  stage->click(10, 10);
  EXPECT_EQ(stage->focus(), input);
  stage->typeText("你好");
  EXPECT_EQ(input->text(), "你好");
  stage->click(210, 10);
  EXPECT_EQ(stage->focus(), nullptr);
  stage->typeText("lost");
  EXPECT_EQ(input->text(), "你好");
  EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));
}
