#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "support/DisplayTree.h"
#include "support/ManualLoop.h"

using namespace fl;

namespace {

// An interactive object the stage knows nothing about: a round pad that records what it hears.
class Pad : public InteractiveObject {
 public:
  std::vector<std::string>* log = nullptr;
  bool hitArea(double x, double y) const override { return (x - 20) * (x - 20) + (y - 20) * (y - 20) <= 400; }
  void mousePressed() override { log->push_back("pressed"); }
  void mouseReleased() override { log->push_back("released"); }
  void rolledOver(bool buttonDown) override { log->push_back(buttonDown ? "over(down)" : "over"); }
  void rolledOut() override { log->push_back("out"); }
  bool takesFocusOnPress() const override { return true; }
  void textTyped(const std::string& text) override { log->push_back("typed " + text); }
};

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
  auto panel = filledBox("panel", 0, 0, 960, 640);
  stage->addChild(panel);

  auto bmpHolder = std::make_shared<Sprite>();
  bmpHolder->setName("bmpHolder");
  bmpHolder->setX(10);
  auto clear = std::make_shared<Bitmap>(std::make_shared<BitmapData>(50, 50, true, 0x00000000));
  bmpHolder->addChild(clear);
  stage->addChild(bmpHolder);

  auto closed = filledBox("closed", 100, 0, 50, 50);
  closed->addChild(filledBox("inner", 0, 0, 20, 20));
  closed->setMouseChildren(false);
  stage->addChild(closed);

  auto hidden = filledBox("hidden", 200, 0, 50, 50);
  hidden->setVisible(false);
  stage->addChild(hidden);

  auto masked = filledBox("masked", 300, 0, 100, 100);
  auto mask = std::make_shared<Shape>();
  mask->graphics().beginFill(0);
  mask->graphics().drawRect(300, 0, 20, 20);
  stage->addChild(mask);
  masked->setMask(mask);
  stage->addChild(masked);

  stage->addChild(filledBox("ghost", 500, 0, 50, 50, 0.0));

  auto overlay = filledBox("overlay", 600, 0, 50, 50);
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

  // Below y 100: objects that ignore the mouse in some way.
  auto outer = std::make_shared<Sprite>();  // takes the mouse, through a child that does not
  outer->setName("outer");
  auto inner = std::make_shared<Sprite>();
  inner->setMouseEnabled(false);
  auto dot = std::make_shared<Shape>();
  dot->graphics().beginFill(0);
  dot->graphics().drawRect(0, 100, 50, 50);
  inner->addChild(dot);
  outer->addChild(inner);
  stage->addChild(outer);

  auto deaf = filledBox("deaf", 100, 100, 50, 50);  // ignores the mouse, its child does not
  deaf->setMouseEnabled(false);
  deaf->addChild(filledBox("child", 0, 0, 20, 20));
  stage->addChild(deaf);

  auto pair = std::make_shared<Sprite>();
  pair->setName("pair");
  pair->addChild(filledBox("below", 200, 100, 50, 50));
  auto cover = filledBox("cover", 200, 100, 50, 50);
  cover->setMouseEnabled(false);
  pair->addChild(cover);
  auto coverAlone = filledBox("coverAlone", 300, 100, 50, 50);
  coverAlone->setMouseEnabled(false);
  pair->addChild(coverAlone);
  stage->addChild(pair);

  auto sealed = filledBox("sealed", 400, 100, 50, 50);  // neither it nor its children take the mouse
  sealed->addChild(filledBox("sealedChild", 0, 0, 50, 50));
  sealed->setMouseEnabled(false);
  sealed->setMouseChildren(false);
  stage->addChild(sealed);

  // Below y 200: a dialog whose art (a button on a panel) lies under a transparent click area, and a
  // waiting overlay's blocker over a scene button in another container.
  auto dialog = std::make_shared<Sprite>();
  dialog->setName("dialog");
  auto art = filledBox("art", 0, 200, 300, 100);
  art->addChild(filledBox("dialogBtn", 10, 10, 50, 50));
  dialog->addChild(art);
  auto clickArea = std::make_shared<Bitmap>(std::make_shared<BitmapData>(380, 100, true, 0x00000000));
  clickArea->setY(200);
  dialog->addChild(clickArea);
  stage->addChild(dialog);

