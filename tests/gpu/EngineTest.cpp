/*
 * Runs a GPU engine over a display-list stage on a manually advanced loop and checks frames,
 * touches, drawing and controls. Mouse input goes in through the stage and reaches GPU objects on
 * the next engine frame, so a test sends input, calls frame() and then reads phases or button
 * states. Pixels are read from engine->snapshot(), which shows both trees. Controls initialise on
 * reaching the stage and draw on a frame or a snapshot. The fixture starts the engine and runs one
 * frame first, since the root does not exist before that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ctl/Button.h"
#include "ctl/Label.h"
#include "fl/Bitmap.h"
#include "fl/Display.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

// Adds up the seconds the juggler hands out, so total is the juggler's own elapsed time and stays
// put while the engine is stopped.
struct Counter : IAnimatable {
  double total = 0;
  void advanceTime(double s) override { total += s; }
};

// A control that counts its hooks.
class CountingControl : public ctl::FeathersControl {
 public:
  int inits = 0, draws = 0;
  // Controls that point to the same vector log their names in drawing order. Null logs nothing;
  // the vector is not owned and must outlive the drawing.
  std::vector<std::string>* order = nullptr;

 protected:
  void initialize() override { ++inits; }
  void draw() override {
    ++draws;
    if (order) order->push_back(name());
  }
};

// Drops the alpha byte, so colours compare as plain 0xRRGGBB.
uint32_t rgb(const fl::BitmapData& bd, int x, int y) { return bd.getPixel32(x, y) & 0xFFFFFF; }

}  // namespace

class EngineTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    stage = fl::Stage::main();
    stage->setColor(0x000000);
    engine = std::make_shared<Starling>(Sprite::cls(), stage, fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
    root = std::static_pointer_cast<Sprite>(engine->root());
  }
  // The fixture lets go of the root, the engine and the stage before the base class takes the loop
  // down.
  void TearDown() override {
    root.reset();
    engine.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  // About 33.8 ms, slightly more than a thirtieth of a second, so each call runs one frame. The
  // stop test uses the same length as its upper bound.
  void frame() { advance(1000.0 / 30 + 0.5); }
  std::shared_ptr<Quad> quadAt(double x, double y, double w, double h, uint32_t color) {
    auto q = std::make_shared<Quad>(w, h, color);
    q->setX(x);
    q->setY(y);
    root->addChild(q);
    return q;
  }
  // Records the phase of each touch event that holds a touch for the object; an event without one
  // is passed over. Results are read from phaseLists, at the index given by the order of the
  // touchesOn calls. The listener keeps a raw pointer, as a shared one stored in the object's own
  // listener would keep the object alive for good.
  std::vector<std::string> touchesOn(const std::shared_ptr<DisplayObject>& o) {
    auto phases = std::make_shared<std::vector<std::string>>();
    o->addEventListener(TouchEvent::TOUCH, [phases, raw = o.get()](Event& e) {
      auto& te = static_cast<TouchEvent&>(e);
      if (const Touch* t = te.getTouch(raw)) phases->push_back(t->phase);
    });
    phaseLists.push_back(phases);
    return {};
  }

  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<Starling> engine;
  std::shared_ptr<Sprite> root;
  std::vector<std::shared_ptr<std::vector<std::string>>> phaseLists;
};

// The second engine has had no frame yet, so the listener can be added before its root exists. Two
// frames run to show that the event comes once and not on each frame.
TEST_F(EngineTest, TheFirstFrameMakesTheRootAndSaysSo) {
  auto other = std::make_shared<Starling>(Sprite::cls(), stage);
  int created = 0;
  other->addEventListener(Event::ROOT_CREATED, [&](Event& e) {
    ++created;
    EXPECT_EQ(e.data().asHandle(), other->root());
  });
  EXPECT_EQ(other->root(), nullptr);
  frame();
  frame();
  EXPECT_EQ(created, 1);
  ASSERT_NE(other->root(), nullptr);
  EXPECT_EQ(other->root()->parent(), other->stage().get());
}

TEST_F(EngineTest, StoppedTheEngineStandsStillButStillDraws) {
  auto counter = std::make_shared<Counter>();
  engine->juggler().add(counter);
  int frames = 0;
  root->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
  auto q = quadAt(0, 0, 100, 100, 0xFF0000);
  touchesOn(q);
  frame();
  EXPECT_EQ(frames, 1);
  // Taken after a running frame, so that a later equal total means a standstill and not a counter
  // that never ran.
  double before = counter->total;
  EXPECT_GT(before, 0);

  engine->stop();
  stage->mouseDown(10, 10);
  stage->mouseUp(10, 10);
  frame();
  frame();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(counter->total, before);
  EXPECT_TRUE(phaseLists[0]->empty());
  EXPECT_EQ(rgb(*engine->snapshot(), 10, 10), 0xFF0000u);

  // With true the drawing stops as well: the pixel that was red after a plain stop() now has the
  // black of the stage.
  engine->stop(true);
  EXPECT_EQ(rgb(*engine->snapshot(), 10, 10), 0x000000u);

  // Started again, the time it was stopped is not caught up.
  advance(5000);
  // The second start() must change nothing. Were the engine hooked to the loop twice, the single
  // frame below would take the count past 2.
  engine->start();
  engine->start();
  frame();
  EXPECT_EQ(frames, 2);
  EXPECT_GT(counter->total - before, 0);
  EXPECT_LE(counter->total - before, (1000.0 / 30 + 0.5) / 1000);  // one frame at most, not 5 s
  EXPECT_EQ(rgb(*engine->snapshot(), 10, 10), 0xFF0000u);
}

// The engine is never stopped here, yet its frames are gone with the loop's reset. start() must
// therefore hook it up again even when it is already started, and only once, as one advance has to
// give one frame event.
TEST_F(EngineTest, StartAfterALoopResetRunsFramesAgain) {
  int frames = 0;
  root->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
  rt::Loop::main().reset(clock);
  engine->start();
  frame();
  EXPECT_EQ(frames, 1);
}

TEST_F(EngineTest, ATouchStaysWithTheObjectItBeganOn) {
  auto a = quadAt(0, 0, 100, 100, 0xFF0000), b = quadAt(200, 0, 100, 100, 0x00FF00);
  touchesOn(a);
  touchesOn(b);
  stage->mouseDown(10, 10);
  EXPECT_TRUE(phaseLists[0]->empty());  // handled on the next frame
  // Press, move and release all fall before the next frame, which hands them out together and in
  // order. The pointer ends over b, but a gets all three phases because the touch began there.
  stage->mouseMove(250, 10);
  stage->mouseUp(250, 10);
  frame();
  EXPECT_EQ(*phaseLists[0], (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_TRUE(phaseLists[1]->empty());
  // Without a press the mouse hovers.
  stage->mouseMove(250, 20);
  frame();
  EXPECT_EQ(*phaseLists[1], (std::vector<std::string>{"hover"}));
}

// No press came first, so the release has no touch to end and the object hears neither "ended" nor
// any other phase.
TEST_F(EngineTest, AReleaseWithNoTouchBegunMakesNothing) {
  auto a = quadAt(0, 0, 100, 100, 0xFF0000);
  touchesOn(a);
  stage->mouseUp(10, 10);
  frame();
  EXPECT_TRUE(phaseLists[0]->empty());
}

TEST_F(EngineTest, TouchesAreMappedThroughTheViewport) {
  engine->setViewPort({100, 50, 480, 320});  // half size, moved
  auto a = quadAt(100, 100, 10, 10, 0xFF0000);
  touchesOn(a);
  // The view port shows 960 x 640 at half size from (100, 50), so stage point (152, 102) becomes
  // (52 / 0.5, 52 / 0.5) = (104, 104), inside the quad that spans 100 to 110. Without the mapping
  // the point would miss it at x 152.
  stage->mouseDown(100 + 52, 50 + 52);
  frame();
  EXPECT_EQ(*phaseLists[0], (std::vector<std::string>{"began"}));
  // And drawn there.
  EXPECT_EQ(rgb(*engine->snapshot(), 152, 102), 0xFF0000u);
}

// The layer covers only the corner up to (50, 50). A press there is stopped by its listener before
// the engine takes it up, while the press at (100, 100) misses the layer and reaches the quad
// beneath.
TEST_F(EngineTest, APressThatAFlashLayerStoppedNeverBecomesATouch) {
  auto a = quadAt(0, 0, 200, 200, 0xFF0000);
  touchesOn(a);
  auto layer = std::make_shared<fl::Sprite>();
  layer->graphics().beginFill(0x0000FF);
  layer->graphics().drawRect(0, 0, 50, 50);
  layer->addEventListener(fl::MouseEvent::MOUSE_DOWN, [](rt::Event& e) { e.stopImmediatePropagation(); });
  stage->addChild(layer);
  stage->mouseDown(10, 10);
  stage->mouseUp(10, 10);
  frame();
  EXPECT_TRUE(phaseLists[0]->empty());
  stage->mouseDown(100, 100);
  frame();
  EXPECT_EQ(*phaseLists[0], (std::vector<std::string>{"began"}));
}

TEST_F(EngineTest, TheFlashTreeIsDrawnOverTheGpuTree) {
  quadAt(0, 0, 100, 100, 0xFF0000);
  auto top = std::make_shared<fl::Sprite>();
  top->graphics().beginFill(0x0000FF);
  top->graphics().drawRect(0, 0, 50, 50);
  stage->addChild(top);
  // The three points read are where both trees overlap, where only the GPU quad lies, and where
  // there is nothing but the stage colour.
  auto shot = engine->snapshot();
  EXPECT_EQ(rgb(*shot, 10, 10), 0x0000FFu);
  EXPECT_EQ(rgb(*shot, 80, 80), 0xFF0000u);
  EXPECT_EQ(rgb(*shot, 300, 300), 0x000000u);
}

// ---- controls

TEST_F(EngineTest, AControlInitialisesOnceOnItsFirstArrivalOnTheStage) {
  auto c = std::make_shared<CountingControl>();
  // A frame passes while the control has no parent, which shows that frames alone do not
  // initialise it.
  frame();
  EXPECT_EQ(c->inits, 0);
  // No frame runs between these calls, so initialisation has to happen inside addChild itself. The
  // second arrival must not repeat it.
  root->addChild(c);
  root->removeChild(c);
  root->addChild(c);
  EXPECT_EQ(c->inits, 1);
  EXPECT_TRUE(c->isInitialized());
}

TEST_F(EngineTest, ThreeInvalidationsMakeOneDrawParentsFirst) {
  std::vector<std::string> order;
  auto parent = std::make_shared<CountingControl>(), child = std::make_shared<CountingControl>();
  parent->setName("parent");
  child->setName("child");
  parent->order = child->order = &order;
  parent->addChild(child);
  root->addChild(parent);
  frame();
  EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
  child->invalidate("a");
  child->invalidate("b");
  // Two named flags and a call with none are gathered into one draw. The second frame below shows
  // that the draw clears them all.
  child->invalidate();
  frame();
  frame();
  // One draw from the first frame and one for the three invalidations. The parent stays at 1,
  // since invalidating a child does not reach upwards.
  EXPECT_EQ(child->draws, 2);
  EXPECT_EQ(parent->draws, 1);
  // Drawing validates first.
  child->invalidate();
  // No frame comes between the invalidation and the snapshot, so the third draw is the snapshot's
  // own doing.
  engine->snapshot();
  EXPECT_EQ(child->draws, 3);
}

TEST_F(EngineTest, AControlsWidthIsItsSizeNotAScale) {
  auto c = std::make_shared<CountingControl>();
  // A plain display object would reach a width by changing its scale, which would also stretch its
  // children; a control keeps the scale at 1 and lays itself out to the size.
  c->setWidth(200);
  c->setHeight(40);
  EXPECT_EQ(c->width(), 200);
  EXPECT_EQ(c->scaleX(), 1);
}

TEST_F(EngineTest, AButtonTriggersOnAReleaseOverItOnly) {
  auto b = std::make_shared<ctl::Button>();
  b->setDefaultSkin(std::make_shared<Quad>(40, 20, 0x00FF00));
  b->setX(100);
  b->setY(100);
  root->addChild(b);
  frame();
  int triggered = 0;
  root->addEventListener(Event::TRIGGERED, [&](Event&) { ++triggered; });  // it bubbles
  // Press and release are put in separate frames so that the "down" state between them can be
  // seen.
  stage->mouseDown(110, 110);
  frame();
  EXPECT_EQ(b->currentState(), "down");
  stage->mouseUp(110, 110);
  frame();
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(b->currentState(), "up");
  // Dragged off before the release: no trigger.
  stage->mouseDown(110, 110);
  stage->mouseMove(400, 400);
  frame();
  // The button is still held here: leaving its area is enough to take it out of "down", before any
  // release.
  EXPECT_EQ(b->currentState(), "up");
  stage->mouseUp(400, 400);
  frame();
  EXPECT_EQ(triggered, 1);
}

// The extra size is split evenly on both sides. From 20 x 20 to 60 x 40 adds 20 left and right and
// 10 above and below, so x runs from -20 to 40 and y from -10 to 30 in the button's own
// coordinates. The cases lie one unit inside or outside those edges.
TEST_F(EngineTest, MinTouchSizeWidensTheHitAreaAboutTheCentre) {
  auto b = std::make_shared<ctl::Button>();
  b->setSize(20, 20);
  b->setMinTouchWidth(60);
  b->setMinTouchHeight(40);
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {{10, 10, true}, {-19, 10, true}, {39, -9, true}, {-21, 10, false}, {10, 31, false}};
  for (const auto& c : cases) EXPECT_EQ(b->hitTest({c.x, c.y}, true) == b.get(), c.hit) << c.x << "," << c.y;
}

TEST_F(EngineTest, TheLayoutLeavesAScaledIconInPlace) {
  auto b = std::make_shared<ctl::Button>();
  auto icon = std::make_shared<Quad>(40, 40);
  icon->setPivotX(20);
  icon->setPivotY(20);
  b->setDefaultIcon(icon);
  root->addChild(b);
  frame();
  // With its pivot at 20, the 40-wide icon has its left edge at 0 when x is 20.
  EXPECT_EQ(icon->x(), 20);
  icon->setScaleX(0.5);
  icon->setScaleY(0.5);
  // Forces a new layout with the icon at half scale. It has to measure the unscaled 40: going by
  // the scaled bounds would give x 10 and width 20, and an icon animated by its scale would
  // wander.
  b->invalidate();
  frame();
  EXPECT_EQ(icon->x(), 20);
  EXPECT_EQ(b->width(), 40);
}

TEST_F(EngineTest, ALabelShowsItsTextInItsFormat) {
  auto l = std::make_shared<ctl::Label>();
  l->setTextFormat(fl::TextFormat("Verdana", 41, 0xFF0000));
  l->setText("x");
  root->addChild(l);
  frame();
  // An ASSERT, as the lines after it use the pointer.
  ASSERT_NE(l->textRenderer(), nullptr);
  EXPECT_EQ(l->textRenderer()->text(), "x");
  EXPECT_EQ(l->textRenderer()->fontSize(), 41);
  EXPECT_EQ(l->textRenderer()->color(), 0xFF0000u);
  EXPECT_GT(l->width(), 0);
}

TEST_F(EngineTest, TouchesBubbleAndHoverComesAndGoes) {
  auto group = std::make_shared<Sprite>();
  root->addChild(group);
  auto b = std::make_shared<ctl::Button>();
  b->setDefaultSkin(std::make_shared<Quad>(50, 50));
  group->addChild(b);
  // The listener sits on the group, not on the button, so what it records must have bubbled.
  touchesOn(group);
  frame();
  stage->mouseMove(10, 10);
  frame();
  EXPECT_EQ(b->currentState(), "hover");
  EXPECT_EQ(*phaseLists[0], (std::vector<std::string>{"hover"}));  // bubbled up from the button
  stage->mouseMove(300, 300);
  frame();
  EXPECT_EQ(b->currentState(), "up");
}

// A dialog of the display list whose close brings back the GPU screen it replaced (as leaving the shop
// brings back the home and its recharge button): a quick tap, press and release within one frame, closes
// the dialog and presses nothing of the screen that was not there when the finger came down.
TEST_F(EngineTest, APressIsHitTestedAgainstTheTreeAsItStoodWhenItCame) {
  // The click handler swaps the screens during mouseUp, before the engine's next frame handles the
  // queued press. A hit test made on that frame would find the button at (100, 100); the one made
  // at mouseDown finds no GPU object there, and its answer must be kept.
  auto screen = std::make_shared<Sprite>();
  auto b = std::make_shared<ctl::Button>();
  b->setDefaultSkin(std::make_shared<Quad>(100, 100, 0x00FF00));
  b->setX(50);
  b->setY(50);
  screen->addChild(b);
  int triggered = 0;
  screen->addEventListener(Event::TRIGGERED, [&](Event&) { ++triggered; });
  root->addChild(screen);
  frame();  // the screen shown once, its button drawn
  // Only the dialog lies under the point when the press comes.
  root->removeChild(screen);
  auto dialog = std::make_shared<fl::Sprite>();
  dialog->graphics().beginFill(0x0000FF);
  dialog->graphics().drawRect(0, 0, 200, 200);
  dialog->addEventListener(fl::MouseEvent::CLICK, [&](rt::Event&) {
    stage->removeChild(dialog);
    root->addChild(screen);
  });
  stage->addChild(dialog);
  frame();
  stage->mouseDown(100, 100);
  stage->mouseUp(100, 100);
  EXPECT_EQ(dialog->parent(), nullptr);  // the dialog closed on its click
  // Two frames, so that neither the one handling the queue nor the one after it triggers the
  // button.
  frame();
  frame();
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(b->currentState(), "up");
  // The screen's button still takes a tap of its own, quick or slow.
  stage->mouseDown(100, 100);
  stage->mouseUp(100, 100);
  frame();
  EXPECT_EQ(triggered, 1);
  stage->mouseDown(100, 100);
  frame();
  stage->mouseUp(100, 100);
  frame();
  EXPECT_EQ(triggered, 2);
}

// Hover too is found where the mouse was when it moved: an object added later under the point hears
// nothing of it.
TEST_F(EngineTest, HoverIsHitTestedWhenTheMoveCame) {
  // The move comes before the quad exists, and the frame that handles it comes after. The second
  // move, with the quad in place, is heard.
  stage->mouseMove(10, 10);
  auto a = quadAt(0, 0, 100, 100, 0xFF0000);
  touchesOn(a);
  frame();
  EXPECT_TRUE(phaseLists[0]->empty());
  stage->mouseMove(20, 20);
  frame();
  EXPECT_EQ(*phaseLists[0], (std::vector<std::string>{"hover"}));
}
