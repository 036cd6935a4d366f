// The chapter map's front panel: the energy read-out following the user record, the shop and card
// buttons with their badges, highlights and tutorial steps, and the guide clip a panel click removes.
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "fl/MovieClip.h"
#include "guide/GuideManager.h"
#include "guide/TipEffectManager.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/WorldMapChapterFrontView.h"
#include "story/WorldMapChapterView.h"
#include "ui/ShopServices.h"

namespace {

// Opens the real chapter map and judges its front panel by what is drawn, which guide steps are
// done and what the recorded shop and card modules were entered with. SetUp leaves the panel's own
// guides open; a test then adds steps, calls open() to store the progress rows and enter the
// module, and presses buttons by tap or by calling the handler. Guide steps, tip effects, shop tip
// data and user data sit behind static calls, so SetUp puts them in a known state. panel() depends
// on open() having succeeded.
class FrontPanelTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    loadContentTable("chapterIncomeConfig");
    auto manager = CEngine::sharedEngine()->moduleManager();
    // The name is freed before the class is registered under it, so that enterModule() and
    // module<>() reach the real chapter map.
    manager->unregister(rt::Value(CModuleWorldMapChapter::NAME));
    manager->template register_<CModuleWorldMapChapter>();
    recordModule("CModuleDifficultChoose");
    shop = recordModule("CModuleShop");
    cards = recordModule("CModuleCardGroup");
    CEnergyManager::install(nullptr);
    ShopMainMenuTip::data(rt::Value::object());
    TipEffectManager::removeAllTipEffects();
    ButtonService::inst()->init();
    // Past chapter 1's tutorial, but for the panel's own guides, which the tests set.
    passedChapterTutorial({"gudie_shop", "guide_home_shop_btn", "guide5", "guide_home_card_btn", "guide_first_card",
                           "guide_card_up_first_in", "guide_eight_unlocked", "gcard_deck_edit", "gcard_upgrade",
                           "gudie_card_up_unlock"});
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 10}, {"energy", 30}}));
  }
  void TearDown() override {
    TipEffectManager::removeAllTipEffects();
    StoryTest::TearDown();
  }
  // Chapter 2 at its third stage, chapter 1 done.
  void open() {
    rt::Value rows = rt::Value::array();
    for (int s = 1; s <= 18; ++s) rows.push(row(1, s, 3));
    for (int s = 1; s <= 3; ++s) rows.push(row(2, s, 3));
    CEngine::setData("CDataStoryProgress", rows);
    CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", 2}}));
    // Gives the loads 100 ms to end. A failed ASSERT leaves open() alone, not the test that called
    // it.
    advance(100);
    ASSERT_TRUE(view());
  }
  static std::shared_ptr<WorldMapChapterView> view() {
    return module<CModuleWorldMapChapter>(CModuleWorldMapChapter::NAME)->mainView();
  }
  static std::shared_ptr<WorldMapChapterFrontView> panel() { return view()->getFronterView(); }
  // The guide's completed steps (up to 5).
  static int step(const std::string& guide) {
    // Counts up from step 1 and stops at the first one not done, so steps 1 and 3 without 2 count
    // as 1. At five the loop ends before asking for a sixth.
    int n = 0;
    while (n < 5 && GuideService::inst()->isGuide(guide, n + 1)) ++n;
    return n;
  }
  static int tipsOn(const std::shared_ptr<fl::DisplayObject>& target) {
    int n = 0;
    // Adds 1 for an entry that has type 2 and whose weak target still locks to this very object;
    // other effects on the button are not counted.
    for (const auto& e : TipEffectManager::entries()) n += e.target.lock() == target && e.type == 2;
    return n;
  }

  std::shared_ptr<StoryRecordingModule> shop, cards;
};

TEST_F(FrontPanelTest, EnergyReadOutFollowsTheUserRecord) {
  open();
  EXPECT_EQ(panel()->actionTxt()->text(), "30/50");
  // The full bar is 220 wide: 30 of 50 gives 0.6 * 220 = 132.
  EXPECT_DOUBLE_EQ(panel()->actionImg()->width(), 132);
  struct Case {
    int energy;
    const char* text;
    double width;
  };
  // The record changes while the panel is open, with no call to the panel in between. 25 of 50
  // gives half of 220; at 120 the text shows the real amount, but the bar stays at its full width.
  for (const Case& c : {Case{0, "0/50", 0}, Case{25, "25/50", 110}, Case{50, "50/50", 220}, Case{120, "120/50", 220}}) {
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 10}, {"energy", c.energy}}));
    EXPECT_EQ(panel()->actionTxt()->text(), c.text) << c.energy;
    EXPECT_DOUBLE_EQ(panel()->actionImg()->width(), c.width) << c.energy;
  }
  tapOn(panel()->addEnergyBtn());
  ASSERT_TRUE(CEnergyManager::recorder());
  EXPECT_EQ(CEnergyManager::recorder()->calls, (std::vector<std::string>{"popBuyEnergy "}));
}

