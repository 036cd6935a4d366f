/*
 * Pins down how display objects behave as a tree: the order and ownership of children, the way
 * events travel through it, coordinates and sizes, properties set by name, and movie clip
 * timelines. The tests build small trees, mostly under the fixture's stage, and compare child
 * names or logs of events in their exact order. Frame-driven behaviour is tested by advancing the
 * manual loop by milliseconds, at 30 frames a second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "rt/Error.h"
#include "support/DisplayTree.h"
#include "support/ManualLoop.h"

using namespace fl;

// Gives each test a new stage of 960 by 640, so that children and listeners do not carry over
// between tests.
class DisplayListTest : public ManualLoopTest {
 protected:
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(960, 640);
};

TEST_F(DisplayListTest, ChildOperationsFollowTheRuntimeRules) {
  auto box = named("box");
  auto a = named("a"), b = named("b"), c = named("c");
  box->addChild(a);
  box->addChild(b);
  box->addChild(c);
  box->addChild(a);  // re-adding moves on top
  EXPECT_EQ(names(*box), (std::vector<std::string>{"b", "c", "a"}));
  // For an object that is already a child this is a move: a goes from index 2 to 0 and the list
  // does not grow.
  box->addChildAt(a, 0);
  EXPECT_EQ(names(*box), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(box->getChildByName("c"), c);
  EXPECT_EQ(box->getChildByName("none"), nullptr);

  auto other = named("other");
  other->addChild(b);  // taken from its old parent
  EXPECT_EQ(names(*box), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(b->parent(), other.get());

  EXPECT_THROW(box->removeChild(b), rt::Error);
  // Allowing this would make a cycle, since box already holds a; the next line is the same case in
  // its shortest form.
  EXPECT_THROW(a->addChild(box), rt::Error);  // an ancestor
  EXPECT_THROW(box->addChild(box), rt::Error);
  // box holds a and c at this point, so 5 lies beyond the end of its list.
  EXPECT_THROW(box->addChildAt(named("x"), 5), rt::Error);
  EXPECT_THROW(box->addChild(nullptr), rt::Error);
  EXPECT_TRUE(box->contains(a.get()));
  EXPECT_FALSE(box->contains(b.get()));

  // A child that outlives its container (a shared clip kept elsewhere) is left without a parent and can
  // be added elsewhere.
  other.reset();
  EXPECT_EQ(b->parent(), nullptr);
  box->addChild(b);
  EXPECT_EQ(names(*box), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(DisplayListTest, AChildThatOutlivesItsContainerIsLeftWithoutAParent) {
  auto kept = std::make_shared<Sprite>();
  {
    auto holder = std::make_shared<Sprite>();
    holder->addChild(kept);
    ASSERT_EQ(kept->parent(), holder.get());
  }
  EXPECT_EQ(kept->parent(), nullptr);
  auto next = std::make_shared<Sprite>();
  // The new parent must take the child without reaching for the destroyed one, as it would if the
  // old pointer were still set.
  next->addChild(kept);
  EXPECT_EQ(kept->parent(), next.get());
  EXPECT_EQ(next->numChildren(), 1);
}

// Logs arrivals with "+" and departures with "-" to fix the order, and checks inside the listeners
// that the stage can still be reached.
TEST_F(DisplayListTest, StageArrivalAndDepartureReachTheWholeSubtreeParentFirst) {
  auto top = named("top"), mid = named("mid"), leaf = named("leaf");
  top->addChild(mid);
  mid->addChild(leaf);
  std::vector<std::string> log;
  for (auto& o : {top, mid, leaf}) {
    // The listeners capture a plain pointer. A shared one would have the object own a listener
    // that owns the object, and neither would be freed.
    auto* p = o.get();
    o->addEventListener(rt::Event::ADDED_TO_STAGE, [&log, p](rt::Event& e) {
      // Each object must be the target of its own event; a "?" in the log would mean that it heard
      // somebody else's.
      log.push_back("+" + p->name() + (e.target() == p ? "" : "?"));
      EXPECT_NE(p->stage(), nullptr);
    });
    o->addEventListener(rt::Event::REMOVED_FROM_STAGE, [&log, p](rt::Event&) {
      log.push_back("-" + p->name());
      EXPECT_NE(p->stage(), nullptr);  // still on the stage while it hears of it
    });
  }
  stage->addChild(top);
  EXPECT_EQ(log, (std::vector<std::string>{"+top", "+mid", "+leaf"}));
  log.clear();
  stage->removeChild(top);
  EXPECT_EQ(log, (std::vector<std::string>{"-top", "-mid", "-leaf"}));
  // Only after the departure events have gone out does the subtree lose its stage.
  EXPECT_EQ(leaf->stage(), nullptr);
  log.clear();
  auto extra = named("extra");
  extra->addEventListener(rt::Event::ADDED_TO_STAGE, [&log](rt::Event&) { log.push_back("+extra"); });
  mid->addChild(extra);  // off the stage: nothing
  EXPECT_TRUE(log.empty());
}

// An event runs down from the stage through the capture listeners, reaches the target, and bubbles
// back up.
TEST_F(DisplayListTest, EventsCaptureTargetAndBubbleWithPriorities) {
  auto parent = named("parent"), child = named("child");
  stage->addChild(parent);
  parent->addChild(child);
  std::vector<std::string> log;
  auto rec = [&log](std::string tag) {
    return rt::EventListener([&log, tag](rt::Event&) { log.push_back(tag); });
  };
  stage->addEventListener("ping", rec("stage-capture"), true);
  parent->addEventListener("ping", rec("parent-capture"), true);
  // Registered before the listener with priority 5 but called after it, which shows that the
  // priority decides and not the order of registration.
  child->addEventListener("ping", rec("child-low"), false, -1);
  child->addEventListener("ping", rec("child-high"), false, 5);
  parent->addEventListener("ping", rec("parent-bubble"));
  stage->addEventListener("ping", rec("stage-bubble"));
  // The second argument makes the event bubble; the last two entries of the expected log depend on
  // it.
  rt::Event e("ping", true);
  child->dispatchEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"stage-capture", "parent-capture", "child-high", "child-low",
                                           "parent-bubble", "stage-bubble"}));
}

TEST_F(DisplayListTest, EnterFrameReachesListenersOnAndOffTheStage) {
  auto on = named("on"), off = named("off");
  stage->addChild(on);
  int onCount = 0, offCount = 0;
  // Kept under a name because the same listener is needed again to remove it.
  rt::EventListener offListener = [&offCount](rt::Event&) { ++offCount; };
  on->addEventListener(rt::Event::ENTER_FRAME, [&onCount](rt::Event&) { ++onCount; });
  off->addEventListener(rt::Event::ENTER_FRAME, offListener);
  // A frame lasts 33.3 ms, so the 30th comes at 1000 ms and the 31st only at 1033 ms. The spare 10
  // ms keep the count clear of rounding.
  advance(1010);  // 30 frames
  EXPECT_EQ(onCount, 30);
  EXPECT_EQ(offCount, 30);
  off->removeEventListener(rt::Event::ENTER_FRAME, offListener);
  off.reset();
  // Now 1110 ms in all: the 33rd frame is due at 1100 ms, which gives three more calls for the
  // object that still listens.
  advance(100);
  EXPECT_EQ(onCount, 33);
  EXPECT_EQ(offCount, 30);
}

TEST_F(DisplayListTest, CoordinatesBoundsAndSizes) {
  auto outer = named("outer");
  outer->setX(100);
  outer->setY(50);
  outer->setScaleX(2);
  outer->setScaleY(2);
  stage->addChild(outer);
  auto box = std::make_shared<Shape>();
  box->graphics().beginFill(0xFF0000);
  box->graphics().drawRect(0, 0, 40, 20);
  box->setX(10);
  outer->addChild(box);

  // From the inside out: x is (5 + 10) * 2 + 100 = 130 and y is 5 * 2 + 50 = 60.
  EXPECT_EQ(box->localToGlobal({5, 5}), (Point{130, 60}));
  EXPECT_EQ(box->globalToLocal({130, 60}), (Point{5, 5}));
  // Bounds depend on whose coordinates are asked for. On the stage the 40 by 20 box is doubled and
  // starts at 10 * 2 + 100 = 120; in outer's own coordinates, on the next line, outer's scale and
  // position do not count.
  EXPECT_EQ(box->getBounds(stage.get()), (Rectangle{120, 50, 80, 40}));
  EXPECT_EQ(outer->getBounds(outer.get()), (Rectangle{10, 0, 40, 20}));
  EXPECT_DOUBLE_EQ(outer->width(), 80);

  // Setting a width changes the scale, not the drawing: 80 / 40 = 2.
  box->setWidth(80);  // scales to the size
  EXPECT_DOUBLE_EQ(box->scaleX(), 2);
  EXPECT_DOUBLE_EQ(box->width(), 80);

  // Angles are kept in the range around zero, so 270 reads back as -90. The quarter turn swaps the
  // sides, making the scaled width of 80 the height; the sizes are compared with a tolerance
  // because the rotation is computed in floating point.
  box->setRotation(270);
  EXPECT_DOUBLE_EQ(box->rotation(), -90);
  EXPECT_NEAR(box->width(), 20, 1e-9);
  EXPECT_NEAR(box->height(), 80, 1e-9);

  auto empty = std::make_shared<Sprite>();
  // The content has no width, so no scale could reach 50 and the old one stays.
  empty->setWidth(50);  // nothing to scale
  EXPECT_DOUBLE_EQ(empty->scaleX(), 1);
}

// Compares the two modes of hitTestPoint on a rotated bar, where the upright box around it covers
// much more than the bar itself.
TEST_F(DisplayListTest, HitTestPointByBoundsUsesTheBoxInStageCoordinates) {
  auto holder = named("holder");
  holder->setX(50);
  stage->addChild(holder);
  auto bar = std::make_shared<Shape>();
  bar->graphics().beginFill(0);
  bar->graphics().drawRect(0, 0, 100, 20);
  bar->setX(150);
  bar->setY(200);
  bar->setRotation(45);  // on the stage its box spans x 185.9 to 270.7, y 200 to 284.9
  holder->addChild(bar);
  // For (265, 205) the offset from the bar's origin at (200, 200) is (65, 5). Turned back by 45
  // degrees this is about (49.5, -42.4), above the bar's 0 to 20, so only the box is hit.
  struct Case {
    double x, y;
    bool byBounds, byShape;
  } cases[] = {
      {230, 240, true, true},    // on the bar
      {265, 205, true, false},   // a corner of the box the bar does not cover
      {190, 280, true, false},   // the opposite corner
      {300, 300, false, false},  // outside the box
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bar->hitTestPoint(c.x, c.y, false), c.byBounds) << c.x << "," << c.y;
    EXPECT_EQ(bar->hitTestPoint(c.x, c.y, true), c.byShape) << c.x << "," << c.y;
  }
}

// Code that catches these errors may look at the number, the class name or the text, so all three
// are compared.
TEST_F(DisplayListTest, ChildErrorsCarryTheRuntimeTextIdAndName) {
  auto box = named("box");
  auto child = named("child");
  box->addChild(child);
  struct Case {
    std::function<void()> call;
    int id;
    const char* name;
    const char* text;
  } cases[] = {
      {[&] { box->getChildAt(1); }, 2006, "RangeError", "The supplied index is out of bounds."},
      {[&] { box->addChild(nullptr); }, 2007, "TypeError", "Parameter child must be non-null."},
      {[&] { box->removeChild(named("stranger")); }, 2025, "ArgumentError",
       "The supplied DisplayObject must be a child of the caller."},
      {[&] { child->addChild(box); }, 2150, "ArgumentError",
       "An object cannot be added as a child of itself or of one of its children."},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Without this a call that throws nothing would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.id;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.errorID(), c.id);
      EXPECT_EQ(e.name(), c.name);
      EXPECT_EQ(e.message(), c.text);
    }
  }
}

// The result of setProperty tells whether the name was accepted, so unknown and read-only names
// give false instead of an error.
TEST_F(DisplayListTest, PropertiesByName) {
  auto s = std::make_shared<Sprite>();
  // The text is converted to the property's own type: "12.5" is read back as the number 12.5
  // below.
  EXPECT_TRUE(s->setProperty("x", rt::Value("12.5")));
  EXPECT_TRUE(s->setProperty("visible", false));
  EXPECT_TRUE(s->setProperty("name", "hero"));
  EXPECT_TRUE(s->setProperty("alpha", 0.5));
  EXPECT_TRUE(s->setProperty("mouseChildren", false));
  EXPECT_FALSE(s->setProperty("noSuchField", 1));
  EXPECT_FALSE(s->setProperty("numChildren", 3));  // read-only
  EXPECT_DOUBLE_EQ(s->x(), 12.5);
  EXPECT_FALSE(s->visible());
  EXPECT_EQ(s->name(), "hero");
  EXPECT_FALSE(s->mouseChildren());
  EXPECT_EQ(s->getProperty("alpha")->toNumber(), 0.5);

  auto tf = std::make_shared<TextField>();
  EXPECT_TRUE(tf->setProperty("text", "abc"));
  EXPECT_EQ(tf->getProperty("text")->toString(), "abc");
  EXPECT_TRUE(tf->setProperty("width", 200));
  EXPECT_DOUBLE_EQ(tf->width(), 200);
  EXPECT_DOUBLE_EQ(tf->scaleX(), 1);  // a text field's width is its box

  auto grey = std::make_shared<ColorMatrixFilter>();
  // The filter list crosses as an array of values and must come back as one, with the typed list
  // in between.
  EXPECT_TRUE(s->setProperty("filters", rt::Value::array({rt::Value(grey)})));
  ASSERT_EQ(s->filters().size(), 1u);
  EXPECT_EQ(s->getProperty("filters")->size(), 1u);
}

TEST_F(DisplayListTest, MovieClipFramesLabelsAndPlaying) {
  auto clip = std::make_shared<MovieClip>();
  auto star = named("star"), moon = named("moon");
  // The vector counts from 0 but the clip's frames from 1, so frames[1] is frame 2. The fourth
  // entry stays empty and is a frame without timeline children.
  std::vector<std::vector<FramePlacement>> frames(4);
  // A placement gives the child, then an optional matrix, alpha and name. Frame 2 below moves star
  // to x 2 and shows moon at alpha 0.5.
  frames[0] = {{star, Matrix::translation(1, 0), std::nullopt, std::string("star")}};
  frames[1] = {{star, Matrix::translation(2, 0), std::nullopt, std::string("star")},
               {moon, std::nullopt, 0.5, std::string("moon")}};
  frames[2] = {{moon, std::nullopt, std::nullopt, std::nullopt}};
  clip->setTimeline(std::move(frames), {{"open", 2}, {"close", 4}});
  // This child belongs to no frame. Timeline changes must leave it in place, above the placed
  // children.
  clip->addChild(named("byCode"));
  EXPECT_EQ(clip->totalFrames(), 4);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_TRUE(clip->isPlaying());
  EXPECT_EQ(clip->getChildByName("star"), star);
  EXPECT_EQ(clip->getChildByName("moon"), nullptr);

  std::vector<int> scripts;
  // The script index counts from 0, so 2 means frame 3, as the recorded value shows later.
  clip->addFrameScript(2, [&] { scripts.push_back(clip->currentFrame()); });
  clip->gotoAndStop("open");
  EXPECT_EQ(clip->currentFrame(), 2);
  EXPECT_EQ(clip->currentLabel(), "open");
  EXPECT_EQ(names(*clip), (std::vector<std::string>{"star", "moon", "byCode"}));
  EXPECT_DOUBLE_EQ(star->x(), 2);
  EXPECT_DOUBLE_EQ(moon->alpha(), 0.5);

  // The script runs within this call, without waiting for a loop turn. star has no placement in
  // frame 3 and is removed.
  clip->gotoAndPlay(3);
  EXPECT_EQ(scripts, (std::vector<int>{3}));
  EXPECT_EQ(names(*clip), (std::vector<std::string>{"moon", "byCode"}));
  EXPECT_EQ(clip->currentLabel(), "open");  // the nearest label before
  advance(34);                              // one stage frame
  EXPECT_EQ(clip->currentFrame(), 4);
  EXPECT_EQ(clip->currentFrameLabel(), "close");
  advance(34);
  EXPECT_EQ(clip->currentFrame(), 1);  // wraps
  clip->stop();
  advance(100);
  EXPECT_EQ(clip->currentFrame(), 1);
  // An unknown label throws, while a number past the end, on the next line, is held to the last
  // frame.
  EXPECT_THROW(clip->gotoAndStop("nowhere"), rt::Error);
  clip->gotoAndStop(99);
  EXPECT_EQ(clip->currentFrame(), 4);

  // A clip without a timeline still counts as one frame, so its current frame is 1 and not 0.
  auto plain = std::make_shared<MovieClip>();
  EXPECT_EQ(plain->totalFrames(), 1);
  EXPECT_EQ(plain->currentFrame(), 1);
}

// The stage has no clock of its own: a rate set on it must arrive at the main loop, which times
// the frames.
TEST_F(DisplayListTest, TheStageFrameRateDrivesTheLoop) {
  EXPECT_DOUBLE_EQ(stage->frameRate(), 30);
  stage->setFrameRate(60);
  EXPECT_DOUBLE_EQ(rt::Loop::main().frameRate(), 60);
}
