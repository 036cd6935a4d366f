// The battle movie's head-up display: blood bars and counts, the stamina loss and banner, the card
// panels (values, stars, rarity, element), the strength number and the demonstration values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "MovieFixture.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "assets/VUXImageLoader.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "movie/BattleEffectLayer.h"
#include "movie/BattleTower.h"

namespace {

// Builds a BattleEffectLayer from a Round, or from null, and reads back the display objects it
// made: bars, labels, card panels and timed pictures. SetUp adds in-memory atlases whose sizes
// feed the expected numbers, twoCards makes the usual layer, and panel and text reach into its
// content by name. Timed effects are stepped with run, so such a check holds only at the moment
// reached by the runs before it.
class MovieEffectLayerTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    if (HasFatalFailure()) return;
    loadArt();
    addPictures("B_hud", {"B_soldierBg", "B_bloodBarBlueHead", "B_bloodBarRedHead"}, 40, 40);
    // The 200 px width is the full bar in the BloodLose cases; likewise the 60 px stamina picture
    // sets the number's offset and the 300 px banner its pivot of 150.
    addPictures("B_bars", {"B_bloodBarBlueBar", "B_bloodBarRedBar"}, 200, 12);
    addPictures("B_stamina", {"B_Stamina"}, 60, 30);
    addPictures("B_banners", {"B_gameResultWin", "B_gameResultLose"}, 300, 100);
    std::vector<std::string> minus;
    for (int i = 1; i <= 12; ++i) minus.push_back((i < 10 ? "B_minus_0" : "B_minus_") + std::to_string(i));
    addPictures("B_minusAtlas", minus, 32, 32);
  }
  std::shared_ptr<BattleEffectLayer> layer(rt::Value params) {
    auto l = std::make_shared<BattleEffectLayer>("Init", params);
    root->addChild(l);
    return l;
  }
  static rt::Value params(const std::shared_ptr<Round>& r) { return rt::Value::object({{"round", rt::Value(r)}}); }
  // The default opponent has strength but no strength_actual, which leaves rightStrenthNum at 0
  // while its panel shows 12. The soldier counts 6 and 12 become the first blood texts.
  std::shared_ptr<BattleEffectLayer> twoCards(const char* mine = R"({"cardid": 10011, "strength_actual": 40})",
                                              const char* theirs = R"({"cardid": 10021, "strength": 12})") {
    return layer(params(round(mine, 6, theirs, 12)));
  }
  static std::shared_ptr<SwfSprite> panel(BattleEffectLayer& l, const char* name) {
    return l.content() ? l.content()->getSprite(name) : nullptr;
  }
  // A missing panel or field gives a marker instead of a null access, so the comparison fails with
  // a readable value.
  static std::string text(const std::shared_ptr<SwfSprite>& p, const char* name) {
    auto tf = p ? p->getTextField(name) : nullptr;
    return tf ? tf->text() : "<none>";
  }
};

TEST_F(MovieEffectLayerTest, BloodLoseCropsTheBarsAndWritesTheCounts) {
  auto l = twoCards();
  EXPECT_EQ(l->leftBloodText()->text(), "x6");
  EXPECT_EQ(l->rightBloodText()->text(), "x12");
  EXPECT_TRUE(l->playerInfoPanel()->isFlattened());
  ASSERT_TRUE(l->leftBloodText()->filter());
  EXPECT_EQ(l->leftBloodText()->filter(), l->rightBloodText()->filter()) << "one shared glow";
  EXPECT_EQ(l->leftBloodText()->filter()->uniformColor, 0x000000u);
  struct Case {
    const char* params;
    double leftWidth, rightWidth;
    const char *leftText, *rightText;
  };
  // Width is 200 times count over whole: 3 of 12 gives 50. 20 of 12 is held at 200 though the text
  // keeps x20. 2.9 is cut to 2 before the ratio, so 2 of 4 gives 100 and not 145, and a missing
  // side, 0 of 0, gives 0.
  const Case cases[] = {
      {R"({"leftBlood": 3, "wholeLeftBlood": 12, "rightBlood": 13, "wholeRightBlood": 13})", 50, 200, "x3", "x13"},
      {R"({"leftBlood": 20, "wholeLeftBlood": 12, "rightBlood": 0, "wholeRightBlood": 5})", 200, 0, "x20", "x0"},
      {R"({"leftBlood": 2.9, "wholeLeftBlood": 4})", 100, 0, "x2", "x0"},  // counts are integers; missing 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(l->showEffectUpdate("BloodLose", rt::JSON::parse(c.params)), "BloodLose");
    EXPECT_DOUBLE_EQ(l->leftBloodBar()->width(), c.leftWidth) << c.params;
    EXPECT_DOUBLE_EQ(l->rightBloodBar()->width(), c.rightWidth) << c.params;
    EXPECT_EQ(l->leftBloodText()->text(), c.leftText);
    EXPECT_EQ(l->rightBloodText()->text(), c.rightText);
  }
  EXPECT_DOUBLE_EQ(l->leftBloodBar()->x(), 26) << "shrinks towards its left end";
  // An unknown effect name is handed back, and an empty record leaves the counts as they were,
  // still x2 from the last case.
  EXPECT_EQ(l->showEffectUpdate("Anything", rt::Value::object()), "Anything");
  EXPECT_EQ(l->leftBloodText()->text(), "x2");
}

