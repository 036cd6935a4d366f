// The tutorial overlays: the input lock with its own hand and bubble, the two pointing hands, the
// stage positions and the guide pictures.
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "ui/VFlashScene.h"

namespace {

// Drives the tutorial overlays with simulated presses and reads back through GuideProbe where the
// lock, bubbles, hands and rings ended up. In the probe calls, hand 0 belongs to the lock, 1 and 2
// are the two pointing hands, and bubbleShown(true) is the lock's bubble. The fixture's grey
// sprite lies under the whole stage, so pressesBelow tells a press that the overlays let through
// from one they caught. Positions are in stage coordinates.
class GuideOverlaysTest : public GuideTest {};

TEST_F(GuideOverlaysTest, TheOverlaysSitOnTheAboveLayerInOrderWithTheBubbleAndHandsHidden) {
  auto& g = GuideProbe::guides();
  auto above = VFlashRootNode::o()->aboveLayer();
  // Later children are drawn over earlier ones, so this order puts the lock at the bottom and the
  // two pointing hands over everything else.
  std::vector<const fl::DisplayObject*> expected = {g.lockButtonView().get(), g.textIntroduceView().get(),
                                                    g.guideAlert().get(),
                                                    g.gestureView().get(), g.gestureView2().get()};
  std::vector<const fl::DisplayObject*> children;
  for (int i = 0; i < above->numChildren(); ++i) children.push_back(above->getChildAt(i).get());
  EXPECT_EQ(children, expected);
  EXPECT_FALSE(GuideProbe::bubbleShown(false));
  EXPECT_FALSE(GuideProbe::handShown(1));
  EXPECT_FALSE(GuideProbe::handShown(2));
  EXPECT_FALSE(GuideProbe::handShown(0));
  EXPECT_FALSE(GuideProbe::bubbleShown(true));
}

TEST_F(GuideOverlaysTest, ARectangleLockNeedsAPressAndReleaseWellInside) {
  int calls = 0;
  // The open rectangle runs from 100 to 300 across and from 100 to 180 down. A press at (105, 140)
  // is inside it, but 5 from the left edge, so it passes through without firing the callback.
  GuideProbe::guides().manuLock(100, 100, 200, 80, 1, "", 0, 0, [&] { ++calls; });
  struct Step {
    const char* what;
    double downX, downY, upX, upY;
    int calls, below;
    bool armed;
  };
  // The steps share one lock and run in order, so calls and below are running totals. Below rises
  // with each press inside the rectangle, whether or not the callback runs, because the lock
  // blocks just the area around it.
  const Step steps[] = {
      {"outside: caught by the fills", 50, 50, 50, 50, 0, 0, true},
      {"inside but within 10 of the edge", 105, 140, 105, 140, 0, 1, true},
      {"pressed inside, released outside", 150, 140, 400, 400, 0, 2, true},
      {"pressed and released well inside", 150, 140, 150, 140, 1, 3, false},
      {"once only", 150, 140, 150, 140, 1, 4, false},
  };
  for (const auto& s : steps) {
    press(s.downX, s.downY);
    release(s.upX, s.upY);
    EXPECT_EQ(calls, s.calls) << s.what;
    EXPECT_EQ(pressesBelow, s.below) << s.what;
    EXPECT_EQ(GuideProbe::lockArmed(), s.armed) << s.what;
  }
  EXPECT_TRUE(GuideProbe::lockDrawn()) << "the drawing stays after the call";
}

TEST_F(GuideOverlaysTest, ALockWithoutCallbackOnlyLetsPressesInsideThrough) {
  GuideProbe::guides().manuLock(100, 100, 200, 80, 0);
  tapAt(50, 50);
  tapAt(900, 600);
  EXPECT_EQ(pressesBelow, 0);
  tapAt(150, 140);
  EXPECT_EQ(pressesBelow, 1);
  // With no callback there is nothing to arm, yet the lock still catches the presses outside its
  // rectangle.
  EXPECT_FALSE(GuideProbe::lockArmed());
  EXPECT_FALSE(GuideProbe::handShown(0)) << "gesture 0: no hand";
}

TEST_F(GuideOverlaysTest, TheLocksHandTakesTheFrameAndAnchorOfItsType) {
  struct Case {
    int type;
    int frame;
    fl::Point place;
  };
  // The anchors come from the rectangle (100, 100, 200, 80): the middle of the left edge is (100,
  // 100 + 80 / 2), of the right edge (100 + 200, 140), and of the bottom edge (200, 100 + 80).
  // Type 5 has no anchor of its own and shows what type 4 left, so the order of these rows
  // matters.
  const Case cases[] = {
      {1, 1, {100, 140}},
      {2, 2, {300, 140}},
      {3, 3, {200, 180}},
      {4, 3, {300, 140}},  // like 2; the hand has three frames
      {5, 3, {300, 140}},  // stays where it was
      {GestureView::GESTURE_DOWN, 1, {100, 140}},
  };
  // There is no unlock between the cases: each manuLock moves the same hand, and the place left by
  // the previous case carries over.
  for (const auto& c : cases) {
    GuideProbe::guides().manuLock(100, 100, 200, 80, c.type);
    EXPECT_TRUE(GuideProbe::handShown(0)) << c.type;
    EXPECT_EQ(GuideProbe::handFrame(0), c.frame) << c.type;
    EXPECT_FALSE(GuideProbe::handPlaying(0)) << c.type;
    EXPECT_EQ(GuideProbe::handPlace(0), c.place) << c.type;
    EXPECT_FALSE(GuideProbe::ringDrawn(0)) << "the lock's hand has no ring";
    EXPECT_EQ(GuideProbe::handParent(0), GuideProbe::guides().lockButtonView().get());
  }
}

TEST_F(GuideOverlaysTest, AnObjectLockCoversTheTargetAsShownAndGrowsByTheOffsets) {
  auto holder = box(VFlashRootNode::o()->normalLayer(), 280, 190, 1, 1);
  // The target's origin lands at (280 + 20, 190 + 10) = (300, 200), and the scale of 2 turns its
  // 50 x 40 drawing into 100 x 80. Offsets of 20 and 10 then move the lock's corner by 10 and 5.
  auto target = box(holder, 20, 10, 50, 40);
  target->setScaleX(2);
  target->setScaleY(2);
  int calls = 0;
  GuideProbe::guides().autoLock(target, 1, "", 0, 0, 20, 10, [&] { ++calls; });
  // shown 100 x 80 at (300, 200); half of each offset on every side.
  EXPECT_EQ(GuideProbe::lockRect(), (fl::Rectangle{290, 195, 120, 90}));
  EXPECT_EQ(GuideProbe::handPlace(0), (fl::Point{300, 240})) << "the hand points without the offsets";
  tapAt(100, 100);
  EXPECT_EQ(calls, 0);
  tapAt(320, 220);
  EXPECT_EQ(calls, 1);
}

// A tip or a pointer goes where its target is drawn, however the containers above it are placed, scaled
// or turned, and wherever the target's content lies from its own origin (a guide picture drawn away from
// its corner).
TEST_F(GuideOverlaysTest, LocksAndHandsFollowTheTargetThroughTransformedContainers) {
  // In the "both scaled" row the corner is 100 + 30 * 2 = 160 and 50 + 20 * 2 = 90, and the size
  // is 60 * 2 * 0.5 by 40 * 2 * 0.5. In the turned row, 90 degrees sends a local (x, y) to (-y,
  // x), so the drawing spans 460 to 500 across and 100 to 160 down, and its width and height swap.
  struct Case {
    const char* what;
    double outerX, outerY, outerScale, outerTurn;  // the outer container
    double innerX, innerY, innerScale;             // a container inside it
    double contentX, contentY, w, h;               // the target's drawing, from its own origin
    fl::Rectangle shown;                           // where the player sees it
  } cases[] = {
      {"placed containers", 100, 50, 1, 0, 30, 20, 1, 0, 0, 60, 40, {130, 70, 60, 40}},
      {"a scaled container", 100, 50, 2, 0, 30, 20, 1, 0, 0, 60, 40, {160, 90, 120, 80}},
      {"both scaled", 100, 50, 2, 0, 30, 20, 0.5, 0, 0, 60, 40, {160, 90, 60, 40}},
      {"content away from the origin", 0, 0, 1, 0, 0, 0, 1, 400, 300, 200, 80, {400, 300, 200, 80}},
      {"a turned container", 500, 100, 1, 90, 0, 0, 1, 0, 0, 60, 40, {460, 100, 40, 60}},
  };
  auto& g = GuideProbe::guides();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto outer = box(VFlashRootNode::o()->normalLayer(), c.outerX, c.outerY, 1, 1);
    // box() paints the sprite it returns. Clearing that leaves a bare container, so the target's
    // drawing is the one thing to measure and press.
    outer->graphics().clear();
    outer->setScaleX(c.outerScale);
    outer->setScaleY(c.outerScale);
    outer->setRotation(c.outerTurn);
    auto inner = box(outer, c.innerX, c.innerY, 1, 1);
    inner->graphics().clear();
    inner->setScaleX(c.innerScale);
    inner->setScaleY(c.innerScale);
    // Built by hand because box() draws from the sprite's own origin, and one case needs content
    // that starts at (400, 300).
    auto target = std::make_shared<fl::Sprite>();
    target->graphics().beginFill(0xFF0000);
    target->graphics().drawRect(c.contentX, c.contentY, c.w, c.h);
    target->graphics().endFill();
    inner->addChild(target);

    int calls = 0;
    // Zero offsets make the lock's rectangle equal the shown one, so it can be compared directly.
    g.autoLock(target, 1, "", 0, 0, 0, 0, [&] { ++calls; });
    const fl::Rectangle lock = GuideProbe::lockRect();
    EXPECT_NEAR(lock.x, c.shown.x, 1e-6);
    EXPECT_NEAR(lock.y, c.shown.y, 1e-6);
    EXPECT_NEAR(lock.width, c.shown.width, 1e-6);
    EXPECT_NEAR(lock.height, c.shown.height, 1e-6);
    // The lock's hand at the middle of the shown left edge; a press at the shown centre is the target's.
    const fl::Point hand = GuideProbe::handPlace(0);
    EXPECT_NEAR(hand.x, c.shown.x, 1e-6);
    EXPECT_NEAR(hand.y, c.shown.y + c.shown.height / 2, 1e-6);
    // Even the narrowest shown rectangle is 40 across, so its centre is 20 from the edge and clear
    // of the strip where a press does not count.
    tapAt(c.shown.x + c.shown.width / 2, c.shown.y + c.shown.height / 2);
    EXPECT_EQ(calls, 1);
    g.unlock();

    // The pointing hand (type 3: the middle of the bottom edge) and its ring around the same rectangle.
    g.autoPoint(target, 3, false, true, VFlashRootNode::o()->aboveLayer());
    const fl::Point pointed = GuideProbe::handPlace(1);
    EXPECT_NEAR(pointed.x, c.shown.x + c.shown.width / 2, 1e-6);
    EXPECT_NEAR(pointed.y, c.shown.y + c.shown.height, 1e-6);
    // The line is centred on the rectangle's edge, so half of its 5 lies outside on each side: a
    // rectangle at 130 and 60 wide gives a ring from 127.5, 65 wide.
    const fl::Rectangle ring = GuideProbe::ringBounds(1);
    EXPECT_NEAR(ring.x, c.shown.x - 2.5, 1e-6) << "line 5 thick through the bounds";
    EXPECT_NEAR(ring.width, c.shown.width + 5, 1e-6);
    g.hideAutoPoint();
    // Takes the target off the stage with its containers, so that it cannot cover the next case's
    // target.
    outer->parent()->removeChild(outer);
  }
}

