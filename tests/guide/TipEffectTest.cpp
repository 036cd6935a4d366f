// The highlights: one per target, the variant chosen by type, shown at the parent's origin, held
// weakly.
#include <string>

#include "GuideFixture.h"
#include "guide/TipEffect.h"
#include "guide/TipEffectManager.h"

namespace {

// Checks the highlights through TipEffectManager's static calls, using plain boxes as parent and
// target. A highlight is added for a target, looked up again among the manager's entries and then
// inspected as a display object. The entries belong to the manager and not to the fixture, so they
// outlive a test unless TearDown clears them.
class TipEffectTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    parent = box(VFlashRootNode::o()->normalLayer(), 200, 100, 10, 10);
    button = box(parent, 30, 40, 120, 50);
  }
  void TearDown() override {
    // Done before the base fixture's teardown, so no highlight is carried into the next test.
    TipEffectManager::removeAllTipEffects();
    GuideTest::TearDown();
  }
  static std::shared_ptr<TipEffect> effectOf(const std::shared_ptr<fl::DisplayObject>& target) {
    // The entry holds its target weakly, so it is locked for the comparison; null means the target
    // has no highlight.
    for (const auto& e : TipEffectManager::entries())
      if (e.target.lock() == target) return e.effect;
    return nullptr;
  }
  std::shared_ptr<fl::Sprite> parent, button;
};

TEST_F(TipEffectTest, TheTypePicksTheArt) {
  struct Case {
    int type;
    std::string symbol;
  };
  // Types outside 0 to 3, here 7 and -1, fall back to the art of type 0.
  const Case cases[] = {{0, "vux.game.view.guide.TipEffect"},        {1, "vux.game.view.guide.TipEffectButton"},
                        {2, "vux.game.view.guide.TipEffectButton2"}, {3, "vux.game.view.guide.TipEffectButton3"},
                        {7, "vux.game.view.guide.TipEffect"},        {-1, "vux.game.view.guide.TipEffect"}};
  for (const auto& c : cases) {
    // The same button is used each round; the new highlight replaces the last, so the lookup finds
    // the current type.
    TipEffectManager::addTipEffect(button, parent, c.type);
    auto effect = effectOf(button);
    ASSERT_TRUE(effect) << c.type;
    EXPECT_EQ(effect->symbol(), c.symbol) << c.type;
    ASSERT_TRUE(effect->ui()) << c.type;
    EXPECT_EQ(effect->ui()->name(), "effectMC");
    EXPECT_EQ(effect->numChildren(), 1) << "the animation alone, not its outer clip";
  }
}

TEST_F(TipEffectTest, ASecondHighlightReplacesTheFirstOnTopOfTheParentAtItsOrigin) {
  // With this sibling added after the button, being topmost means more than lying above the
  // button.
  box(parent, 0, 0, 5, 5);  // a later child of the parent
  EXPECT_FALSE(TipEffectManager::hasTipEffect(button));
  TipEffectManager::addTipEffect(button, parent, 1);
  // Holding the first highlight keeps it alive, so its missing parent can still be checked after
  // the replacement.
  auto first = effectOf(button);
  TipEffectManager::addTipEffect(button, parent, 2);
  auto second = effectOf(button);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(second->parent(), parent.get());
  EXPECT_EQ(parent->getChildAt(parent->numChildren() - 1), second) << "topmost";
  EXPECT_EQ(second->x(), 0);
  EXPECT_EQ(second->y(), 0);
  EXPECT_EQ(TipEffectManager::entries().size(), 1u);
  EXPECT_TRUE(TipEffectManager::hasTipEffect(button));
  TipEffectManager::removeTipEffect(button);
  EXPECT_FALSE(TipEffectManager::hasTipEffect(button));
  EXPECT_EQ(second->parent(), nullptr);
}

TEST_F(TipEffectTest, RemovingWhatIsNotThereChangesNothing) {
  TipEffectManager::removeAllTipEffects();
  // The list is empty here; the second removal below meets a list holding only another target's
  // entry, which must survive.
  TipEffectManager::removeTipEffect(button);
  auto other = box(parent, 0, 0, 5, 5);
  TipEffectManager::addTipEffect(other, parent, 0);
  TipEffectManager::removeTipEffect(button);
  EXPECT_TRUE(TipEffectManager::hasTipEffect(other));
  TipEffectManager::removeAllTipEffects();
  EXPECT_FALSE(TipEffectManager::hasTipEffect(other));
  EXPECT_TRUE(TipEffectManager::entries().empty());
}

TEST_F(TipEffectTest, TheSizeGoesToTheAnimation) {
  TipEffectManager::addTipEffect(button, parent, 0);
  auto effect = effectOf(button);
  // The size is passed to the inner animation while the highlight's own scale stays 1; scaling
  // both would apply the change twice.
  effect->setWidth(200);
  effect->setHeight(50);
  EXPECT_DOUBLE_EQ(effect->ui()->width(), 200);
  EXPECT_DOUBLE_EQ(effect->ui()->height(), 50);
  EXPECT_DOUBLE_EQ(effect->scaleX(), 1);
  EXPECT_DOUBLE_EQ(effect->scaleY(), 1);
}

TEST_F(TipEffectTest, AVanishedTargetDropsOutWithItsHighlight) {
  // Never added to the stage, so this pointer is the only owner and reset really destroys the
  // target.
  auto gone = std::make_shared<fl::Sprite>();
  TipEffectManager::addTipEffect(gone, parent, 3);
  auto effect = effectOf(gone);
  ASSERT_EQ(effect->parent(), parent.get());
  gone.reset();
  // No remove call was made: the target's end alone takes out the entry and detaches the
  // highlight, which the test still holds.
  EXPECT_TRUE(TipEffectManager::entries().empty());
  EXPECT_EQ(effect->parent(), nullptr);
}

}  // namespace
