// The hero editor screen: stars, bars, texts, the experience pool, the reset badge, the skill name's fit,
// the first-visit guide and closing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HeroFixture.h"
#include "assets/CImageUtils.h"
#include "data/UserCardData.h"
#include "detail/CModuleCardShow.h"
#include "fl/Bitmap.h"
#include "guide/GuideManager.h"

namespace {

// The number lit is the level capped at the maximum: level 7 of 5 lights 5, and a maximum of 0
// draws no star at all.
TEST_F(HeroTest, StarsAreLitUpToTheLevelAtTheArtsTwoSetsOfPositions) {
  struct Case {
    int level, max, lit;
  } cases[] = {{3, 5, 3}, {0, 0, 0}, {7, 5, 5}, {0, 4, 0}};
  openHero();
  ASSERT_NE(view(), nullptr);
  for (const auto& c : cases) {
    view()->setCardStarLevel(c.level, c.max);
    const auto& stars = view()->stars();
    ASSERT_EQ(static_cast<int>(stars.size()), c.max) << c.level << "/" << c.max;
    for (int i = 0; i < c.max; ++i) {
      const bool lit = i < c.lit;
      // The lit and the empty art have their own origin and spacing. For example the lit star at
      // index 1 is at 458.95 + 31.1 = 490.05, and the empty one at index 4 is at 462 + 124 = 586.
      EXPECT_NEAR(stars[i]->x(), lit ? 458.95 + 31.1 * i : 462 + 31 * i, 1e-9) << i;
      EXPECT_NEAR(stars[i]->y(), lit ? 117.95 : 120, 1e-9) << i;
      EXPECT_NEAR(stars[i]->width(), lit ? 28 : 22, 1e-6) << i;  // the lit and the empty bitmap of the art
      EXPECT_EQ(stars[i]->pixelSnapping(), "auto");
      EXPECT_FALSE(stars[i]->smoothing());
      EXPECT_EQ(stars[i]->parent(), view()->contentMC().get());
    }
  }
  // Redrawing replaces the row.
  int onArt = 0;
  // Counts the bitmaps really on the art and not the view's own list. The last case had a maximum
  // of 4; if old rows were left in place, the cases alone would add up to 5 + 0 + 5 + 4 = 14.
  for (int i = 0; i < view()->contentMC()->numChildren(); ++i)
    onArt += std::dynamic_pointer_cast<fl::Bitmap>(view()->contentMC()->getChildAt(i)) != nullptr;
  EXPECT_EQ(onArt, 4);
}

TEST_F(HeroTest, TheScreenShowsTheHeroTheAccountAndThePool) {
  account(rt::Value::object({{"level", 35}, {"exp", 5000}, {"diamond", 150000}}));
  openHero(rt::Value::object({{"power", 2}, {"leadership", 4}, {"level", 3}, {"cardmaxlevel", 5}}));
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(textOf("powerValueText")->text(), "2");
  EXPECT_EQ(textOf("leaderShipValueText")->text(), "4");
  // The bars are clips whose frame number is the value itself, so power 2 stands on frame 2.
  EXPECT_EQ(std::static_pointer_cast<fl::MovieClip>(part("powerbarMC"))->currentFrame(), 2);
  EXPECT_EQ(std::static_pointer_cast<fl::MovieClip>(part("leaderbarMC"))->currentFrame(), 4);
  EXPECT_EQ(textOf("all_exp_value_text")->text(), "/ 5000");
  // Large amounts are shortened to units of ten thousand: 150000 becomes 15 and the unit's text,
  // while 20 is later shown in full.
  EXPECT_EQ(textOf("diamondText")->text(), "15" + lang("UINT_WAN"));
  // 5000 less 1000 and 500 spent.
  EXPECT_EQ(textOf("exp_pool_text")->text(), "3500");
  auto mask = std::static_pointer_cast<fl::MovieClip>(part("expbar"))->getChild<fl::DisplayObject>("barMask");
  // The mask is 382 wide for a full pool and shrinks with the share left: 3500 of 5000 gives
  // 267.4.
  EXPECT_NEAR(mask->width(), 3500 * 382.0 / 5000, 1e-6);
  EXPECT_EQ(textOf("GroupNameText")->text(), "开启势力！");
  EXPECT_EQ(textOf("skillNameText")->text(), lang("NONE_TEXT"));
  // The name lies over its button, so a text that took the mouse would keep taps from reaching it.
  EXPECT_FALSE(textOf("skillNameText")->mouseEnabled());
  EXPECT_FALSE(textOf("GroupNameText")->mouseEnabled());
  EXPECT_NEAR(view()->cardView()->scaleX(), 0.7, 1e-9);
  // The account's push renews the diamonds only.
  account(rt::Value::object({{"level", 35}, {"exp", 9000}, {"diamond", 20}}));
  EXPECT_EQ(textOf("diamondText")->text(), "20");
  // The push carried 9000, but the screen goes on with the experience it was opened with.
  EXPECT_EQ(textOf("all_exp_value_text")->text(), "/ 5000");
}

// In the first case 5000 less 4000 and 3000 is -2000, which must show as 0 and must not wrap round
// in the unsigned counters. In the second the bar's share would be 0 divided by 0, so an account
// without experience needs an answer of its own.
TEST_F(HeroTest, SpentCountersAboveTheExperienceOrNoExperienceShowAnEmptyPool) {
  struct Case {
    double exp;
    uint32_t attri, skill;
  } cases[] = {{5000, 4000, 3000}, {0, 0, 0}};
  for (const auto& c : cases) {
    account(rt::Value::object({{"level", 35}, {"exp", c.exp}, {"diamond", 0}}));
    EntryReplies r;
    r.costExp = rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", c.attri}, {"skillcostexp", c.skill}})}});
    openEditor(nullptr, r);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(textOf("exp_pool_text")->text(), "0") << c.exp;
    auto mask = std::static_pointer_cast<fl::MovieClip>(part("expbar"))->getChild<fl::DisplayObject>("barMask");
    EXPECT_EQ(mask->width(), 0) << c.exp;
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

// The badge and the free reset must agree: both are off at 0 and on for any count left, so a
// player never sees the badge on a reset that costs something.
TEST_F(HeroTest, TheResetBadgeAndTheResetFollowTheFreeResetsLeft) {
  for (int times : {0, 1, 2}) {
    openHero(rt::Value::object(), times);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(part("viplogo")->visible(), times != 0) << times;
    EXPECT_EQ(view()->resetIsFree(), times != 0) << times;
    EXPECT_FALSE(std::static_pointer_cast<fl::MovieClip>(part("viplogo"))->mouseEnabled());
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

// Long enough to overflow the button at the normal size of 22, which forces the smaller size.
const std::string kWideName(30, 'W');

TEST_F(HeroTest, AWideSkillNameShrinksAndEveryNameIsCentredOnItsButton) {
  // The normal name has to come first, because the wide round rewrites the language table that
  // both rounds read.
  for (bool wide : {false, true}) {
    if (wide) {
      rt::Value table = CEngine::assetManager()->getObject("lang_cn");
      // The rows are handles onto the table's own objects, so setting a column through a const
      // reference still changes the table.
      for (const auto& row : table.items())
        if (row["langid"].toString() == "NONE_TEXT") row.set("lang_cn", kWideName);
      CEngine::assetManager()->addObject("lang_cn", table);
      // The language object was filled from the old table, so it is dropped and set up again to
      // take in the new name.
      CToolLanguage::resetInstance();
      CToolLanguage::o()->init();
    }
    openHero();
    ASSERT_NE(view(), nullptr);
    auto name = textOf("skillNameText");
    auto btn = part("skillNameBtn");
    EXPECT_EQ(name->text() == kWideName, wide);
    // A format without a size reads as 0 and fails both expectations below.
    const double size = name->getTextFormat().size.value_or(0);
    if (wide)
      EXPECT_EQ(size, 18) << name->textWidth() << " " << btn->width();
    else
      EXPECT_EQ(size, 22);
    // The text is centred in the button's height less 9. With a button 49 high and a text of 20 it
    // would start (49 - 9 - 20) / 2 = 10 below the button's top.
    EXPECT_NEAR(name->y(), btn->y() + (btn->height() - 9 - name->textHeight()) * 0.5, 1e-9);
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

TEST_F(HeroTest, TheFaceOpensTheDetailWithoutItsUpgradeEntry) {
  openHero();
  ASSERT_NE(view(), nullptr);
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  // Sent straight to the face, so this tests its click handler and not whether a tap at that place
  // would reach it.
  view()->cardView()->dispatchEvent(click);
  auto detail = std::dynamic_pointer_cast<CModuleCardShow>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardShow"));
  ASSERT_TRUE(detail->isEnter());
  // The detail is given the stored battle card itself, the same one the editor works on.
  EXPECT_EQ(detail->cardInfo(), heroCard());
  CEngine::exitModule("CModuleCardShow");
}

class HeroGuideTest : public HeroTest {
 protected:
  void SetUp() override {
    // Set before the base set-up, so that the fixture is prepared for a player who has not
    // finished the guide.
    guideDone = false;
    HeroTest::SetUp();
  }
};

TEST_F(HeroGuideTest, AFirstVisitLeadsOnlyToTheSkillTreeAndTheTapEndsTheStep) {
  openHero();
  ASSERT_NE(view(), nullptr);
  ASSERT_NE(view()->guideMC(), nullptr);
  EXPECT_EQ(view()->guideMC()->parent(), view().get());
  EXPECT_EQ(std::static_pointer_cast<fl::MovieClip>(view()->guideMC())->currentFrame(), 1);
  EXPECT_FALSE(part("closeBtn")->visible());
  // A locked button carries one filter, and the lists are empty again once the step is over.
  EXPECT_EQ(part("resetBtn")->filters().size(), 1u);
  EXPECT_EQ(part("editImageBtn")->filters().size(), 1u);
  // A tap elsewhere is held by the lock.
  tap(part("resetBtn"));
  EXPECT_TRUE(questions().empty());
  // One tap does two jobs: it ends the guide step, which lifts the lock and tells the server once,
  // and it still opens the skill tree as on any other visit.
  tap(part("upgradeBtn"));
  EXPECT_TRUE(GuideService::inst()->isGuide(CardHeroEditView::GUIDE_NAME, 1));
  EXPECT_EQ(sentTo("main.guideHandler.overGuide").size(), 1u);
  EXPECT_EQ(view()->guideMC(), nullptr);
  EXPECT_TRUE(part("closeBtn")->visible());
  EXPECT_TRUE(part("resetBtn")->filters().empty());
  EXPECT_TRUE(part("editImageBtn")->filters().empty());
  EXPECT_TRUE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleHeroCardUpgrade")->isEnter());
}

TEST_F(HeroTest, ClosingCopiesTheHeroIntoTheOwnedCardAndAnnouncesTheList) {
  // Two owned cards, both at level 1 and without pictures, so whatever is found later on the
  // hero's card 1011 must have come from closing.
  rt::Value owned = rt::Value::array();
  for (const char* json : {R"({"uid": 2001, "cardorderid": 1, "cardid": 1011, "exp": 0, "level": 1})",
                           R"({"uid": 2001, "cardorderid": 2, "cardid": 10101, "exp": 0, "level": 1})"})
    owned.push(rt::Value(std::make_shared<UserCardData>(rt::JSON::parse(json))));
  CEngine::setData("CDataCards", owned, false);
  openHero(rt::Value::object({{"level", 4}, {"power", 7}, {"photo", 3}, {"groupid", 0}, {"skilleffecttype", 5}}));
  ASSERT_NE(view(), nullptr);
  // Watched only from here on, so that storing the list and opening the editor do not count
  // towards the one event expected.
  watch("KDataUserAllCards");
  tap(part("closeBtn"));
  EXPECT_FALSE(editor()->isEnter());
  EXPECT_EQ(events("KDataUserAllCards"), 1);
  auto hero = CEngine::getData("CDataCards")[0].as<UserCardData>();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->level(), 4);
  EXPECT_EQ(hero->power(), 7);
  EXPECT_EQ(hero->skilleffecttype(), 5);
  EXPECT_EQ(hero->gskilleffecttype(), 0);  // cleared on a hero without a race
  // The photo number reaches the owned card as finished picture names: photo 3 becomes 1013.
  EXPECT_EQ(hero->originpic(), rt::Value("card_big_1013.jpg"));
  EXPECT_EQ(hero->headpic(), rt::Value("card_head_1013.png"));
}

// With an empty list there is no card to copy into, so nothing has changed and nothing is
// announced, but the screen must still close.
TEST_F(HeroTest, ClosingWithoutAnOwnedHeroJustLeaves) {
  CEngine::setData("CDataCards", rt::Value::array(), false);
  openHero();
  ASSERT_NE(view(), nullptr);
  watch("KDataUserAllCards");
  tap(part("closeBtn"));
  EXPECT_FALSE(editor()->isEnter());
  EXPECT_EQ(events("KDataUserAllCards"), 0);
}

}  // namespace