TEST_F(GuideOverlaysTest, UnlockClearsTheOverlaysButAnArmedCallbackStillFires) {
  int calls = 0;
  GuideProbe::guides().manuLock(100, 100, 200, 80, 2, "tap here", 0, 250, [&] { ++calls; });
  EXPECT_TRUE(GuideProbe::bubbleShown(true));
  EXPECT_EQ(GuideProbe::bubbleText(true), "tap here");
  GuideProbe::guides().unlock();
  EXPECT_FALSE(GuideProbe::lockDrawn());
  EXPECT_FALSE(GuideProbe::handShown(0));
  EXPECT_FALSE(GuideProbe::bubbleShown(true));
  // The drawing and the armed callback are separate states, and unlock clears just the first. The
  // rectangle is remembered too, which is why the press at (150, 140) below still counts.
  EXPECT_TRUE(GuideProbe::lockArmed());
  tapAt(150, 140);
  EXPECT_EQ(calls, 1);
}

TEST_F(GuideOverlaysTest, TheLocksBubbleTakesNoPresses) {
  // The open area is the whole stage, so the lock's fills have nothing to catch and the bubble
  // alone could stop the press.
  GuideProbe::guides().manuLock(0, 0, 960, 640, 0, "a bubble over the open area", 300, 300);
  ASSERT_TRUE(GuideProbe::bubbleShown(true));
  tapAt(480, 330);  // on the bubble's window
  EXPECT_EQ(pressesBelow, 1);
  EXPECT_TRUE(GuideProbe::bubbleShown(true));
}