TEST_F(MovieEffectLayerTest, BreakCastleBreaksTheTowerGiven) {
  auto l = twoCards();
  auto tower = std::make_shared<BattleTower>(1, 0, "1013");
  root->addChild(tower);
  l->showEffectUpdate("BreakCastle", rt::Value::object({{"Tower", rt::Value(tower)}}));
  EXPECT_TRUE(tower->isBroken());
  EXPECT_EQ(heard(), "sb_tower");
}

TEST_F(MovieEffectLayerTest, TheStaminaLossShowsTwoDigitsByTheLosersCastleThenTheBanner) {
  struct Case {
    rt::Value win;
    int stamina;
    const char* digits;
    double x;
    const char* banner;
  };
  // The digits are the stamina held to 1 through 12: 0 gives 01, 15 gives 12 and 9 gives 09. A
  // left win puts the pictures at 824.1 and a loss at 17; the win flag may be a number or a
  // boolean.
  const Case cases[] = {
      {1, 0, "01", 824.1, "B_gameResultWin"},
      {0, 15, "12", 17, "B_gameResultLose"},
      {true, 9, "09", 824.1, "B_gameResultWin"},
  };
  for (const auto& c : cases) {
    auto l = twoCards();
    int before = l->numChildren();
    l->showEffectUpdate("WinOrLose", rt::Value::object({{"LeftOrRightWin", c.win}, {"Stamina", c.stamina}}));
    // The picture and its number are added at once, the picture still transparent; the banner
    // comes in a later step, hence one more child after the run.
    ASSERT_EQ(l->numChildren(), before + 2);
    auto first = std::dynamic_pointer_cast<gpu::Image>(l->getChildAt(before));
    auto number = std::dynamic_pointer_cast<gpu::Image>(l->getChildAt(before + 1));
    ASSERT_TRUE(first && number);
    EXPECT_EQ(number->texture()->region(),
              CEngine::assetManager()->getTexture(std::string("B_minus_") + c.digits)->region())
        << c.stamina;
    EXPECT_DOUBLE_EQ(first->x(), c.x);
    EXPECT_DOUBLE_EQ(number->x(), c.x + 60 + 5);
    EXPECT_DOUBLE_EQ(first->alpha(), 0);
    run(600);
    EXPECT_NEAR(first->y(), 241.7, 1e-9);
    ASSERT_EQ(l->numChildren(), before + 3) << "the banner follows the move";
    auto banner = std::dynamic_pointer_cast<gpu::Image>(l->getChildAt(before + 2));
    EXPECT_EQ(banner->texture()->region(), CEngine::assetManager()->getTexture(c.banner)->region());
    EXPECT_DOUBLE_EQ(banner->x(), 482);
    EXPECT_DOUBLE_EQ(banner->pivotX(), 150);
    double peak = 0;
    // Twelve steps of 1000/30 ms make 400 ms. The scale is sampled once a frame and can step over
    // its exact top, so the lower bound is 1.06 and not 1.075.
    for (int i = 0; i < 12; ++i) {
      run(1000.0 / 30);
      peak = std::max(peak, banner->scaleX());
    }
    EXPECT_GT(peak, 1.06) << "up to 1.075";
    EXPECT_LE(peak, 1.075 + 1e-9);
    // Counted from the end of the 600 ms run, the three scale checks fall at 800, 1400 and 2000
    // ms. The banner came during that run, so its age at each check is somewhat greater.
    run(400);
    EXPECT_NEAR(banner->scaleX(), 1, 1e-6) << "held at 1";
    run(600);
    EXPECT_NEAR(banner->scaleX(), 1, 1e-6);
    run(600);
    EXPECT_NEAR(banner->scaleX(), 0, 1e-6) << "gone 1.85 s after it came";
    EXPECT_NEAR(first->alpha(), 0, 1e-6) << "faded in and out";
    EXPECT_EQ(l->winOrLose(), c.win.truthy() ? 1 : 0);
    l->removeFromParent(true);
  }
}

