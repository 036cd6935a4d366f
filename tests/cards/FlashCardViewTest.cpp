// The big card face on the display list: cards, packs and the empty face, races, stars, the name glow,
// the guide flag, taps, and a face refreshed before it is built.
#include <gtest/gtest.h>

#include <memory>

#include "FaceFixture.h"
#include "assets/VFlashImageLoader.h"
#include "cards/CardFacesService.h"
#include "cards/FlashCardView.h"
#include "data/Card.h"
#include "fl/Display.h"
#include "fl/Filters.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CToolLanguage.h"
#include "rewards/FaceRules.h"

// Drives a big card face as a screen would and reads back its picture sources, texts, filters and
// visibility. Most tests call built(), which keeps the face in the fixture and puts it on the
// stage, then refresh it several times with cards, award strings or null. The sequence matters:
// one face is reused within a test, so whatever an earlier refresh hid, tinted or filled in must
// be undone by a later one. The face is disposed before the base fixture is torn down.
class FlashCardViewTest : public FlashFaceTest {
 protected:
  void TearDown() override {
    // The face is null in a test that never builds one, such as the last one here.
    if (face) face->dispose();
    FlashFaceTest::TearDown();
  }
  // Adding the face to the stage is what builds its parts. A face that is only constructed has
  // none to refresh, which the early-refresh test relies on.
  std::shared_ptr<FlashCardView> built() {
    face = std::make_shared<FlashCardView>();
    fl::Stage::main()->addChild(face);
    return face;
  }
  // Positions in child order, so a comparison checks the number of stars, their order and their
  // spacing at once; a face without stars gives an empty list.
  std::vector<double> starXs() const {
    std::vector<double> xs;
    for (const auto& s : face->starContainer()->children()) xs.push_back(s->x());
    return xs;
  }

  std::shared_ptr<FlashCardView> face;
};

TEST_F(FlashCardViewTest, ACardShowsItsPicturesNameGlowValuesAndStars) {
  built();
  auto card = cardOf(R"({"cardid": 1021, "cardtype": 1001, "originpic": "card_big_102.jpg", "groupid": 1,
      "elementalid": 2, "rarity": 5, "level": 3, "cardmaxlevel": 5})");
  card->leadership(7);
  card->power(1200);
  face->refreshWithData(card);
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_102.jpg");
  EXPECT_EQ(face->raceImage()->source(), "media/group_1.png");
  EXPECT_EQ(face->attrImage()->source(), "media/elemental_2.png");
  EXPECT_EQ(face->rarityImage()->source(), "media/rarity_5.png");
  EXPECT_EQ(face->borderImage()->source(), "media/bigCardBorder_5.png");
  EXPECT_EQ(face->cardImageNameText()->text(), CToolLanguage::o()->getLanguageString("CARD_NAME_1001"));
  auto glow = std::dynamic_pointer_cast<fl::GlowFilter>(face->cardImageNameText()->filters().at(0));
  // The cast gives null for another kind of filter, so the test stops here before glow is read.
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, 0xEA2200u);
  EXPECT_EQ(face->fightValueText()->text(), "7");
  EXPECT_EQ(face->powerValueText()->text(), "1200");
  // Level 3 of 5: a star that counts for the level is followed by a step of 31, a remaining one by
  // 26. That gives 0, 31, 62, then 93, and 93 + 26 = 119 for the last.
  EXPECT_EQ(starXs(), (std::vector<double>{0, 31, 62, 93, 119}));
  EXPECT_EQ(face->starContainer()->y(), 60);
  // The row is centred on the face and then moved 15 to the right. It is worked out from the
  // measured widths, so it follows the star art.
  EXPECT_NEAR(face->starContainer()->x(), (face->width() - face->starContainer()->width()) / 2 + 15, 1e-9);
  EXPECT_FALSE(face->moneyMc()->visible());
  // The same card object is changed in place, so the face has to read it again even though the
  // pointer is the one it already shows. Rarity 2 takes border 1.
  card->set("rarity", 2);
  face->refreshWithData(card);
  EXPECT_EQ(face->borderImage()->source(), "media/bigCardBorder_1.png");
}