  auto scene = std::make_shared<Sprite>();
  scene->setName("scene");
  scene->addChild(filledBox("sceneBtn", 400, 310, 50, 50));
  stage->addChild(scene);
  auto loadLayer = std::make_shared<Sprite>();
  loadLayer->setName("loadLayer");
  auto blocker = std::make_shared<Bitmap>(std::make_shared<BitmapData>(200, 100, true, 0x00000000));
  blocker->setX(400);
  blocker->setY(300);
  loadLayer->addChild(blocker);
  stage->addChild(loadLayer);

  struct Case {
    double x, y;
    const char* target;
  } cases[] = {
      {20, 220, "dialogBtn"},   // a button below a plain click area keeps its clicks
      {100, 250, "art"},        // the art below the click area
      {350, 250, "dialog"},     // the click area alone: its container
      {410, 320, "loadLayer"},  // a blocker over another container's button takes every press
      {590, 390, "loadLayer"},
      {20, 20, "bmpHolder"},  // a transparent bitmap takes hits by its rectangle
      {110, 10, "closed"},    // mouseChildren false: the container
      {210, 10, "panel"},     // hidden: nothing; what lies below takes it
      {310, 10, "masked"},    // inside the mask
      {350, 50, "panel"},     // outside the mask
      {510, 10, "ghost"},     // an alpha-0 fill still takes hits
      {610, 10, "panel"},     // mouseEnabled false: what lies below in the same container takes it
      {710, 10, "label"},     // text fields take hits by their box
      {900, 600, "panel"},
      {10, 110, "outer"},   // a shape in a container that ignores the mouse: the next ancestor
      {110, 110, "child"},  // a container that ignores the mouse still has children that take it
      {210, 110, "below"},  // a covering sibling that ignores the mouse lets the one below take it
      {310, 110, "pair"},   // nothing below the cover: its container, never the panel outside
      {410, 110, "panel"},  // mouseEnabled and mouseChildren false: the whole subtree lets it pass
  };
  for (const auto& c : cases) EXPECT_EQ(targetAt(c.x, c.y), c.target) << c.x << "," << c.y;

  label->setMouseEnabled(false);
  EXPECT_EQ(targetAt(710, 10), "textHolder");  // the nearest ancestor that takes the mouse
  textHolder->setMouseEnabled(false);
  EXPECT_EQ(targetAt(710, 10), "panel");
  panel->setVisible(false);
  EXPECT_EQ(targetAt(900, 600), "stage");
}

TEST_F(MouseTest, AnOverlayThatTakesNoPressesInsideATakingContainerLetsTheButtonBelowHaveThem) {
  auto scene = std::make_shared<Sprite>();
  scene->setName("scene");
  scene->addChild(filledBox("sceneBtn", 100, 100, 200, 80));
  stage->addChild(scene);
  auto lock = std::make_shared<Sprite>();  // takes the mouse, no drawing of its own
  lock->setName("lock");
  auto fill = filledBox("fill", 0, 0, 960, 100);
  lock->addChild(fill);
  auto hand = filledBox("hand", 100, 130, 64, 64);
  hand->addChild(filledBox("finger", 0, 0, 10, 10));
  hand->setMouseEnabled(false);
  hand->setMouseChildren(false);
  lock->addChild(hand);
  stage->addChild(lock);
  struct Case {
    double x, y;
    const char* target;
  } cases[] = {
      {105, 140, "sceneBtn"},  // under the hand
      {50, 50, "fill"},
      {500, 300, "stage"},
  };
  for (const auto& c : cases) EXPECT_EQ(targetAt(c.x, c.y), c.target) << c.x << "," << c.y;
  hand->setMouseEnabled(true);  // mouseChildren false alone: the hand takes its subtree's presses
  EXPECT_EQ(targetAt(105, 140), "hand");
}

TEST_F(MouseTest, APressOnADialogTextThatIgnoresTheMouseStaysInsideTheModalLayer) {
  auto scene = filledBox("scene", 0, 0, 960, 640);
  stage->addChild(scene);
  auto modal = std::make_shared<Sprite>();
  modal->setName("modal");
  modal->addEventListener(MouseEvent::MOUSE_DOWN, [](rt::Event& e) { e.stopImmediatePropagation(); });
  stage->addChild(modal);
  auto dialog = std::make_shared<Sprite>();  // holds the text; no drawing of its own under it
  dialog->setName("dialog");
  auto message = std::make_shared<TextField>();
  message->setMouseEnabled(false);
  message->setX(100);
  message->setY(100);
  message->setWidth(200);
  message->setHeight(40);
  message->setText("确定要离开吗？");
  dialog->addChild(message);
  modal->addChild(dialog);
  int sceneDowns = 0, stageDowns = 0, stageClicks = 0;
  scene->addEventListener(MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++sceneDowns; });
  stage->addEventListener(MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++stageDowns; });
  stage->addEventListener(MouseEvent::CLICK, [&](rt::Event&) { ++stageClicks; });
  stage->click(150, 120);
  EXPECT_EQ(targetAt(150, 120), "dialog");
  EXPECT_EQ(sceneDowns, 0);
  EXPECT_EQ(stageDowns, 0);
  EXPECT_EQ(stageClicks, 1);  // clicks are not stopped by the layer
}