TEST_F(MovieEffectLayerTest, CardPanelsShowOwnValuesStarsRarityAndTheExperienceBar) {
  auto l = twoCards(
      R"({"cardid": 10011, "cardname": "Knight", "leadership": 5, "leadership_actual": 7, "power": 30,
          "strength": 20, "strength_actual": 40, "rarity": 5, "level": 3, "cardmaxlevel": 5, "exp": 30,
          "needexp": 120, "elementalid": 2, "headpic": "card_head_10011.png"})",
      R"({"cardid": 10021, "leadership": 4, "power": 22, "power_actual": null, "strength": 12, "rarity": 2,
          "level": 0, "cardmaxlevel": 2, "needexp": -1, "awaken": 0, "elementalid": "3"})");
  auto mine = panel(*l, "myCardPanel"), theirs = panel(*l, "oppoCardPanel");
  ASSERT_TRUE(mine && theirs);
  EXPECT_EQ(text(mine, "nameText"), "Knight");
  EXPECT_EQ(text(mine, "leadershipText"), "7");
  EXPECT_EQ(text(mine, "powerText"), "30");
  EXPECT_EQ(text(mine, "strengthText"), "40");
  EXPECT_EQ(text(theirs, "leadershipText"), "4");
  EXPECT_EQ(text(theirs, "powerText"), "0") << "an own power_actual, even null, is read";
  EXPECT_EQ(text(theirs, "strengthText"), "12");
  EXPECT_EQ(l->leftStrenthNum(), 40);
  EXPECT_EQ(l->rightStrenthNum(), 0) << "no strength_actual";
  auto strength = mine->getTextField("strengthText");
  EXPECT_EQ(strength->fontName(), "gateEndFont");
  EXPECT_EQ(strength->fontSize(), 65);

  auto stars = mine->getSprite("starPos");
  ASSERT_EQ(stars->numChildren(), 5);
  std::string placed;
  for (int i = 0; i < 5; ++i) {
    auto s = stars->getChildAt(i);
    placed += std::to_string(int(s->x())) + "," + std::to_string(int(s->y())) + " ";
  }
  // The first three stars stand 29 apart; the fourth and fifth sit 3 lower, and the last gap is
  // 26.
  EXPECT_EQ(placed, "0,0 29,0 58,0 87,3 113,3 ");
  EXPECT_EQ(theirs->getSprite("starPos")->numChildren(), 2);

  auto rarity = mine->getSprite("rarityPos");
  ASSERT_EQ(rarity->numChildren(), 1);
  EXPECT_EQ(rarity->getChildAt(0)->name().empty(), true);
  EXPECT_DOUBLE_EQ(rarity->scaleX(), 1);
  EXPECT_DOUBLE_EQ(theirs->getSprite("rarityPos")->scaleX(), -1);
  // With scale -1 about this pivot, a local x of 0 lands at 60 and 60 lands at 0, so a picture
  // that wide keeps its place when mirrored.
  EXPECT_DOUBLE_EQ(theirs->getSprite("rarityPos")->pivotX(), 60);

  EXPECT_TRUE(mine->getImage("expBar")->visible());
  EXPECT_FALSE(mine->getImage("awakenBar")->visible());
  // 30 of 120 experience is a quarter of the full 120 px, the width the opponent's whole bar has.
  EXPECT_DOUBLE_EQ(mine->getImage("expBar")->width(), 30);
  EXPECT_DOUBLE_EQ(theirs->getImage("expBar")->width(), 120) << "needexp -1: whole";

  auto element = std::dynamic_pointer_cast<VUXImageLoader>(theirs->getSprite("elementalPos")->getChildAt(0));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->path(), "elemental_sx3.png");
  auto head = std::dynamic_pointer_cast<VUXImageLoader>(mine->getSprite("headPos")->getChildAt(0));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->path(), "card_head_10011.png");
  EXPECT_EQ(theirs->getSprite("headPos")->numChildren(), 0);
}