TEST_F(FlashCardViewTest, StarsStopAtFiveOfAKind) {
  built();
  face->setCardStarLevel(0, 0);
  EXPECT_TRUE(starXs().empty());
  // Seven are asked for and five drawn. All of them count for the level, so each step is 31 and
  // the last star sits at 4 * 31 = 124, not at the 119 of a partly filled row.
  face->setCardStarLevel(7, 7);
  EXPECT_EQ(starXs(), (std::vector<double>{0, 31, 62, 93, 124}));
  EXPECT_TRUE(loggedWith("7 stars asked"));
}

TEST_F(FlashCardViewTest, RacesFollowTheCardThroughPacksAndTheEmptyFace) {
  built();
  face->refreshWithData(cardOf(R"({"groupid": 1, "groupid2": 4, "rarity": 5, "cardtype": 1001})"));
  auto pair = face->doubleRaceContainer();
  ASSERT_TRUE(pair);
  EXPECT_TRUE(pair->visible());
  EXPECT_FALSE(face->raceImage()->visible());
  EXPECT_EQ(face->raceImage2()->source(), "media/group_4.png");
  // Each icon is cut by its own mask, measured in the pair's coordinates: the first covers 0 to
  // 49, the second starts at 49 and is 52 wide, so the halves meet without a gap or overlap.
  EXPECT_EQ(face->raceImage1()->mask()->getBounds(pair.get()).width, 49);
  EXPECT_EQ(face->raceImage2()->mask()->getBounds(pair.get()).x, 49);
  EXPECT_EQ(face->raceImage2()->mask()->getBounds(pair.get()).width, 52);
  face->refreshWithData(cardOf(R"({"groupid": 2, "rarity": 3, "cardtype": 1001})"));
  EXPECT_FALSE(pair->visible());
  EXPECT_TRUE(face->raceImage()->visible());
  // Two races are shown again before the pack, and once more before the empty face, so the pair is
  // visible each time and hiding it is really tested.
  face->refreshWithData(cardOf(R"({"groupid": 1, "groupid2": 4, "rarity": 5, "cardtype": 1001})"));
  face->refreshWithAwardData("coin:100");
  EXPECT_FALSE(pair->visible());
  EXPECT_FALSE(face->raceImage()->visible());
  face->refreshWithData(cardOf(R"({"groupid": 1, "groupid2": 4, "rarity": 5, "cardtype": 1001})"));
  face->refreshWithData(nullptr);
  EXPECT_FALSE(pair->visible());
  EXPECT_FALSE(face->raceImage()->visible());
  // The container made for the first two-race card is hidden and reused, not built anew, so a
  // pointer to it stays good across refreshes.
  EXPECT_EQ(face->doubleRaceContainer(), pair);
}

