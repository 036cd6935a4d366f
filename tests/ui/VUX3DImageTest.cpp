/*
 * Draws a textured card that can turn in three dimensions and judges it by the pixels it leaves on
 * a 960 x 640 stage. An empty frame is shot before each test; later shots are compared with it,
 * and the box around the differing pixels tells where the card landed, while four coloured
 * quadrants tell which way up it is. Other tests look at the values it stores, its bounds, the GPU
 * calls the context records and its behaviour after a context loss.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "gpu/Image.h"
#include "support/GpuEngine.h"
#include "ui/VUX3DImage.h"
#include "ui/VUXNode.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// A w x h texture in four quadrants: red, green above; blue, yellow below.
std::shared_ptr<gpu::Texture> quadrants(int w = 64, int h = 32) {
  // The bitmap starts all yellow, so the three fills leave that colour in the lower right quadrant
  // only.
  auto data = std::make_shared<fl::BitmapData>(w, h, true, kYellow);
  data->fillRect({0, 0, w / 2.0, h / 2.0}, kRed);
  data->fillRect({w / 2.0, 0, w / 2.0, h / 2.0}, kGreen);
  data->fillRect({0, h / 2.0, w / 2.0, h / 2.0}, kBlue);
  return gpu::Texture::fromBitmapData(data);
}

// Each of the four channels may differ by up to 2, which absorbs rounding between two ways of
// drawing: 0xFFFF0000 is near 0xFFFD0000 but not 0xFFFC0000.
bool near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
  return true;
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive; all 0 when nothing
  friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace

class VUX3DImageTest : public GpuEngineTest {
 protected:
  void SetUp() override {
    GpuEngineTest::SetUp();
    // Must follow the base setup, which provides the engine, and precede anything a test adds,
    // since painted() measures against this frame.
    empty = shot();
  }
  // The frame as the window draws it (pixels with alpha, which the GPU context draws on).
  std::shared_ptr<fl::BitmapData> shot() {
    auto data = std::make_shared<fl::BitmapData>(960, 640, true, 0xFF000000);
    cairo_t* cr = cairo_create(data->surface());
    starling->render(cr);
    cairo_destroy(cr);
    // The GPU context writes to the pixels behind cairo's back, so cairo has to be told that the
    // surface has changed.
    cairo_surface_mark_dirty(data->surface());
    return data;
  }
  // The pixels that differ from the empty stage's.
  bool painted(const fl::BitmapData& shot, int x, int y) const {
    // A pixel drawn in exactly the colour of the empty stage counts as not painted.
    return shot.getPixel32(x, y) != empty->getPixel32(x, y);
  }
  Box paintedBox(const fl::BitmapData& shot) const {
    // The box starts inside out, so the first painted pixel sets all four sides: one at (5, 7)
    // alone gives {5, 7, 6, 8}. With none painted, right stays 0 and the all-zero box is returned.
    Box b{shot.width(), shot.height(), 0, 0};
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (painted(shot, x, y)) {
          b.left = std::min(b.left, x), b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
        }
    return b.right ? b : Box{};
  }
  int columnHeight(const fl::BitmapData& shot, int x) const {
    int n = 0;
    // Adds 1 for each painted pixel, so gaps in the column are left out of the height.
    for (int y = 0; y < shot.height(); ++y) n += painted(shot, x, y);
    return n;
  }
  // The stage drawn with obj on it (under parent, else the root), then obj taken off again.
  std::shared_ptr<fl::BitmapData> shotWith(const std::shared_ptr<gpu::DisplayObject>& obj,
                                           std::shared_ptr<gpu::DisplayObjectContainer> parent = nullptr) {
    if (!parent) parent = root;
    if (parent != root) root->addChild(parent);
    parent->addChild(obj);
    auto frame = shot();
    // Taking the object off again lets the next case of a loop start from an empty stage.
    obj->removeFromParent();
    if (parent != root) parent->removeFromParent();
    return frame;
  }

  std::shared_ptr<fl::BitmapData> empty;
};

TEST_F(VUX3DImageTest, UnturnedItCoversWhatAPlainImageCoversInStageCoordinatesWhateverItsParent) {
  struct Case {
    double x, y, pivotX, pivotY, parentX;
  } cases[] = {{0, 0, 0, 0, 0}, {480, 320, 0, 0, 0}, {100, 50, 10, 5, 0}, {200, 120, 0, 0, 70}};
  auto texture = quadrants();
  for (const auto& c : cases) {
    auto plain = std::make_shared<gpu::Image>(texture);
    plain->setX(c.x), plain->setY(c.y), plain->setPivotX(c.pivotX), plain->setPivotY(c.pivotY);
    auto turned = std::make_shared<VUX3DImage>(texture);
    turned->setX(c.x), turned->setY(c.y), turned->setPivotX(c.pivotX), turned->setPivotY(c.pivotY);
    auto parent = std::make_shared<gpu::Sprite>();
    parent->setX(c.parentX);
    // The plain image goes on the root and the card under the shifted parent, yet both must cover
    // the same box. In the last case that box starts at x 200, not 270, so the card takes no
    // account of its parent's position.
    auto want = shotWith(plain), got = shotWith(turned, parent);
    Box box = paintedBox(*want);
    // The plain image's size is settled first; two empty boxes would agree as well, and the loop
    // below would then compare nothing.
    ASSERT_EQ(box.right - box.left, 64) << c.x;
    ASSERT_EQ(box.bottom - box.top, 32) << c.x;
    EXPECT_EQ(paintedBox(*got), box) << c.x;
    // Counting gives one failure for each case instead of up to 64 * 32 = 2048 of them.
    int mismatches = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        mismatches += !near(got->getPixel32(x, y), want->getPixel32(x, y));
    EXPECT_EQ(mismatches, 0) << c.x;
    EXPECT_TRUE(near(got->getPixel32(box.left + 1, box.top + 1), kRed));
    EXPECT_TRUE(near(got->getPixel32(box.right - 2, box.bottom - 2), kYellow));
  }
}

TEST_F(VUX3DImageTest, TheEnginesSnapshotShowsItAsTheWindowDoes) {
  auto image = std::make_shared<VUX3DImage>(quadrants());
  image->setX(300), image->setY(200);
  root->addChild(image);
  auto window = shot(), snapshot = starling->snapshot();
  // Two empty pictures would match too, so the card has to be seen before the comparison means
  // anything.
  ASSERT_NE(paintedBox(*window), Box{});
  int mismatches = 0;
  for (int y = 0; y < 640; y += 2)
    for (int x = 0; x < 960; x += 2)
      mismatches += !near(snapshot->getPixel32(x, y), window->getPixel32(x, y));
  EXPECT_EQ(mismatches, 0);
}

// At 90 degrees the card is seen exactly from the side and projects to a line without area.
TEST_F(VUX3DImageTest, TurnedEdgeOnAboutYItDrawsNothing) {
  auto image = std::make_shared<VUX3DImage>(quadrants());
  image->setX(300), image->setY(200);
  image->setRotationY(90);
  EXPECT_EQ(paintedBox(*shotWith(image)), Box{});
}

// Without perspective a width of 256 turned by 30 degrees would be 256 * cos 30, about 222. The
// limits of 180 and 256 leave room for what perspective adds or takes away.
TEST_F(VUX3DImageTest, TurnedAboutYTheNearEdgeIsTallerAndTheCardNarrower) {
  struct Case {
    double degrees;
    bool rightTaller;
  } cases[] = {{30, true}, {-30, false}};
  for (const auto& c : cases) {
    auto image = std::make_shared<VUX3DImage>(quadrants(256, 256));
    image->setX(300), image->setY(150);
    image->setRotationY(c.degrees);
    auto shot = shotWith(image);
    Box box = paintedBox(*shot);
    EXPECT_LT(box.right - box.left, 256) << c.degrees;
    EXPECT_GT(box.right - box.left, 180) << c.degrees;
    // Both columns lie one pixel inside the card, as right is exclusive and right - 1 is the last
    // painted column; the outermost ones may be covered only in part.
    int left = columnHeight(*shot, box.left + 1), right = columnHeight(*shot, box.right - 2);
    EXPECT_GT(c.rightTaller ? right - left : left - right, 10) << c.degrees;
  }
}

// On this stage x values are divided by 480 and y values by -320, as clip space is 2 units wide
// and high with y upwards. Nothing is shifted: x 480, the middle of the stage, is kept as 1 and
// not as 0.
TEST_F(VUX3DImageTest, PositionPivotAndSkewAreKeptInClipUnitsAndReadInStagePoints) {
  struct Case {
    const char* name;
    double stagePoints, clipUnits;
    double (gpu::DisplayObject::*stored)() const;
    void (gpu::DisplayObject::*set)(double);
  } cases[] = {{"x", 480, 1, &gpu::DisplayObject::x, &gpu::DisplayObject::setX},
               {"y", 320, -1, &gpu::DisplayObject::y, &gpu::DisplayObject::setY},
               {"pivotX", 240, 0.5, &gpu::DisplayObject::pivotX, &gpu::DisplayObject::setPivotX},
               {"pivotY", 160, -0.5, &gpu::DisplayObject::pivotY, &gpu::DisplayObject::setPivotY},
               {"skewX", 48, 0.1, &gpu::DisplayObject::skewX, &gpu::DisplayObject::setSkewX},
               {"skewY", 32, -0.1, &gpu::DisplayObject::skewY, &gpu::DisplayObject::setSkewY}};
  for (const auto& c : cases) {
    auto image = std::make_shared<VUX3DImage>(quadrants());
    ASSERT_TRUE(image->setProperty(c.name, c.stagePoints)) << c.name;
    // Read through the scene graph's type, the getter returns the stored clip units, while the
    // card's own property returns stage points. Code that reads a position must therefore know
    // which type it holds.
    EXPECT_DOUBLE_EQ((static_cast<gpu::DisplayObject&>(*image).*c.stored)(), c.clipUnits) << c.name;
    EXPECT_DOUBLE_EQ(image->getProperty(c.name)->toNumber(), c.stagePoints) << c.name;
    // Code that knows only the scene graph's type writes stage points too.
    auto viaBase = std::make_shared<VUX3DImage>(quadrants());
    (static_cast<gpu::DisplayObject&>(*viaBase).*c.set)(c.stagePoints);
    EXPECT_DOUBLE_EQ((static_cast<gpu::DisplayObject&>(*viaBase).*c.stored)(), c.clipUnits) << c.name;
  }
  // A layer places any child through the scene graph's setters.
  auto layer = std::make_shared<VUXLayer>();
  auto placed = std::make_shared<VUX3DImage>(quadrants());
  layer->addChildTo(placed, 480, 320);
  // Here x() is called on the card's own type, so it converts back to stage points.
  EXPECT_DOUBLE_EQ(placed->x(), 480);
  EXPECT_DOUBLE_EQ(placed->y(), 320);
  auto image = std::make_shared<VUX3DImage>(quadrants());
  // Angles are not scaled like positions: 30 degrees go in and 30 come out.
  ASSERT_TRUE(image->setProperty("rotationY", 30));
  EXPECT_EQ(image->rotationY(), 30);
}

// The card is painted at (120, 110), but a hit test there falls through to the stage, so it can't
// be clicked by way of the scene graph.
TEST_F(VUX3DImageTest, ItHasNoBoundsAndNoHitTestFindsIt) {
  auto parent = std::make_shared<gpu::Sprite>();
  auto quad = std::make_shared<gpu::Quad>(10, 10);
  quad->setX(500), quad->setY(400);
  auto image = std::make_shared<VUX3DImage>(quadrants());
  image->setX(100), image->setY(100);
  parent->addChild(quad);
  parent->addChild(image);
  root->addChild(parent);
  EXPECT_EQ(image->getBounds(root.get()), gpu::Rectangle{});
  // The card at (100, 100) must not widen its parent's bounds; if its empty rectangle were merged
  // in as a point at 0, they would start there instead of at the quad.
  EXPECT_EQ(parent->getBounds(root.get()), (gpu::Rectangle{500, 400, 10, 10}));
  EXPECT_TRUE(painted(*shot(), 120, 110));
  EXPECT_NE(starling->stage()->hitTest({120, 110}, true), image.get());
  EXPECT_EQ(starling->stage()->hitTest({120, 110}, true), starling->stage().get());
}

// The region is the right half, which would show green and yellow 32 wide. The card is 64 wide and
// has red at its left, so it uses the whole texture and ignores the region.
TEST_F(VUX3DImageTest, ARegionDrawsTheTextureItWasCutFromWhole) {
  auto whole = quadrants();
  auto region = gpu::Texture::fromTexture(whole, {32, 0, 32, 32});
  auto image = std::make_shared<VUX3DImage>(region);
  image->setX(100), image->setY(100);
  auto shot = shotWith(image);
  EXPECT_EQ(paintedBox(*shot), (Box{100, 100, 164, 132}));
  EXPECT_TRUE(near(shot->getPixel32(105, 105), kRed));
  EXPECT_TRUE(near(shot->getPixel32(160, 105), kGreen));
}

// A centre of (0, 0) and one of NaN both stand for the middle, (32, 16), about which half a turn
// keeps the box in place. Turning about the top left corner would have given {36, 68, 100, 100}.
// The centre (64, 32) is the bottom right corner, at (164, 132) on the stage, and the card swings
// over to its other side.
TEST_F(VUX3DImageTest, TheCentreDefaultsToTheTexturesMiddleAndTurnsTheCardAboutIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double centerX, centerY;
    Box box;  // at (100, 100), turned half a circle about Z
  } cases[] = {
      {0, 0, {100, 100, 164, 132}}, {nan, nan, {100, 100, 164, 132}}, {64, 32, {164, 132, 228, 164}}};
  for (const auto& c : cases) {
    auto image = std::make_shared<VUX3DImage>(quadrants(), false, c.centerX, c.centerY);
    image->setX(100), image->setY(100);
    image->setRotationZ(180);
    auto shot = shotWith(image);
    EXPECT_EQ(paintedBox(*shot), c.box) << c.centerX;
    // Upside down: the yellow quadrant comes top left.
    EXPECT_TRUE(near(shot->getPixel32(c.box.left + 2, c.box.top + 2), kYellow)) << c.centerX;
  }
}

// The flag passed to the constructor decides who owns the texture: with true, dispose() frees it
// along with the buffers and the program; with false, it stays usable for others.
TEST_F(VUX3DImageTest, ItDrawsThroughItsOwnBuffersAndProgramAndDisposeFreesThem) {
  for (bool own : {false, true}) {
    auto context = starling->context();
    // The recorded calls are cleared before each phase, so a call found afterwards belongs to
    // building, drawing or disposing alone.
    context->clearCalls();
    auto texture = quadrants();
    auto image = std::make_shared<VUX3DImage>(texture, own);
    auto has = [&](const std::string& call) {
      const auto& calls = context->calls();
      return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    for (const char* call :
         {"createVertexBuffer(4, 4)", "VertexBuffer3D.uploadFromVector(0, 4)", "createIndexBuffer(6)",
          "IndexBuffer3D.uploadFromVector(0, 6)", "Program3D.upload"})
      EXPECT_TRUE(has(call)) << call;
    context->clearCalls();
    shotWith(image);
    std::vector<std::string> frame(context->calls().begin(), context->calls().end());
    // A frame may hold calls for the rest of the stage too, so the card's part is found by its
    // first vertex binding.
    auto at = std::find(frame.begin(), frame.end(), "setVertexBufferAt(0, 0, float2)");
    ASSERT_NE(at, frame.end());
    std::vector<std::string> drawing(at, std::min(at + 6, frame.end()));
    // A vertex holds 4 floats, and the second binding starts at offset 2, behind the first pair.
    // The 6 indices form the two triangles of the last call.
    EXPECT_EQ(drawing,
              (std::vector<std::string>{"setVertexBufferAt(0, 0, float2)", "setVertexBufferAt(2, 2, float2)",
                                        "setTextureAt(0, 64x32)", "setProgram",
                                        "setProgramConstantsFromMatrix(vertex, 0)", "drawTriangles(0, 2)"}));
    context->clearCalls();
    image->dispose();
    for (const char* call : {"VertexBuffer3D.dispose", "IndexBuffer3D.dispose", "Program3D.dispose"})
      EXPECT_TRUE(has(call)) << call;
    EXPECT_EQ(texture->disposed(), own);
    EXPECT_FALSE(image->starlingTexture());
    context->clearCalls();
    // A second dispose() must find nothing left to free and make no GPU call.
    image->dispose();
    EXPECT_TRUE(context->calls().empty());
  }
}

// The card's buffers and program went with the old context and are not built again, so it stays
// blank even after the context is restored; a new card is needed to show the picture.
TEST_F(VUX3DImageTest, AfterAContextLossItDrawsNothingAndSaysSoOnce) {
  auto image = std::make_shared<VUX3DImage>(quadrants());
  image->setX(100), image->setY(100);
  starling->loseContext();
  starling->restoreContext();
  root->addChild(image);
  EXPECT_EQ(paintedBox(*shot()), Box{});
  // This second frame shows that the message is not repeated on each draw: the count below is
  // still 1.
  shot();
  auto said = messages();
  EXPECT_EQ(std::count(said.begin(), said.end(), "VUX3DImage: its GPU context was lost; it draws nothing"),
            1);
  EXPECT_TRUE(uncaught.empty());
}