TEST_F(GuideOverlaysTest, AutoPointGoesIntoTheParentOrTheNearestScenesAboveLayer) {
  auto scene = std::make_shared<VFlashLayerScene>();
  VFlashRootNode::o()->normalLayer()->addChild(scene);
  auto holder = box(scene->normalLayer(), 100, 50, 1, 1);
  auto target = box(holder, 10, 20, 80, 40);
  auto& g = GuideProbe::guides();

  // No parent is given, so the hand looks upwards from the target, through holder and the scene's
  // normal layer, to the scene that owns them.
  g.autoPoint(target, 2);
  EXPECT_EQ(GuideProbe::handParent(1), scene->aboveLayer().get());
  EXPECT_TRUE(GuideProbe::handShown(1));
  EXPECT_EQ(GuideProbe::handFrame(1), 2);
  // The target is shown at (110, 70) and is 80 x 40, so the middle of its right edge is (110 + 80,
  // 70 + 20).
  EXPECT_EQ(GuideProbe::handPlace(1), (fl::Point{190, 90}));
  EXPECT_EQ(GuideProbe::ringBounds(1), (fl::Rectangle{107.5, 67.5, 85, 45})) << "line 5 thick through the bounds";

  auto parent = box(VFlashRootNode::o()->normalLayer(), 0, 0, 1, 1);
  // An explicit parent wins over the scene's above layer, although the target still sits in that
  // scene. With these two flags the ring is left out; the transformed-container test passes them
  // the other way round and gets one.
  g.autoPoint(target, 3, true, false, parent);
  EXPECT_EQ(GuideProbe::handParent(1), parent.get());
  EXPECT_FALSE(GuideProbe::ringDrawn(1));

  // This box hangs straight on the root's normal layer with no scene above it, which forces the
  // fallback and its log line.
  auto loose = box(VFlashRootNode::o()->normalLayer(), 5, 5, 10, 10);
  g.autoPoint(loose, 1);
  EXPECT_EQ(GuideProbe::handParent(1), VFlashRootNode::o()->aboveLayer().get());
  EXPECT_TRUE(logged("GestureView.autoPoint: the target is in no scene; the hand goes on the root's above layer"));

  g.hideAutoPoint();
  EXPECT_FALSE(GuideProbe::handShown(1));
  EXPECT_FALSE(GuideProbe::ringDrawn(1)) << "hide clears the ring";
}