TEST_F(FlashCardViewTest, PacksShowBadgeCountAndArtThenACardRestoresTheValues) {
  built();
  face->refreshWithAwardData("coin:100");
  auto clip = face->moneyMc()->getChild<fl::MovieClip>("moneyMC");
  auto text = face->moneyMc()->getChild<fl::TextField>("moneyTxt");
  EXPECT_TRUE(face->moneyMc()->visible());
  // The two scales differ slightly, about 1.313 across and 1.323 down, so each axis is checked
  // against its own ratio.
  EXPECT_NEAR(face->moneyMc()->scaleX(), 382.0 / 291, 1e-12);
  EXPECT_NEAR(face->moneyMc()->scaleY(), 578.0 / 437, 1e-12);
  EXPECT_EQ(text->text(), "× 100");
  EXPECT_EQ(text->getTextFormat(0, 1).size, 26);
  EXPECT_EQ(clip->currentFrame(), 1);
  // Clip and count are centred together as one row in a width of 289. With a clip 60 wide and a
  // text 80 wide, for example, the clip would start at (289 - 140) / 2 = 74.5.
  EXPECT_NEAR(clip->x(), (289 - clip->width() - text->width()) / 2, 1e-9);
  EXPECT_EQ(face->cardImageNameText()->text(), "一包金币");
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_jinbi.jpg");
  EXPECT_EQ(face->borderImage()->source(), "media/bigCardBorder_x.png");
  EXPECT_EQ(face->rarityImage()->source(), "media/rarity_1.png");
  EXPECT_FALSE(face->fightIconMC()->visible());
  EXPECT_EQ(face->fightValueText()->text(), "");
  // The clip and text fetched above are still the ones in use: a new award moves the clip to
  // another frame and here hides both, while the badge is not rebuilt.
  face->refreshWithAwardData("fragment:1");
  EXPECT_EQ(clip->currentFrame(), 4);
  EXPECT_FALSE(clip->visible());
  EXPECT_FALSE(text->visible());
  face->refreshWithAwardData("ticket:5");
  EXPECT_EQ(face->cardImageNameText()->text(), "");
  EXPECT_EQ(text->text(), "× 0");
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_jingzuan.jpg");
  // Coming from a pack, the card has to bring back what the pack hid or emptied: the fight icon,
  // the value text, the border by rarity and the stars, two of them for a maximum level of 2.
  auto card = cardOf(R"({"groupid": 1, "rarity": 3, "cardtype": 1001, "elementalid": 1, "level": 1,
      "cardmaxlevel": 2})");
  card->leadership(4);
  face->refreshWithData(card);
  EXPECT_FALSE(face->moneyMc()->visible());
  EXPECT_TRUE(face->fightIconMC()->visible());
  EXPECT_TRUE(face->attrImage()->visible());
  EXPECT_EQ(face->fightValueText()->text(), "4");
  EXPECT_EQ(face->borderImage()->source(), "media/bigCardBorder_3.png");
  EXPECT_EQ(face->starContainer()->numChildren(), 2);
}

TEST_F(FlashCardViewTest, TheEmptyFaceIsGreyAndKeepsArtAndCard) {
  built();
  auto card = cardOf(R"({"originpic": "card_big_102.jpg", "groupid": 1, "rarity": 4, "cardtype": 1001,
      "level": 2, "cardmaxlevel": 3})");
  face->refreshWithData(card);
  face->refreshWithData(nullptr);
  EXPECT_EQ(face->borderImage()->source(), "media/bigCardBorder_1.png");
  // Border 1 also belongs to cards of low rarity, so the filter is what sets the empty face apart.
  EXPECT_FALSE(face->borderImage()->filters().empty());
  EXPECT_EQ(face->cardImageNameText()->text(), "????");
  EXPECT_EQ(face->cardImageNameText()->textColor(), 0u);
  EXPECT_FALSE(face->fightIconMC()->visible());
  EXPECT_FALSE(face->attrImage()->visible());
  EXPECT_FALSE(face->rarityImage()->visible());
  EXPECT_EQ(face->powerValueText()->text(), "");
  EXPECT_EQ(face->starContainer()->numChildren(), 0);
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_102.jpg");
  // Null clears what is shown but not the card behind it, so cardinfo() being set does not mean
  // that a card is on view.
  EXPECT_EQ(face->cardinfo(), card);
  // The very same card must still be drawn in full; skipping an unchanged card would leave the
  // border grey.
  face->refreshWithData(card);
  EXPECT_TRUE(face->borderImage()->filters().empty());
}

TEST_F(FlashCardViewTest, LockedCardsPortraitsAndRefusedArt) {
  built();
  auto card = cardOf(R"({"originpic": "card_big_102.jpg", "locked": true, "rarity": 1, "cardtype": 1001})");
  face->refreshWithData(card);
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_awaken.jpg");
  // Only the flag changes. The locked picture stood in for originpic without overwriting it, so
  // the card's own picture returns.
  card->set("locked", false);
  face->refreshWithData(card);
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_102.jpg");
  auto hero = cardOf(R"({"originpic": "card_big_101.jpg", "unlockLevel": 11, "rarity": 1, "cardtype": 101})");
  face->refreshWithData(hero);
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_1012.jpg");
  // Here the refresh writes to the card: the chosen picture name replaces originpic in the data,
  // so later readers of this card see the new name.
  EXPECT_EQ(hero->get("originpic").toString(), "card_big_1012.jpg");
  // A refused name leaves the picture of the previous card in place, hence the hero's file is
  // still expected.
  face->refreshWithData(cardOf(R"({"originpic": "../secret.jpg", "rarity": 1, "cardtype": 1001})"));
  EXPECT_EQ(face->cardImage()->source(), "media/card_big_1012.jpg");
  EXPECT_TRUE(loggedWith("refused picture name"));
}

