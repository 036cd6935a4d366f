/*
 * Builds small trees of display objects inside each test and compares what comes out with
 * hand-worked results. Order is observed through listeners that append object names to a vector: a
 * test changes the tree, broadcasts a frame or attaches to the stage, then compares the vector.
 * Looks are observed by rendering an object with cairo onto a tiny black bitmap and reading one
 * pixel back. Geometry, hit testing and the juggler are asked directly. Many checks run in
 * sequence on one tree, so a step starts from the state the step before it left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "gpu/ColorMatrixFilter.h"
#include "gpu/Image.h"
#include "gpu/Juggler.h"
#include "gpu/Log.h"
#include "gpu/Texture.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

std::shared_ptr<Sprite> named(const std::string& n) {
  auto s = std::make_shared<Sprite>();
  s->setName(n);
  return s;
}

std::vector<std::string> names(const DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (const auto& k : c.children()) out.push_back(k->name());
  return out;
}

// A container that counts what reaches its addChildAt.
class CountingContainer : public Sprite {
 public:
  // Raised before the base class runs, so it counts calls that arrive, whether or not the base
  // then accepts the child.
  int adds = 0;
  std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index) override {
    ++adds;
    return Sprite::addChildAt(std::move(child), index);
  }
};

// Two pixels wide: red on the left, blue on the right.
std::shared_ptr<fl::BitmapData> redBlue() {
  // Starts fully transparent, so both pixels are written with alpha FF to be opaque.
  auto bd = std::make_shared<fl::BitmapData>(2, 1, true, 0);
  bd->setPixel32(0, 0, 0xFFFF0000);
  bd->setPixel32(1, 0, 0xFF0000FF);
  return bd;
}

// Renders obj at (0, 0) on a 4 x 4 black surface and answers the pixel at (x, y).
uint32_t pixelAfterDrawing(const DisplayObject& obj, int x, int y) {
  // The surface is opaque black, so a pixel that nothing drew on reads 0. The caller hands render
  // the object's own matrix and alpha, which is how position, scale and transparency get into the
  // result. The mask at the end drops the alpha byte, so expectations are written as plain
  // 0xRRGGBB.
  auto bd = std::make_shared<fl::BitmapData>(4, 4, false, 0xFF000000);
  cairo_t* cr = cairo_create(bd->surface());
  obj.render(cr, obj.transformationMatrix(), obj.alpha());
  cairo_destroy(cr);
  cairo_surface_mark_dirty(bd->surface());
  return bd->getPixel32(x, y) & 0xFFFFFF;
}

struct Counter : IAnimatable {
  double total = 0;
  // Called after the time has been added, so a test can alter the juggler in the middle of its
  // step while this object's own total is already settled.
  std::function<void()> during;
  void advanceTime(double s) override {
    total += s;
    if (during) during();
  }
};

}  // namespace

class SceneGraphTest : public ManualLoopTest {};

// The third call adds a child that is already there: a leaves place 0 and goes in again at the
// end, giving b, a, and it still counts as a third pass through addChildAt.
TEST_F(SceneGraphTest, EveryAdditionGoesThroughAddChildAtAndReAddingMovesOnTop) {
  auto c = std::make_shared<CountingContainer>();
  auto a = named("a"), b = named("b");
  c->addChild(a);
  c->addChild(b);
  c->addChild(a);
  EXPECT_EQ(c->adds, 3);
  EXPECT_EQ(names(*c), (std::vector<std::string>{"b", "a"}));
  // With two children in the container, 5 lies beyond the end; the call must throw and not clamp
  // the index.
  EXPECT_THROW(c->addChildAt(named("x"), 5), rt::Error);
}

TEST_F(SceneGraphTest, AddedToStageReachesTheWholeSubtreeParentsFirst) {
  auto stage = std::make_shared<Stage>();
  auto a = named("a"), b = named("b"), c = named("c");
  // The subtree is joined up before it meets the stage, so one addChild further down has to tell
  // three levels at once.
  a->addChild(b);
  b->addChild(c);
  std::vector<std::string> heard;
  for (auto& o : {a, b, c}) {
    // The listener captures a bare pointer: a shared_ptr stored in the object's own listener would
    // make the object keep itself alive.
    auto* raw = o.get();
    o->addEventListener(Event::ADDED_TO_STAGE, [&heard, raw](Event&) { heard.push_back(raw->name()); });
    o->addEventListener(Event::REMOVED_FROM_STAGE,
                        [&heard, raw](Event&) { heard.push_back("-" + raw->name()); });
  }
  stage->addChild(a);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));
  heard.clear();
  // Only a is detached; b and c stay below it, yet they hear the removal too, again from the top
  // down.
  a->removeFromParent();
  EXPECT_EQ(heard, (std::vector<std::string>{"-a", "-b", "-c"}));
  EXPECT_EQ(a->parent(), nullptr);
}

// Frames reach the tree's listeners parents first, in the children's order, and every change between
// two frames shows on the next one: listeners added and removed, children added (also as quick
// children), removed, reordered, and objects freed.
TEST_F(SceneGraphTest, EnterFrameFollowsEveryChangeOfTheTreeAndItsListeners) {
  auto stage = std::make_shared<Stage>();
  auto a = named("a"), b = named("b"), c = named("c"), d = named("d");
  std::vector<std::string> heard;
  // The bare pointer matters here: the check further down that c is freed would fail if c's
  // listener owned c.
  auto listen = [&heard](const std::shared_ptr<DisplayObject>& o) {
    auto* raw = o.get();
    o->addEventListener(Event::ENTER_FRAME, [&heard, raw](Event&) { heard.push_back(raw->name()); });
  };
  // Empties the record, runs one frame and returns a copy of the names, so each expectation sees
  // that frame alone.
  auto frame = [&] {
    heard.clear();
    stage->broadcastEnterFrame(0.1);
    return heard;
  };
  using Names = std::vector<std::string>;
  stage->addChild(a);
  a->addChild(b);
  stage->addChild(c);
  for (auto& o : {a, b, c}) listen(o);
  EXPECT_EQ(frame(), (Names{"a", "b", "c"}));
  EXPECT_EQ(frame(), (Names{"a", "b", "c"})) << "a tree at rest";
  stage->setChildIndex(c, 0);
  EXPECT_EQ(frame(), (Names{"c", "a", "b"}));
  listen(d);
  EXPECT_EQ(frame(), (Names{"c", "a", "b"})) << "d is not on the stage";
  // d got its listener while off the stage; joining the tree is enough to have it heard, after its
  // parent b.
  b->addQuickChild(d);
  EXPECT_EQ(frame(), (Names{"c", "a", "b", "d"}));
  // Silencing a must not silence what is below it: b and d are still reached.
  a->removeEventListeners(Event::ENTER_FRAME);
  EXPECT_EQ(frame(), (Names{"c", "b", "d"}));
  b->removeQuickChild(d.get());
  EXPECT_EQ(frame(), (Names{"c", "b"}));
  a->removeFromParent();
  EXPECT_EQ(frame(), (Names{"c"}));
  // b comes back with a and still has its listener. a lost its own a few steps earlier, so it is
  // given a new one.
  stage->addChild(a);
  listen(a);
  EXPECT_EQ(frame(), (Names{"c", "a", "b"}));
  std::weak_ptr<DisplayObject> gone = c;
  // The stage and the local variable are the two owners of c. Once both let go the object is gone,
  // and the next frame must not try to call it.
  stage->removeChild(c);
  c.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(frame(), (Names{"a", "b"}));
  // A listener that takes the next object off the tree during a frame: that frame still reaches it, as
  // the listeners are listed before any is called; the next does not.
  a->addEventListener(Event::ENTER_FRAME, [&](Event&) { b->removeFromParent(); });
  EXPECT_EQ(frame(), (Names{"a", "b"}));
  // The listener on a runs again here and asks b to leave although b no longer has a parent, so
  // that call has to be harmless.
  EXPECT_EQ(frame(), (Names{"a"}));
}

// Listeners deep inside branches where nothing else listens: each change of such a branch, and each
// listener coming or going on an object deep in it, shows on the next frame; a change among objects
// that do not listen leaves the order as it was.
TEST_F(SceneGraphTest, EnterFrameFollowsListenersDeepInsideQuietBranches) {
  using Names = std::vector<std::string>;
  auto stage = std::make_shared<Stage>();
  // stage > left > (l1 > deep), quiet; stage > right > r1; spare is off the stage.
  auto left = named("left"), l1 = named("l1"), deep = named("deep"), right = named("right"), r1 = named("r1"),
       spare = named("spare"), spareKid = named("spareKid");
  stage->addChild(left);
  left->addChild(l1);
  l1->addChild(deep);
  stage->addChild(right);
  right->addChild(r1);
  spare->addChild(spareKid);
  std::vector<std::string> heard;
  // Kept in a variable because taking off a single listener needs the same one that was added; the
  // lambdas made by listen are not kept and could not be named again.
  EventListener second([&heard](Event&) { heard.push_back("deep again"); });
  auto listen = [&heard](const std::shared_ptr<DisplayObject>& o) {
    auto* raw = o.get();
    o->addEventListener(Event::ENTER_FRAME, [&heard, raw](Event&) { heard.push_back(raw->name()); });
  };
  auto frame = [&] {
    heard.clear();
    stage->broadcastEnterFrame(0.1);
    return heard;
  };
  // The cases run in order on one tree, so they can't be reordered or left out singly. For
  // example, moving left to place 1 gives right, left and so r1, deep; adding q at the end and
  // moving right to place 2 then gives left, q, right and so deep, r1. Disposing right silences r1
  // and deep but leaves them in the tree, which is why r1 can be heard again in the last case.
  struct Case {
    const char* change;
    std::function<void()> make;
    Names heard;
  } cases[] = {
      {"nothing listens", [] {}, {}},
      {"a listener deep in a branch", [&] { listen(deep); }, {"deep"}},
      {"one on the other branch", [&] { listen(r1); }, {"deep", "r1"}},
      {"the quiet-topped branch moved behind the other", [&] { stage->setChildIndex(left, 1); }, {"r1", "deep"}},
      {"a quiet object moved among quiet ones", [&] { stage->addChild(named("q")); stage->setChildIndex(right, 2); },
       {"deep", "r1"}},
      {"the middle of the branch moved over as a quick child", [&] { right->addQuickChild(l1); }, {"r1", "deep"}},
      {"a second listener on the same object", [&] { deep->addEventListener(Event::ENTER_FRAME, second); },
       {"r1", "deep", "deep again"}},
      {"that one taken off again", [&] { deep->removeEventListener(Event::ENTER_FRAME, second); }, {"r1", "deep"}},
      {"a branch made off the stage, listening, added at the front",
       [&] { listen(spareKid); stage->addQuickChildAt(spare, 0); }, {"spareKid", "r1", "deep"}},
      {"its container's children dropped without events", [&] { spare->clearChild(); }, {"r1", "deep"}},
      {"the branch holding two disposed", [&] { right->dispose(); }, {}},
      {"a listener again, on the container left over", [&] { listen(left); }, {"left"}},
      {"a listener added while the frame runs: from the next frame on",
       [&] {
         // The flag sits behind a shared pointer so that copies of the callable share it. It lets
         // only the first call add a listener; otherwise r1 would gain one more on each frame.
         left->addEventListener(Event::ENTER_FRAME, [&, once = std::make_shared<bool>(true)](Event&) {
           if (std::exchange(*once, false)) listen(r1);
         });
       },
       {"left"}},
      {"the frame after", [] {}, {"left", "r1"}},
  };
  for (const auto& c : cases) {
    // The change comes before the frame, so the expected names belong to the tree after it.
    c.make();
    EXPECT_EQ(frame(), c.heard) << c.change;
  }
}

// A branch taken off as a quick child takes the listeners deep in it along; one of its children that
// outlives the branch's top brings its own back when it is added again.
TEST_F(SceneGraphTest, EnterFrameFollowsAChildThatOutlivesItsContainer) {
  auto stage = std::make_shared<Stage>();
  auto box = named("box"), kid = named("kid"), grand = named("grand");
  int heard = 0;
  // The only listener sits two levels below box, so the count shows whether the whole branch is
  // followed and not just its top.
  grand->addEventListener(Event::ENTER_FRAME, [&heard](Event&) { ++heard; });
  kid->addChild(grand);
  box->addChild(kid);
  stage->addQuickChild(box);
  stage->broadcastEnterFrame(0.1);
  EXPECT_EQ(heard, 1);
  stage->removeQuickChild(box.get());
  box.reset();  // kid outlives it
  stage->broadcastEnterFrame(0.1);
  EXPECT_EQ(heard, 1);
  // kid was never taken out of box by hand; box was freed around it. Adding it to the stage must
  // work all the same and bring back grand's listener, raising the count from 1 to 2.
  stage->addChild(kid);
  stage->broadcastEnterFrame(0.1);
  EXPECT_EQ(heard, 2);
  kid->removeFromParent();
  stage->broadcastEnterFrame(0.1);
  EXPECT_EQ(heard, 2);
}

TEST_F(SceneGraphTest, PivotScaleAndRotationInRadiansPlaceTheObject) {
  Quad q(10, 20);
  q.setX(100);
  q.setY(50);
  q.setPivotX(5);
  q.setPivotY(10);
  // The pivot is the point that lands on x, y: (5, 10) inside the quad goes to (100, 50). Without
  // rotation this comes out exactly; after it, the sine and cosine are rounded, so the later
  // checks allow a tolerance.
  EXPECT_EQ(q.transformationMatrix().apply(5, 10), (Point{100, 50}));
  q.setRotation(std::numbers::pi / 2);
  Point p = q.transformationMatrix().apply(15, 10);  // 10 to the right of the pivot goes 10 down
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 60, 1e-9);
  // Width is measured after the transformation: a quarter turn stands the 10 x 20 quad on its
  // side, so it is 20 wide. With the rotation back at 0, asking for a width of 30 means a scale of
  // 30 / 10 = 3.
  EXPECT_NEAR(q.width(), 20, 1e-9);
  q.setRotation(0);
  q.setWidth(30);
  EXPECT_DOUBLE_EQ(q.scaleX(), 3);
}

TEST_F(SceneGraphTest, SkewsShearAsOnTheDisplayListWithTheRotationAdded) {
  // The display list folds a rotation into both skews; the scene graph keeps it apart.
  struct Case {
    double rotation, skewX, skewY;  // degrees
  } cases[] = {{0, 30, 30}, {0, 10, -20}, {0, 45, 0}, {30, 0, 0}, {15, 10, 40}, {-120, 45, -45}};
  // The scene graph takes radians and the display list's setSkew takes degrees, so only the quad's
  // angles are converted. For the case 15, 10, 40 the shape gets skews of 25 and 55 degrees, and
  // both matrices must agree.
  constexpr double deg = std::numbers::pi / 180;
  for (const auto& c : cases) {
    Quad q(10, 10);
    // Unequal scales make a swapped axis, or scale and skew applied in the wrong order, show up in
    // the four matrix terms.
    q.setScaleX(2), q.setScaleY(3);
    q.setRotation(c.rotation * deg);
    q.setSkewX(c.skewX * deg), q.setSkewY(c.skewY * deg);
    fl::Shape flat;
    flat.setScaleX(2), flat.setScaleY(3);
    flat.setSkew(c.rotation + c.skewX, c.rotation + c.skewY);
    const Matrix &got = q.transformationMatrix(), &want = flat.matrix();
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.skewX << " " << c.skewY);
    EXPECT_NEAR(got.a, want.a, 1e-12);
    EXPECT_NEAR(got.b, want.b, 1e-12);
    EXPECT_NEAR(got.c, want.c, 1e-12);
    EXPECT_NEAR(got.d, want.d, 1e-12);
  }
}

TEST_F(SceneGraphTest, HitTestForTouchSkipsInvisibleAndUntouchableObjects) {
  auto s = std::make_shared<Sprite>();
  // Added after back, front lies on top and covers only the upper left 50 x 50. A point inside
  // both must fall through to back when front is hidden or not touchable.
  auto back = std::make_shared<Quad>(100, 100), front = std::make_shared<Quad>(50, 50);
  s->addChild(back);
  s->addChild(front);
  struct Case {
    bool visible, touchable;
    DisplayObject* touch;
  } cases[] = {{true, true, front.get()}, {false, true, back.get()}, {true, false, back.get()}};
  for (const auto& c : cases) {
    // Both flags are set for each case, so none is inherited from the case before.
    front->setVisible(c.visible);
    front->setTouchable(c.touchable);
    EXPECT_EQ(s->hitTest({10, 10}, true), c.touch) << c.visible << c.touchable;
  }
  // (60, 60) is outside front but inside back; (160, 60) is outside both and finds nothing, the
  // sprite itself included.
  EXPECT_EQ(s->hitTest({60, 60}, true), back.get());
  EXPECT_EQ(s->hitTest({160, 60}, true), nullptr);
}

TEST_F(SceneGraphTest, DisposeDropsTheSubtreesListenersAndDoesNotDetach) {
  auto parent = named("p");
  auto child = named("c");
  parent->addChild(child);
  int heard = 0;
  child->addEventListener("x", [&](Event&) { ++heard; });
  // Only the parent is disposed, yet the child's listener goes too. The link between them stays
  // until removeChild cuts it.
  parent->dispose();
  child->dispatchEventWith("x");
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(child->parent(), parent.get());
  parent->removeChild(child, true);
  EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(SceneGraphTest, SubTexturesShareTheParentsPixels) {
  auto root = Texture::fromBitmapData(redBlue());
  // The region is given in the root's pixels: column 1, one pixel wide, which is the blue one.
  auto right = Texture::fromTexture(root, {1, 0, 1, 1});
  EXPECT_EQ(right->parent(), root);
  Image whole(root), half(right);
  // Smoothing is off so that red and blue are not blended where they meet and exact colours can be
  // compared.
  half.setSmoothing(false);
  EXPECT_EQ(half.width(), 1);
  EXPECT_EQ(pixelAfterDrawing(half, 0, 0), 0x0000FFu);
  whole.setSmoothing(false);
  EXPECT_EQ(pixelAfterDrawing(whole, 0, 0), 0xFF0000u);
  // Disposing the root frees the pixels under both.
  root->dispose();
  // The second call checks that disposing again does no harm. The region has no pixels of its own,
  // so it counts as disposed as well and leaves the black surface untouched.
  root->dispose();
  EXPECT_TRUE(right->disposed());
  EXPECT_EQ(pixelAfterDrawing(half, 0, 0), 0u);
}

TEST_F(SceneGraphTest, AnUndecodablePictureIsLoggedAndGivesNoTexture) {
  std::vector<std::string> lines;
  setLogSink([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(Texture::fromPng("not a png", "x.png"), nullptr);
  // Stops the test when the count is wrong, since the next line reads the first entry.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("x.png"), std::string::npos);
}

TEST_F(SceneGraphTest, QuadsDrawWithTheirAlpha) {
  Quad q(4, 4, 0xFFFFFF);
  q.setAlpha(0.5);
  uint32_t p = pixelAfterDrawing(q, 1, 1);
  // Half of white over black is 255 x 0.5 = 127.5; the tolerance covers rounding in either
  // direction.
  EXPECT_NEAR(double(p & 0xFF), 128, 2);
}

TEST_F(SceneGraphTest, BrightnessAddsToRedGreenAndBlueAndAnEmptySlotShowsThePlainQuad) {
  Sprite holder;  // filters apply as the parent draws its children
  auto quad = std::make_shared<Quad>(4, 4, 0x204060);
  holder.addChild(quad);
  Quad& q = *quad;
  // Brightness is a share of 255 added to each channel: 0.2 adds 51 (0x33), so 0x20, 0x40, 0x60
  // become 0x53, 0x73, 0x93. Results are held to the channel's range: 0.8 adds 0xCC and takes
  // green and blue past FF, and -0.2 takes red below 0.
  struct Case {
    double brightness;
    uint32_t pixel;
  } cases[] = {{0.2, 0x537393}, {0.8, 0xECFFFF}, {-0.2, 0x000D2D}};
  for (const auto& c : cases) {
    // A new filter for each case, so no brightness adds up with the one before.
    auto filter = std::make_shared<ColorMatrixFilter>();
    filter->adjustBrightness(c.brightness);
    EXPECT_EQ(filter->matrix()[19], 0) << c.brightness;  // alpha offset untouched
    q.setFilter(filter);
    EXPECT_EQ(pixelAfterDrawing(holder, 1, 1), c.pixel) << c.brightness;
  }
  q.setFilter(nullptr);
  EXPECT_EQ(pixelAfterDrawing(holder, 1, 1), 0x204060u);
}

TEST_F(SceneGraphTest, TheJugglerAdvancesWhatItHoldsAndNotWhatLeftDuringTheStep) {
  Juggler j;
  auto a = std::make_shared<Counter>(), b = std::make_shared<Counter>();
  j.add(a);
  j.add(a);
  j.add(b);
  // a comes before b in the juggler, so b is removed after the step has begun but before its own
  // turn. Its total staying at 0 shows that it was skipped.
  a->during = [&] { j.remove(b.get()); };
  j.advanceTime(0.5);
  // a was added twice; a total of 0.5 and not 1 shows that the second addition was ignored.
  EXPECT_DOUBLE_EQ(a->total, 0.5);
  EXPECT_DOUBLE_EQ(b->total, 0);
  EXPECT_TRUE(j.contains(a.get()));
  EXPECT_FALSE(j.contains(b.get()));
  j.advanceTime(0.25);
  EXPECT_DOUBLE_EQ(a->total, 0.75);
}