TEST_F(FrontPanelTest, ShopButtonAndBadgesFollowTheShopGuide) {
  ShopMainMenuTip::data(rt::Value::object({{"payback", 1}, {"discount", 1}}));
  open();
  // Shop guide not begun: button and badges hidden whatever the shop says.
  EXPECT_FALSE(panel()->shopBtn()->visible());
  EXPECT_FALSE(panel()->paybackTip()->visible());
  EXPECT_FALSE(panel()->discountTip()->visible());
  EXPECT_EQ(tipsOn(panel()->shopBtn()), 0);

  // With step 1 done, the shop data decides the badges. The new data has no payback entry, so the
  // discount badge stands alone once checkGuide() has run.
  guideStep("gudie_shop", 1);
  ShopMainMenuTip::data(rt::Value::object({{"discount", true}}));
  panel()->checkGuide();
  EXPECT_TRUE(panel()->shopBtn()->visible());
  EXPECT_FALSE(panel()->paybackTip()->visible());
  EXPECT_TRUE(panel()->discountTip()->visible());
  EXPECT_EQ(tipsOn(panel()->shopBtn()), 1);

  // One press moves two guides, guide_home_shop_btn from 0 to 1 and gudie_shop from 1 to 2, and
  // takes the highlight away.
  tapOn(panel()->shopBtn());
  EXPECT_EQ(step("guide_home_shop_btn"), 1);
  EXPECT_EQ(step("gudie_shop"), 2);
  EXPECT_EQ(tipsOn(panel()->shopBtn()), 0);
  ASSERT_EQ(shop->entered.size(), 1u);
  EXPECT_TRUE(shop->entered[0].isNullish());

  // Done: a press (here as the guide pop-ups make it, without an event) only enters the shop.
  panel()->onShopBtnClick(nullptr);
  EXPECT_EQ(step("guide_home_shop_btn"), 1);
  EXPECT_EQ(step("gudie_shop"), 2);
  EXPECT_EQ(shop->entered.size(), 2u);
}

// One row of the table: step counts to set before the map opens, the two unlock flags, and the
// counts one tap must leave. A guide missing from after is not checked.
struct CardCase {
  const char* name;
  std::vector<std::pair<const char*, int>> steps;
  bool edit, up;
  std::vector<std::pair<const char*, int>> after;
};

class CardButtonTest : public FrontPanelTest, public ::testing::WithParamInterface<CardCase> {};

// Exact counts catch both a missed advance and a double one. EightCards starts guide_home_card_btn
// at 2 and guide_eight_unlocked at 1, and one tap must leave 3 and 2; EveryGuideDone must come out
// with its counts unchanged.
TEST_P(CardButtonTest, ChecksSeeTheStepsAdvancedBeforeThem) {
  const CardCase& c = GetParam();
  for (auto [g, n] : c.steps) guideStep(g, n);
  ButtonService::inst()->cardEditUnlocked(c.edit);
  ButtonService::inst()->cardUpUnlocked(c.up);
  open();
  tapOn(panel()->cardBtn());
  for (auto [g, n] : c.after) EXPECT_EQ(step(g), n) << g;
  EXPECT_EQ(tipsOn(panel()->cardBtn()), 0);
  ASSERT_EQ(cards->entered.size(), 1u);
  EXPECT_TRUE(cards->entered[0].isNullish());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardButtonTest,
    ::testing::Values(
        // Check 2 takes the button guide to 1, so check 3 (which needs it below 1) no longer fires.
        CardCase{"EditAndUpgradeOpen", {{"guide_card", 1}}, true, true,
                 {{"guide_home_card_btn", 1}, {"guide5", 1}, {"guide_first_card", 1}}},
        CardCase{"UpgradeOnly", {{"guide_card", 1}, {"gcard_deck_edit", 1}, {"guide5", 1}}, false, true,
                 {{"guide_home_card_btn", 1}, {"guide5", 1}}},
        CardCase{"EightCards",
                 {{"guide_card", 1}, {"gcard_deck_edit", 1}, {"gcard_upgrade", 1}, {"guide5", 1},
                  {"guide_home_card_btn", 2}, {"guide_eight_unlocked", 1}},
                 false, false, {{"guide_home_card_btn", 3}, {"guide_eight_unlocked", 2}}},
        CardCase{"EveryGuideDone",
                 {{"guide_card", 1}, {"gcard_deck_edit", 1}, {"gcard_upgrade", 1}, {"guide5", 1},
                  {"guide_home_card_btn", 3}, {"guide_eight_unlocked", 2}, {"guide_first_card", 1},
                  {"guide_card_up_first_in", 1}, {"gudie_card_up_unlock", 1}},
                 true, true,
                 {{"guide_home_card_btn", 3}, {"guide_eight_unlocked", 2}, {"guide5", 1}, {"guide_first_card", 1},
                  {"guide_card_up_first_in", 1}}}),
    [](const ::testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

TEST_F(FrontPanelTest, FirstCardVisitAfterTheUpgradeUnlockFreesTheMap) {
  guideStep("guide_card", 1);
  guideStep("gudie_card_up_unlock", 1);
  open();
  EXPECT_EQ(tipsOn(panel()->cardBtn()), 1);  // upgrade open, not yet done
  // Locked by hand first, so that the unlocked state below can be put down to the press.
  view()->lockMoveMap(true);
  panel()->onCardBtnClick(nullptr);
  EXPECT_EQ(step("guide_card_up_first_in"), 1);
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_EQ(cards->entered.size(), 1u);
}

TEST_F(FrontPanelTest, APanelClickTakesTheGuideClipOffButAShopPressDoesNot) {
  guideStep("guide_card", 1);
  // With the shop guide at 2 the button is shown and a press just enters the shop.
  guideStep("gudie_shop", 2);
  open();
  auto above = VFlashRootNode::o()->aboveLayer();
  auto clip = GuideManager::inst()->getGuideAsset("guide5");
  ASSERT_TRUE(clip);
  above->addChild(clip);
  tapOn(panel()->shopBtn());
  EXPECT_EQ(clip->parent(), above.get());
  EXPECT_EQ(shop->entered.size(), 1u);
  tapOn(panel()->progressTxt());
  EXPECT_EQ(clip->parent(), nullptr);
  // Put back on the layer, so that the card button's removal is tested separately from the
  // read-out's.
  above->addChild(clip);
  tapOn(panel()->cardBtn());
  EXPECT_EQ(clip->parent(), nullptr);
}

}  // namespace