TEST_F(FlashCardViewTest, TheGuideFlagIsReadOnceAtConstruction) {
  bool guide = true;
  // The probe has to be in place before built(), because the constructor reads it. It captures
  // guide by reference, so a later read would see the false set below.
  facerules::setGuideLevelProbe([&] { return guide; });
  built();
  guide = false;
  face->refreshWithData(cardOf(R"({"groupid": 2, "elementalid": 3, "rarity": 1, "cardtype": 1001})"));
  EXPECT_TRUE(face->isInGuideLevel());
  EXPECT_EQ(face->raceImage()->source(), "media/group_guide.png");
  EXPECT_EQ(face->attrImage()->source(), "media/elemental_guide.png");
  EXPECT_EQ(face->attrImage()->scaleX(), 1);
}

TEST_F(FlashCardViewTest, ATapTargetsTheFace) {
  built();
  face->refreshWithData(cardOf(R"({"groupid": 2, "rarity": 1, "cardtype": 1001})"));
  const rt::EventDispatcher* target = nullptr;
  // The listener sits on the face itself, and the target tells whether the tap was credited to the
  // face or to one of the pictures inside it.
  face->addEventListener("click", rt::EventListener([&](rt::Event& e) {
    target = e.target();
  }));
  fl::Stage::main()->click(100, 300);
  EXPECT_EQ(target, face.get());
}

TEST_F(FlashCardViewTest, RefreshingBeforeTheFaceIsBuiltIsLoggedWithTheCaller) {
  // Constructed but not added to the stage, so none of its parts exist yet.
  face = std::make_shared<FlashCardView>();
  face->refreshWithData(cardOf(R"({"groupid": 1})"));
  face->refreshWithAwardData("coin:5");
  face->setCardStarLevel(2, 3);
  // The card is dropped, not stored for later: it has to be passed again once the face is built.
  EXPECT_FALSE(face->cardinfo());
  EXPECT_TRUE(loggedWith("refreshWithData before the face was built"));
  EXPECT_TRUE(loggedWith("refreshWithAwardData before the face was built"));
}

TEST_F(FlashCardViewTest, SkillTextsComeFromTheShownCard) {
  built();
  // Without a card the text is empty, whereas a card that lacks a group skill gives 无.
  EXPECT_EQ(face->getSkillText(), "");
  face->refreshWithData(cardOf(R"({"rarity": 1, "cardtype": 1001, "skilleffecttype": 1, "skillcond_1": 1,
      "skilleffectvalue_1": 3})"));
  EXPECT_EQ(face->getSkillText(), "【先手】攻击+3");
  EXPECT_EQ(face->getGroupSkillText(), "无");
}

TEST_F(FlashCardViewTest, TheGameInstallsTheRealFaceAndWithoutOneTheDefaultOnlyKeepsTheCard) {
  EXPECT_TRUE(std::dynamic_pointer_cast<FlashCardView>(CardFaces::newCardView()));
  CardFaces::install(nullptr);
  auto plain = CardFaces::newCardView();
  // The real faces go back in before the first ASSERT, so a failure below cannot leave later tests
  // without them.
  installCardFaces();
  ASSERT_TRUE(plain);
  EXPECT_FALSE(std::dynamic_pointer_cast<FlashCardView>(plain));
  EXPECT_TRUE(loggedWith("no card faces installed"));
  fl::Stage::main()->addChild(plain);
  auto card = cardOf(R"({"cardid": 1021, "cardtype": 1001, "rarity": 5})");
  plain->refreshWithData(card);
  plain->refreshWithData(nullptr);
  EXPECT_EQ(plain->cardinfo(), card);
  EXPECT_EQ(plain->numChildren(), 0);
}