// What the hand points at now: an object after autoPoint, a bare rectangle after manuPoint (a reader
// of the hand, like the guide follower, must not take the object of an earlier autoPoint for it).
TEST_F(GuideOverlaysTest, TheHandKnowsWhetherItPointsAtAnObjectOrABareRectangle) {
  auto target = box(VFlashRootNode::o()->normalLayer(), 100, 100, 40, 40);
  auto& g = GuideProbe::guides();
  const auto& hand = *g.gestureView();
  const std::weak_ptr<fl::DisplayObject> none;
  // lock() gives null both for a weak pointer that was never set and for one whose object has
  // died. Comparing owners separates them: an expired pointer keeps its old owner and differs from
  // none, while an empty one is equivalent to it.
  auto bare = [&] { return !hand.target().owner_before(none) && !none.owner_before(hand.target()); };

  g.autoPoint(target, 2);
  EXPECT_EQ(hand.target().lock(), target);
  EXPECT_FALSE(hand.pointed().isEmpty());

  g.manuPoint(180, 310, 60, 400, 2);
  EXPECT_TRUE(bare()) << "the object of the earlier autoPoint is no longer what the hand points at";
  EXPECT_EQ(hand.pointed(), (fl::Rectangle{180, 310, 60, 400}));

  {
    auto passing = box(VFlashRootNode::o()->normalLayer(), 10, 10, 20, 20);
    g.autoPoint(passing, 1);
    // The layer and the local variable hold the sprite, so it dies at the end of this block,
    // provided the hand does not keep it alive.
    VFlashRootNode::o()->normalLayer()->removeChild(passing);
  }
  EXPECT_FALSE(bare()) << "a hand whose object is gone still points at an object";
  EXPECT_EQ(hand.target().lock(), nullptr);
  g.hideAutoPoint();
}

