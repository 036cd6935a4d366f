// The rule panel and its module: only the chosen tab shows its states, an invisible tab still switches
// pages, the entry's page, the close button, and a panel class arriving after the module was left.
#include <memory>

#include "FlowFixture.h"
#include "assets/CClass.h"
#include "assets/VFlashImageLoader.h"
#include "fl/MovieClip.h"
#include "flow/CModuleBattleRule.h"
#include "views/BattleRuleView.h"

// Drives the battle rule panel through its module inside a pushed Flash scene and reads the
// outcome back from the panel's named children. The scene has to be pushed before the module is
// entered, because the panel is expected on that scene's above layer. openPanel enters the module
// and runs frames until a view exists. The tests then click children directly and compare the
// chosen page, the visible tab pictures and the image source.
class RulePanelTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    scene = std::make_shared<VFlashStarlingScene>();
    VUXDirector::o()->pushScene(scene, nullptr, false);
    frames(2);
  }
  void TearDown() override {
    // A test can end with the module already left, or stop at a failed assertion while it is still
    // entered.
    if (entered("CModuleBattleRule")) CEngine::exitModule("CModuleBattleRule");
    scene.reset();
    FlowTest::TearDown();
  }
  std::shared_ptr<BattleRuleView> openPanel(const rt::Value& params = nullptr) {
    CEngine::enterModule("CModuleBattleRule", params);
    // Gives up after 200 frames, so a panel that does not arrive comes back as null instead of
    // hanging the run; callers assert on the result first.
    for (int i = 0; i < 200 && !rule()->view(); ++i) frame();
    return rule()->view();
  }
  static std::shared_ptr<CModuleBattleRule> rule() { return moduleAs<CModuleBattleRule>("CModuleBattleRule"); }
  static std::shared_ptr<fl::SimpleButton> tab(const std::shared_ptr<BattleRuleView>& v, int n) {
    return std::dynamic_pointer_cast<fl::SimpleButton>(v->content()->getChildByName("tabButton" + std::to_string(n)));
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& target) {
    // The event goes straight to the target and no hit test takes part, which is why the invisible
    // tab's hit area is checked separately with hitOwn.
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    target->dispatchEvent(e);
  }
  // The tabs whose state pictures show, as digits.
  static std::string shownTabs(const std::shared_ptr<BattleRuleView>& v) {
    // A tab counts only when its up, over and down pictures are all visible. With page 4 chosen
    // the result is "4"; a second lit tab would add its digit and break the comparison.
    std::string shown;
    for (int n = 1; n <= 6; ++n)
      if (tab(v, n)->upState()->visible() && tab(v, n)->overState()->visible() && tab(v, n)->downState()->visible())
        shown += std::to_string(n);
    return shown;
  }

  std::shared_ptr<VFlashStarlingScene> scene;
};

TEST_F(RulePanelTest, EntryPagesAndTabs) {
  struct Case {
    rt::Value params;
    // The page expected for the params: none gives 1, 0 and 9 lie outside the six tabs and also
    // give 1, and the string "4" counts as the number 4.
    int page;
  } cases[] = {{rt::Value(), 1}, {rt::Value::object({{"chooseIndex", 0}}), 1}, {rt::Value::object({{"chooseIndex", "4"}}), 4},
               {rt::Value::object({{"chooseIndex", 9}}), 1}, {rt::Value::object({{"chooseIndex", 3}}), 3}};
  for (const auto& c : cases) {
    auto v = openPanel(c.params);
    ASSERT_TRUE(v) << rt::JSON::stringify(c.params);
    EXPECT_EQ(v->parent(), scene->flashScene->aboveLayer().get());
    EXPECT_EQ(v->chooseIndex(), c.page) << rt::JSON::stringify(c.params);
    EXPECT_EQ(shownTabs(v), std::to_string(c.page));
    EXPECT_EQ(v->ruleImage()->source(), "media/battle_rule_" + std::to_string(c.page) + ".png");
    CEngine::exitModule("CModuleBattleRule");
    // The local pointer keeps the view alive after the exit, so its parent can still be asked for.
    EXPECT_FALSE(v->parent());
  }
  // An invisible tab still takes its click and switches the page; the chosen one again keeps it.
  auto v = openPanel();
  ASSERT_TRUE(v);
  EXPECT_FALSE(tab(v, 5)->upState()->visible());
  EXPECT_TRUE(tab(v, 5)->hitOwn(10, 10));
  click(tab(v, 5));
  EXPECT_EQ(shownTabs(v), "5");
  click(tab(v, 5));
  EXPECT_EQ(v->chooseIndex(), 5);
  click(v->content()->getChildByName("imagePos"));
  EXPECT_EQ(v->chooseIndex(), 5) << "a click from anything else changes nothing";
  click(v->content()->getChildByName("closeButton"));
  EXPECT_FALSE(entered("CModuleBattleRule"));
  EXPECT_FALSE(rule()->view());
}

TEST_F(RulePanelTest, APanelArrivingAfterTheModuleWasLeftIsDropped) {
  CEngine::enterModule("CModuleBattleRule");
  // No frame has run since the module was entered, so the panel is still on its way here.
  EXPECT_TRUE(entered("CModuleBlankLoading"));
  CEngine::exitModule("CModuleBattleRule");
  EXPECT_FALSE(entered("CModuleBlankLoading"));
  // Gives the pending panel time to arrive; a late one would show up as the module's view or as a
  // child of the layer.
  frames(30);
  EXPECT_FALSE(rule()->view());
  EXPECT_EQ(scene->flashScene->aboveLayer()->numChildren(), 0);
}