TEST_F(MovieEffectLayerTest, AwakenedCardsShowTheAwakenBarAndGuideLevelsTheGuideElement) {
  // Battle type 7 makes this a guide level and is set before the layer is built; both panels then
  // take the one guide element, though their elementalid values are 2 and 1.
  BattleParams::params(rt::Value::object({{"battleType", 7}}));
  auto l = twoCards(R"({"cardid": 10011, "awaken": 1, "elementalid": 2, "headpic": "../secret.png"})",
                    R"({"cardid": 1011, "skilleffecttype": 3, "elementalid": 1})");
  EXPECT_TRUE(l->isInGuideLevel());
  for (const char* name : {"myCardPanel", "oppoCardPanel"}) {
    auto p = panel(*l, name);
    // The first card has awaken 1; the second has no awaken in its record, only skilleffecttype 3,
    // and must show the bar too.
    EXPECT_TRUE(p->getImage("awakenBar")->visible()) << name;
    EXPECT_FALSE(p->getImage("expBar")->visible()) << name;
    auto element = std::dynamic_pointer_cast<VUXImageLoader>(p->getSprite("elementalPos")->getChildAt(0));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->path(), "elemental_sx_guide.png");
  }
  EXPECT_EQ(panel(*l, "myCardPanel")->getSprite("headPos")->numChildren(), 0) << "not a content name";
}

TEST_F(MovieEffectLayerTest, TheStrengthNumberDoublesThroughItsSetterWithThePanelUnflattened) {
  auto l = twoCards();
  int called = 0;
  l->showStrengthAnimation(true, "whatever", [&] { ++called; });
  // A flattened sprite draws from a cached copy, so the panel stays unflattened while the text
  // changes and is flattened again at the end.
  EXPECT_FALSE(l->playerInfoPanel()->isFlattened());
  run(200);
  // The number goes from 40 to 80, so about 60 at 200 ms is halfway. The next run brings the total
  // to 450 ms, past the end and the callback.
  EXPECT_NEAR(l->leftStrenthNum(), 60, 1);
  EXPECT_EQ(text(panel(*l, "myCardPanel"), "strengthText"), std::to_string(l->leftStrenthNum()));
  run(250);
  EXPECT_EQ(l->leftStrenthNum(), 80);
  EXPECT_EQ(text(panel(*l, "myCardPanel"), "strengthText"), "80");
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(l->playerInfoPanel()->isFlattened());
  l->showStrengthAnimation(false, nullptr, [&] { ++called; });
  run(450);
  EXPECT_EQ(l->rightStrenthNum(), 0) << "from 0 stays 0";
  EXPECT_EQ(called, 2);
}

TEST_F(MovieEffectLayerTest, WithoutParametersItShowsTheDemonstration) {
  // Null in place of a round makes the layer fall back on sample cards and counts of its own, with
  // 0 and 4 soldiers.
  auto l = layer(nullptr);
  EXPECT_EQ(l->leftStrenthNum(), 86);
  EXPECT_EQ(l->rightStrenthNum(), 36);
  EXPECT_EQ(l->leftBloodText()->text(), "x0");
  EXPECT_EQ(l->rightBloodText()->text(), "x4");
  EXPECT_EQ(text(panel(*l, "myCardPanel"), "strengthText"), "86");
  EXPECT_EQ(text(panel(*l, "oppoCardPanel"), "strengthText"), "36");
  // The two sample card types' own values.
  EXPECT_EQ(text(panel(*l, "myCardPanel"), "powerText"), "100");
  EXPECT_EQ(text(panel(*l, "oppoCardPanel"), "powerText"), "2");
  EXPECT_EQ(text(panel(*l, "oppoCardPanel"), "leadershipText"), "2");
}

}  // namespace
