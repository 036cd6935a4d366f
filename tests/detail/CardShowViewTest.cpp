/*
 * Checks what the card detail screen shows for a given card and what its buttons do. Most tests
 * open the module with a sample card and flags, then read the named children of the screen's
 * content or tap them through the stage. Opening again without leaving refreshes the same screen,
 * and many tests rely on this to prove that nothing from the previous card or refresh remains. The
 * last test builds the screen directly from its clip, without the module.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DetailFixture.h"
#include "assets/JsonManager.h"
#include "cards/CardsModules.h"
#include "cards/FlashCardView.h"
#include "upgrade/CModuleCardUpgraderStarling.h"
#include "data/UserCardData.h"
#include "detail/CardShowSkillView.h"
#include "fl/Bitmap.h"
#include "gpu/Event.h"
#include "kernel/CToolArray.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "ui/VFlashRootNode.h"

namespace {
// Expected texts come from the loaded language table, so a change of wording there does not break
// the tests.
std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }
}  // namespace

TEST_F(DetailTest, TheUpgradeAndAwakenButtonsFollowTheCardAndTheFlags) {
  // The card and the first two flags are the input, the last three the buttons expected. Upgrade
  // and awaken need both showUpgrade and the unlocked feature, while the tree depends on neither
  // and is missing only for the hero. Card 10105 with both flags on gives awaken and tree, but no
  // upgrade.
  struct Case {
    const char* what;
    int cardId;
    bool showUpgrade, unlocked;
    bool upgrade, awaken, tree;
  };
  const Case cases[] = {
      {"hero", 1011, true, true, true, false, false},
      {"below the top level", 10101, true, true, true, false, true},
      {"top level with an awakened form", 10105, true, true, false, true, true},
      {"top level without an awakened form", 10125, true, true, false, false, true},
      {"awakened", 10106, true, true, false, false, true},
      {"feature still locked", 10101, true, false, false, false, true},
      {"showUpgrade off", 10101, false, true, false, false, true},
  };
  for (const auto& c : cases) {
    // Set on every row, so the locked row does not affect the one after it.
    ButtonService::inst()->cardUpUnlocked(c.unlocked);
    open(card(c.cardId), rt::Value::object({{"showUpgrade", c.showUpgrade}}));
    ASSERT_NE(view(), nullptr) << c.what;
    EXPECT_EQ(shown("upgradeBtn"), c.upgrade) << c.what;
    EXPECT_EQ(shown("awakenBtn"), c.awaken) << c.what;
    EXPECT_EQ(shown("upgradeTreeButton"), c.tree) << c.what;
    CEngine::exitModule("CModuleCardShow");
  }
}

// Refreshing must not add a second listener to a button. The log line written on entering a module
// serves as the counter, as it shows repeated entries that a look at the module's state would
// miss.
TEST_F(DetailTest, AButtonActsOnceHoweverOftenTheScreenIsRefreshedAndHandsTheCardOn) {
  auto upgrader = moduleOf<CModuleCardUpgraderStarling>("CModuleCardUpgraderStarling");
  auto heroEntries = [this] {
    size_t n = 0;
    for (const auto& m : messages()) n += m == "进入模块 CModuleHeroCardEdit";
    return n;
  };
  auto upgraderEntries = [this] {
    size_t n = 0;
    for (const auto& m : messages()) n += m == "进入模块 CModuleCardUpgraderStarling";
    return n;
  };
  // Three openings of one screen: if each added a listener, the single tap below would enter the
  // upgrade module three times.
  for (int i = 0; i < 3; ++i) open(card(10101), rt::Value::object({{"showUpgrade", true}}));
  tap(child("upgradeBtn"));
  ASSERT_EQ(upgraderEntries(), 1u);
  // The entry value is a list: the card's record, whether this is an awakening, and the callback
  // to run on exit.
  rt::Value entry = upgrader->entryParams();
  auto record = entry[0].as<UserCardData>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->cardId(), 10101);
  EXPECT_EQ(entry[1], rt::Value(false));
  EXPECT_TRUE(module()->isEnter());  // the upgrade button does not close the screen
  entry[2].call();                    // the upgrade screen's exit callback closes the detail
  EXPECT_FALSE(module()->isEnter());

  open(card(10105), rt::Value::object({{"showUpgrade", true}}));
  tap(child("awakenBtn"));
  ASSERT_EQ(upgraderEntries(), 2u);
  // Same module as for an upgrade, told apart only by this second entry.
  EXPECT_EQ(upgrader->entryParams()[1], rt::Value(true));
  CEngine::exitModule("CModuleCardShow");

  // The hero card's upgrade opens the hero editor, once, however often refreshed.
  open(card(10101), rt::Value::object({{"showUpgrade", true}}));
  // The ordinary card opened just before tied this button to the upgrade module. The hero's
  // refresh must replace that action, which is why the upgrade count below stays at 2.
  for (int i = 0; i < 2; ++i) open(card(1011), rt::Value::object({{"showUpgrade", true}}));
  tap(child("upgradeBtn"));
  EXPECT_EQ(heroEntries(), 1u);
  EXPECT_EQ(upgraderEntries(), 2u);
}

TEST_F(DetailTest, AClickClosesTheScreenUnlessItLandsOnTheFourActionButtons) {
  auto skipped = std::make_shared<int>(0);
  gpu::EventListener onSkip = [skipped](gpu::Event&) { ++*skipped; };
  CEventBus::sharedBus()->addEventListener("skip_show", onSkip);
  // The awaken button is not in this list because card 10101, below its top level, does not show
  // it.
  for (const char* keep : {"upgradeBtn", "upgradeTreeButton", "shareBtn"}) {
    open(card(10101), rt::Value::object({{"showUpgrade", true}}));
    tap(child(keep));
    EXPECT_TRUE(module()->isEnter()) << keep;
    CEngine::exitModule("CModuleCardShow");
    // Taps go through stage coordinates, so anything the button opened is removed before it can
    // catch the next click.
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    base->aboveLayer()->removeChildren();
  }
  open(card(10101));
  // Forgets earlier sounds, so the exact list below proves that closing plays one sound and
  // nothing else.
  sounds->played.clear();
  tap(view()->bigCard());
  EXPECT_FALSE(module()->isEnter());
  EXPECT_EQ(sounds->played, std::vector<std::string>{"s_close"});

  open(card(10101), rt::Value::object({{"inShop", true}}));
  // Unlike the buttons above, skip closes the screen, and it also sends its own event on the bus.
  tap(child("skipBtn"));
  EXPECT_EQ(*skipped, 1);
  EXPECT_FALSE(module()->isEnter());
  CEventBus::sharedBus()->removeEventListener("skip_show", onSkip);
}

TEST_F(DetailTest, StarsShowTheLevelOutOfTheTopLevel) {
  auto c = card(10103);  // level 3 of 5
  open(c);
  // A copy of the list, which keeps the old stars reachable after the screen has replaced them.
  const auto stars = view()->imageStarArr();
  ASSERT_EQ(stars.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    bool lit = i < 3;
    // Lit stars sit 3 higher than unlit ones.
    EXPECT_EQ(stars[i]->y(), lit ? 216.95 : 219.95) << i;
    EXPECT_EQ(stars[i]->parent(), view()->contentMovieClip().get());
  }
  // Lit stars are 31.15 apart and unlit ones 26. With three lit, the first unlit star is at 665.45
  // + 93.45 = 758.90 and the next at 784.90.
  EXPECT_NEAR(stars[3]->x(), 665.45 + 3 * 31.15, 1e-9);
  EXPECT_NEAR(stars[4]->x(), 665.45 + 3 * 31.15 + 26, 1e-9);
  auto none = card(10101);
  none->set("cardmaxlevel", 0);
  open(none);
  EXPECT_TRUE(view()->imageStarArr().empty());
  EXPECT_EQ(stars[0]->parent(), nullptr);  // the old stars are gone
  auto many = card(10101);
  many->set("cardmaxlevel", 500);
  open(many);
  // A level count of 500 from the data is cut to the limit, so a bad table entry cannot flood the
  // screen with stars.
  EXPECT_EQ(view()->imageStarArr().size(), static_cast<size_t>(FlashCardShowView::kMaxStars));
}

TEST_F(DetailTest, ATwoFactionCardShowsBothNamesAndBothFactionSkills) {
  open(card(10141));
  EXPECT_EQ(view()->card_shili_text()->text(), text("GROUP_NAME_1") + "、" + text("GROUP_NAME_2"));
  EXPECT_EQ(view()->card_shili_text()->width(), 300);
  // The longer faction text pushes the element icon and its label 80 to the right, from 718.95 and
  // 781.45.
  EXPECT_EQ(child("attrTipImage")->x(), 798.95);
  EXPECT_EQ(view()->card_attribute_text()->x(), 861.45);
  // A result of 0 from rfind with start 0 means the text begins with this heading.
  EXPECT_EQ(view()->hero_skill_text()->text().rfind("势力技能一：", 0), 0u);
  EXPECT_EQ(view()->race_skill_text()->text().rfind("势力技能二：", 0), 0u);
  // The second description must come from the group record of faction 2, looked up here
  // independently of the screen.
  rt::Value second = CardDataManager::getCardGroupSkillText(
      CToolArray::findSingleByAttr(CardDataManager::getGroupInfo(), "groupid", rt::Value(2)));
  EXPECT_EQ(view()->race_skill_desp_text()->text(), second["detail"].toString());
  // A one-faction card puts the icon and the element back.
  open(card(10101));
  EXPECT_EQ(view()->card_shili_text()->text(), text("GROUP_NAME_1"));
  EXPECT_EQ(child("attrTipImage")->x(), 718.95);
  EXPECT_EQ(view()->card_attribute_text()->x(), 781.45);
  EXPECT_EQ(view()->hero_skill_text()->text(), text("HERO_SKILL_TEXT") + text("CARD_NOT_AWAKEN"));
  EXPECT_EQ(view()->hero_skill_desp_text()->text(), text("CARD_NOT_AWAKEN_TIPS"));
  EXPECT_EQ(view()->race_skill_text()->text().rfind(text("RACE_SKILL_TEXT"), 0), 0u);
  EXPECT_GT(view()->race_skill_text()->y(), view()->hero_skill_desp_text()->y());
}

// Every sample card of two races names both: no race of the content is nameless after the mark.
TEST_F(DetailTest, EveryTwoRaceSampleCardNamesBothRaces) {
  const rt::Value cards = JsonManager::o()->getJson("cardbase", true);
  int twoRace = 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    // Cards with no second group, or with 0 there, have a single race and are skipped.
    if (!cards[i].get("groupid2").truthy()) continue;
    ++twoRace;
    const int id = cards[i].get("cardid").toInt();
    open(card(id));
    const std::string shown = view()->card_shili_text()->text();
    const std::string mark = "、";
    const size_t at = shown.find(mark);
    ASSERT_NE(at, std::string::npos) << id << ": " << shown;
    // Text is needed on both sides of the mark: a position of 0 means the first name is empty, and
    // a mark at the very end means the second is. The mark takes several bytes, hence its size in
    // the second check.
    EXPECT_GT(at, 0u) << id << ": " << shown;
    EXPECT_LT(at + mark.size(), shown.size()) << id << ": " << shown;
  }
  // Without a two-race card in the table the loop would check nothing and still pass.
  EXPECT_GT(twoRace, 0);
}

TEST_F(DetailTest, TheExperienceBarIsFilledUpToTheRequirementAndFullAtTheTop) {
  auto mask = [&] { return view()->contentMovieClip()->getChild<fl::MovieClip>("expBar")->getChild<fl::DisplayObject>("expBarMask"); };
  struct Case {
    double exp, need, width;
  };
  // The full width is 310: 30 of 100 gives 93, while 150 of 100 stops at 310.
  for (const auto& c : {Case{30, 100, 93}, Case{150, 100, 310}, Case{0, 100, 0}}) {
    auto k = card(10101);
    k->set("exp", c.exp);
    k->set("needexp", c.need);
    open(k);
    EXPECT_NEAR(mask()->width(), c.width, 1e-9) << c.exp;
    EXPECT_TRUE(shown("expBar"));
    EXPECT_FALSE(shown("exp_full"));
    // The text is not capped like the bar: the second case reads 150/100.
    EXPECT_EQ(view()->exp_value_text()->text(), text("CARD_DETAIL_EXP") + rt::Value(c.exp).toString() + "/" +
                                                     rt::Value(c.need).toString());
  }
  // The top level of a type without an awakened form, after a part-filled bar: full, "MAX".
  open(card(10125));
  EXPECT_EQ(mask()->width(), 310);
  EXPECT_TRUE(shown("expBar"));
  EXPECT_FALSE(shown("exp_full"));
  EXPECT_EQ(view()->exp_value_text()->text(), "MAX");
  // Awakened: the full art, no bar.
  open(card(10106));
  EXPECT_TRUE(shown("exp_full"));
  EXPECT_FALSE(shown("expBar"));
  EXPECT_EQ(view()->exp_value_text()->text(), "MAX");
  EXPECT_TRUE(shown("awaken_left"));
  EXPECT_TRUE(shown("awaken_right"));
  EXPECT_LT(child("awaken_left")->x(), child("awaken_right")->x());
  open(card(10101));
  // Going back to an ordinary card must hide the awakened art again.
  EXPECT_FALSE(shown("awaken_left"));
}

TEST_F(DetailTest, TheUpgradeTutorialStepRunsOncePerScreen) {
  for (int i = 0; i < 2; ++i)
    open(card(10101), rt::Value::object({{"showUpgrade", true}, {"showGuide", true}}));
  auto guide = view()->guideMC();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->parent(), view().get());
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(guide);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->currentFrame(), 2);
  // The screen switches the flag off once the step has run, even though the second opening asked
  // for it again.
  EXPECT_FALSE(view()->showGuide());
  // One filter each, so the second refresh did not darken these buttons twice; the upgrade button
  // stays bright.
  for (const char* dark : {"upgradeTreeButton", "awakenBtn", "shareBtn"}) EXPECT_EQ(child(dark)->filters().size(), 1u) << dark;
  EXPECT_TRUE(child("upgradeBtn")->filters().empty());
  int guides = 0;
  // Adds 1 for each child that is the guide itself, which shows it was attached just once.
  for (int i = 0; i < view()->numChildren(); ++i) guides += view()->getChildAt(i) == guide;
  EXPECT_EQ(guides, 1);
  EXPECT_EQ(GuideManager::inst()->lockButtonView()->targetRect().width, child("upgradeBtn")->width());
  // Past step 2 of the tutorial, a new screen runs no step.
  CEngine::exitModule("CModuleCardShow");
  // Moves the tutorial on twice. The screen was left first, because the check needs one that has
  // not yet run a step.
  GuideService::inst()->updateGuide2(FlashCardShowView::GUIDE);
  GuideService::inst()->updateGuide2(FlashCardShowView::GUIDE);
  open(card(10101), rt::Value::object({{"showUpgrade", true}, {"showGuide", true}}));
  EXPECT_EQ(view()->guideMC(), nullptr);
}

TEST_F(DetailTest, TheGamesCardFacesGiveTheDetailScreenAsTheShareTemplateFilledWithoutItsModule) {
  auto cls = CClass::getClassDirect("vuxt.cardShow", "cardshow.swf");
  ASSERT_NE(cls, nullptr);
  // The factory returns a general view, and the cast proves that it is the detail screen. The
  // clip's class is available because the fixture has already loaded the library.
  auto screen = std::dynamic_pointer_cast<FlashCardShowView>(CardFaces::newCardShowView(cls->createAs<fl::MovieClip>()));
  ASSERT_NE(screen, nullptr);
  // No module places the screen here, so the test attaches it before filling it.
  base->normalLayer()->addChild(screen);
  screen->refreshWithData(card(10103));
  EXPECT_EQ(screen->card_name_text()->text(), text("CARD_NAME_1010"));
  EXPECT_EQ(screen->imageStarArr().size(), 5u);
  auto part = [&](const char* name) { return screen->contentMovieClip()->getChild<fl::DisplayObject>(name); };
  // Without entry flags the buttons and the share panel stay hidden, so the picture holds just the
  // card's details.
  for (const char* hidden : {"skipBtn", "upgradeBtn", "awakenBtn", "sharePanel"}) EXPECT_FALSE(part(hidden)->visible()) << hidden;
  EXPECT_EQ(screen->contentMovieClip()->alpha(), 1);
  EXPECT_FALSE(module()->isEnter());
}