TEST_F(MouseTest, PressReleaseAndClick) {
  auto a = filledBox("a", 0, 0, 100, 100), b = filledBox("b", 200, 0, 100, 100);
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
  auto dialog = filledBox("dialog", 0, 0, 100, 100);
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
  auto up = filledBox("up", 0, 0, 40, 20), down = filledBox("down", 0, 0, 40, 20), hit = filledBox("hit", 0, 0, 40, 20);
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
  stage->addChild(filledBox("elsewhere", 200, 0, 50, 50));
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

// Lengths and maxChars count UTF-16 code units: a character beyond the BMP counts 2 and never goes in
// halfway; the backspace key rubs out a whole character.
TEST_F(MouseTest, TypedTextCountsUtf16UnitsAndBackspaceRubsOutACharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  auto input = std::make_shared<TextField>();
  input->setType("input");
  input->setMaxChars(4);
  input->typeText("a" + emoji + "b" + emoji);
  EXPECT_EQ(input->text(), "a" + emoji + "b");
  EXPECT_EQ(input->length(), 4);
  input->typeText("\b");
  EXPECT_EQ(input->text(), "a" + emoji);
  EXPECT_EQ(input->length(), 3);
  input->typeText("\b");
  EXPECT_EQ(input->text(), "a");
  input->setText("x" + emoji + "y");
  input->setTextFormat(TextFormat(std::nullopt, std::nullopt, std::nullopt, true), 3, 4);  // "y" bold
  EXPECT_FALSE(*input->getTextFormat(0, 3).bold);
  EXPECT_TRUE(*input->getTextFormat(3, 4).bold);
}

TEST_F(MouseTest, InteractiveObjectsHearOfTheMouseThroughTheirHooks) {
  std::vector<std::string> log;
  auto pad = std::make_shared<Pad>();
  pad->setName("pad");
  pad->log = &log;
  pad->setX(100);
  stage->addChild(pad);
  for (const char* t : {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::MOUSE_DOWN,
                        MouseEvent::MOUSE_UP, MouseEvent::CLICK})
    pad->addEventListener(t, [&log](rt::Event& e) { log.push_back(e.type()); });
  EXPECT_EQ(targetAt(102, 2), "stage");  // inside the box, outside the round hit area
  stage->mouseMove(120, 20);
  stage->mouseDown(120, 20);
  stage->typeText("x");
  stage->mouseUp(120, 20);
  stage->mouseMove(300, 20);
  EXPECT_EQ(stage->focus(), pad);
  EXPECT_EQ(log, (std::vector<std::string>{"over", "mouseOver", "pressed", "mouseDown", "typed x", "released",
                                           "mouseUp", "click", "out", "mouseOut"}));
}

TEST_F(MouseTest, CoordinatesUnderAScrollRectangleAreTheContents) {
  // A 200 x 100 view at (10, 5) scrolled to y 300; its child at y 350 shows at stage y 55.
  auto view = filledBox("view", 10, 5, 200, 1000);
  view->setScrollRect(Rectangle{0, 300, 200, 100});
  auto child = filledBox("child", 0, 350, 50, 20);
  view->addChild(child);
  stage->addChild(view);
  struct Case {
    const char* what;
    Point got, want;
  };
  stage->mouseMove(20, 60);
  for (const Case& c : {
           Case{"child to stage", child->localToGlobal({0, 0}), {10, 55}},
           Case{"stage to child", child->globalToLocal({10, 55}), {0, 0}},
           Case{"stage to view", view->globalToLocal({10, 55}), {0, 350}},
           Case{"view to stage", view->localToGlobal({0, 300}), {10, 5}},
           Case{"view's mouse", {view->mouseX(), view->mouseY()}, {10, 355}},
           Case{"child's mouse", {child->mouseX(), child->mouseY()}, {10, 5}},
       }) {
    EXPECT_NEAR(c.got.x, c.want.x, 1e-9) << c.what;
    EXPECT_NEAR(c.got.y, c.want.y, 1e-9) << c.what;
  }
  EXPECT_EQ(targetAt(20, 60), "child");
  EXPECT_TRUE(child->hitTestPoint(20, 60, true));
  EXPECT_TRUE(child->hitTestPoint(20, 60));
  EXPECT_TRUE(view->hitTestPoint(20, 60, true));
  EXPECT_FALSE(view->hitTestPoint(20, 110, true));
  Rectangle b = child->getBounds(stage.get());
  EXPECT_EQ(b, (Rectangle{10, 55, 50, 20}));
  double localY = -1;
  child->addEventListener(MouseEvent::MOUSE_DOWN,
                          rt::EventListener([&](rt::Event& e) { localY = static_cast<MouseEvent&>(e).localY; }));
  stage->mouseDown(20, 60);
  EXPECT_EQ(localY, 5);
}

TEST_F(MouseTest, PressesOnASpritesHitAreaGoToTheSpriteAndTheAreaTakesNone) {
  auto button = filledBox("button", 0, 0, 50, 50);
  auto area = filledBox("area", 100, 0, 80, 80);  // drawn apart from the button, above it
  area->setMouseEnabled(false);
  stage->addChild(button);
  stage->addChild(area);
  int clicks = 0, areaClicks = 0;
  button->addEventListener(MouseEvent::CLICK, [&](rt::Event&) { ++clicks; });
  area->addEventListener(MouseEvent::CLICK, [&](rt::Event&) { ++areaClicks; });
  stage->click(150, 40);
  EXPECT_EQ(clicks, 0);  // no hit area yet
  button->setHitArea(area);
  struct Case {
    double x, y;
    bool visible;
    int clicks;
  } cases[] = {{150, 40, true, 1}, {150, 40, false, 1}, {20, 20, true, 0}, {300, 300, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + (c.visible ? " shown" : " hidden"));
    area->setVisible(c.visible);
    clicks = 0;
    stage->click(c.x, c.y);
    EXPECT_EQ(clicks, c.clicks);
  }
  EXPECT_EQ(areaClicks, 0);
}

// Two list rows, each a bar over its ground and a button beside it; the lower row's bar fill is scaled
// to nothing (no experience yet) and is drawn last. The emptied fill covers no point: the press on the
// upper row's button goes to that button, one on empty ground to nothing.
TEST_F(MouseTest, AChildScaledToNothingTakesNoPress) {
  struct Case {
    const char* how;
    double scaleX, scaleY;
  } cases[] = {{"width 0", 0, 1}, {"height 0", 1, 0}, {"both", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    stage = std::make_shared<Stage>(960, 640);
    std::shared_ptr<Bitmap> fill;
    auto row = [&](const std::string& name, double y, double scaleX, double scaleY) {
      auto r = std::make_shared<Sprite>();
      r->setY(y);
      auto bar = std::make_shared<Sprite>();
      bar->setName(name + "bar");
      bar->setX(148);
      bar->setY(88);
      bar->addChild(std::make_shared<Bitmap>(std::make_shared<BitmapData>(300, 12, false, 0x3070C0)));
      fill = std::make_shared<Bitmap>(std::make_shared<BitmapData>(300, 12, false, 0x60A0F0));
      fill->setScaleX(scaleX);
      fill->setScaleY(scaleY);
      bar->addChild(fill);
      r->addChild(bar);
      r->addChild(filledBox(name + "button", 680, 42, 120, 50));
      stage->addChild(r);
      return r;
    };
    auto upper = row("upper", 0, 1, 1);
    row("lower", 400, c.scaleX, c.scaleY);
    int clicks = 0;
    upper->getChildByName("upperbutton")->addEventListener(MouseEvent::CLICK, [&](rt::Event&) { ++clicks; });
    stage->click(740, 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(targetAt(740, 60), "upperbutton");
    EXPECT_EQ(targetAt(700, 10), "stage");       // above the rows: nothing there
    EXPECT_EQ(targetAt(150, 492), "lowerbar");  // the emptied bar's own ground still takes its presses
    auto alone = std::make_shared<Sprite>();     // the emptied fill alone: no shape under any point
    alone->addChild(fill);
    EXPECT_FALSE(alone->hitTestPoint(5, 5, true));
  }
}