TEST_F(GuideOverlaysTest, TheSecondHandHasItsOwnHide) {
  auto target = box(VFlashRootNode::o()->normalLayer(), 100, 100, 40, 40);
  auto& g = GuideProbe::guides();
  g.autoPoint2(target, 1);
  EXPECT_TRUE(GuideProbe::handShown(2));
  EXPECT_TRUE(GuideProbe::ringDrawn(2));
  // Hides the first hand, which must leave the second one and its target alone.
  g.hideAutoPoint();
  EXPECT_TRUE(GuideProbe::handShown(2));
  // The first hand was hidden above and has to stay so: autoPoint3 must not bring it back.
  g.autoPoint3(target, 1);
  EXPECT_FALSE(GuideProbe::handShown(1));
  g.hideAutoPoint2();
  EXPECT_FALSE(GuideProbe::handShown(2));
}

TEST_F(GuideOverlaysTest, AGuidePictureIsOneObjectThatClicksOncePerPress) {
  auto& g = GuideProbe::guides();
  auto pic = g.getGuideAsset("guide5");
  ASSERT_TRUE(pic);
  // Asking again returns the same object, so a caller that adds it to a layer moves the one
  // picture instead of making a copy.
  EXPECT_EQ(g.getGuideAsset("guide5"), pic);
  EXPECT_EQ(GuideProbe::pictureParent("guide5"), nullptr) << "the caller places it";
  VFlashRootNode::o()->topLayer()->addChild(pic);
  tapAt(470, 300);
  // The picture was requested twice before this single tap. A click listener added on each request
  // would count 2 here.
  EXPECT_EQ(sounds->count("s_click"), 1u);
  for (const char* name : {"guide1", "battleGuide_soldier", "battleGuide1", "battleGuide2", "battleGuide1_1",
                           "battleGuideNew", "battleGuideBefore", "carddeckedit", "towerGuide", "cardupgrade",
                           "cardheroupgrade", "cardshowview"})
    EXPECT_TRUE(g.getGuideAsset(name)) << name;
  // An unknown name gives a null pointer, so a caller has to check the result before placing it.
  EXPECT_FALSE(g.getGuideAsset("guide99"));
}

}  // namespace
