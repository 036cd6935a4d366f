// The plain holding control and whole turns of the rotation.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "ctl/LayoutGroup.h"
#include "fl/Stage.h"
#include "gpu/Image.h"
#include "gpu/Juggler.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "support/ManualLoop.h"

namespace {

constexpr double kPi = std::numbers::pi;

class LayoutGroupTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    engine = std::make_shared<gpu::Starling>(gpu::Sprite::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
    engine->start();
    frame();
  }
  void TearDown() override {
    engine.reset();
    ManualLoopTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.5); }
  std::shared_ptr<gpu::Starling> engine;
};

// The size reaches from the group's origin to the far edges of its child: 10 + 40 = 50 wide and 5
// + 30 = 35 high. The child's offset counts, and the group leaves it unmoved.
TEST_F(LayoutGroupTest, InitialisesOnTheStageAndMeasuresItsChildren) {
  auto group = std::make_shared<ctl::LayoutGroup>();
  auto quad = std::make_shared<gpu::Quad>(40, 30);
  quad->setX(10);
  quad->setY(5);
  group->addChild(quad);
  EXPECT_FALSE(group->isInitialized());
  std::static_pointer_cast<gpu::Sprite>(engine->root())->addChild(group);
  frame();
  EXPECT_TRUE(group->isInitialized());
  EXPECT_DOUBLE_EQ(group->width(), 50);
  EXPECT_DOUBLE_EQ(group->height(), 35);
  EXPECT_EQ(quad->x(), 10);  // it places nothing
}

// The rotation is kept within half a turn either way, so a whole turn, 2 pi or -2 pi, reads as 0
// at the end.
TEST_F(LayoutGroupTest, ASpinOfOneWholeTurnEitherWayEndsAtZero) {
  for (double turn : {2 * kPi, -2 * kPi}) {
    SCOPED_TRACE(turn);
    auto quad = std::make_shared<gpu::Quad>(10, 10);
    auto tween = std::make_shared<gpu::Tween>(quad, 0.5);
    tween->animate("rotation", turn);
    gpu::Juggler juggler;
    juggler.add(tween);
    juggler.advanceTime(0.25);
    // Half of the turn is pi or -pi, the same angle, so only its size is compared.
    EXPECT_NEAR(std::abs(quad->rotation()), kPi, 1e-9);
    juggler.advanceTime(0.25);
    EXPECT_TRUE(tween->isComplete());
    EXPECT_NEAR(quad->rotation(), 0, 1e-9);
    // The next spin starts from 0 again: one turn, not two.
    auto next = std::make_shared<gpu::Tween>(quad, 0.5);
    next->animate("rotation", turn);
    juggler.add(next);
    juggler.advanceTime(0.125);
    // 0.125 s of 0.5 s is a quarter of the way, which from a start of 0 gives pi / 2 or -pi / 2. A
    // start left at the last target would put the quad elsewhere.
    EXPECT_NEAR(quad->rotation(), turn / 4, 1e-9);
  }
}

}  // namespace
