// The small card face: pictures by the card's fields, two-race icon, stars, experience bar, and a face
// refreshed before it is built.
#include <gtest/gtest.h>

#include <memory>

#include "FaceFixture.h"
#include "assets/VFlashImageLoader.h"
#include "cards/SmallCardView.h"
#include "data/Card.h"
#include "fl/Display.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"

// Checks the small card face against the fields of the cards it is given, from picture names to
// star positions and the experience bar. built() puts a face on the stage, refreshWithData fills
// it, and the tests read its parts back, often after several cards in a row on the same face.
// Fields that cannot be used leave the earlier picture standing and write a log line, so the
// expected value may come from the card before.
class SmallCardViewTest : public FlashFaceTest {
 protected:
  void TearDown() override {
    if (face) face->dispose();
    FlashFaceTest::TearDown();
  }
  std::shared_ptr<SmallCardView> built() {
    face = std::make_shared<SmallCardView>();
    fl::Stage::main()->addChild(face);
    return face;
  }
  // Looks the part up by name on each call, inside the expBar container of the content clip, so
  // the face must be built first.
  std::shared_ptr<fl::DisplayObject> bar(const char* name) const {
    return face->cardContentMC()->getChild<fl::DisplayObjectContainer>("expBar")->getChildByName(name);
  }

  std::shared_ptr<SmallCardView> face;
};

TEST_F(SmallCardViewTest, ShowsTheCardsPicturesValuesAndStars) {
  built();
  ASSERT_TRUE(face->cardContentMC());
  // With this off, the parts inside never become the target of a mouse event; the face does.
  EXPECT_FALSE(face->mouseChildren());
  face->refreshWithData(cardOf(R"({"thumbnail": "card_s_1.jpg", "groupid": 2, "elementalid": 3, "rarity": 2,
      "level": 2, "cardmaxlevel": 4})"));
  EXPECT_EQ(face->cardImage()->source(), "media/card_s_1.jpg");
  EXPECT_EQ(face->raceImage()->source(), "media/group_s2.png");
  EXPECT_EQ(face->attrImage()->source(), "media/elemental_s3.png");
  EXPECT_EQ(face->rarityImage()->source(), "media/smallCardBorder_1.png");
  ASSERT_EQ(face->imageStarArr().size(), 4u);
  // Level 2 of 4: a star that counts for the level is followed by a step of 22.1, a remaining one
  // by 20.1, so the last gap is 123.25 - 103.15 = 20.1.
  const double xs[] = {58.95, 81.05, 103.15, 123.25};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(face->imageStarArr()[i]->x(), xs[i], 1e-9);
    EXPECT_EQ(face->imageStarArr()[i]->y(), 1);
    // The stars are direct children of the content clip, without a container of their own.
    EXPECT_EQ(face->imageStarArr()[i]->parent(), face->cardContentMC().get());
  }
  // The groupid is text, not a number, and must never reach a file name; the maximum of 30 is far
  // above the star limit.
  auto card = cardOf(R"({"rarity": 4, "level": 1, "cardmaxlevel": 30, "groupid": "../x", "elementalid": 1})");
  card->leadership(12);
  card->power(340);
  face->refreshWithData(card);
  EXPECT_EQ(face->fightValueText()->text(), "12");
  EXPECT_EQ(face->powerValueText()->text(), "340");
  EXPECT_EQ(face->rarityImage()->source(), "media/smallCardBorder_4.png");
  EXPECT_EQ(face->raceImage()->source(), "media/group_s2.png");  // no whole number: kept, logged
  EXPECT_TRUE(loggedWith("groupid is no whole number"));
  EXPECT_EQ(face->imageStarArr().size(), size_t(SmallCardView::kMaxStars));
  face->refreshWithData(nullptr);
  // Null does not clear the card, so the last real one stays available.
  EXPECT_EQ(face->cardinfo(), card);
}

// Nine stars (card 1011 in the deck) at the row's own steps would run 40 pixels past the face onto the
// next card: the row is drawn closer and ends inside the face, its steps even.
TEST_F(SmallCardViewTest, ALongStarRowStaysOnTheFace) {
  built();
  ASSERT_TRUE(face->cardContentMC());
  face->refreshWithData(cardOf(R"({"level": 9, "cardmaxlevel": 9})"));
  const auto& stars = face->imageStarArr();
  ASSERT_EQ(stars.size(), 9u);
  EXPECT_NEAR(stars.front()->x(), 58.95, 1e-9);
  // The bounds include the star's own width, so its right edge is what has to stay inside, 6 short
  // of the face's 192.
  const fl::Rectangle last = stars.back()->getBounds(face->cardContentMC().get());
  EXPECT_LE(last.right(), 192 - 6 + 1e-9) << "the face is 192 wide";
  // Each gap is compared with the first one, which is why the loop starts at the third star.
  for (size_t i = 2; i < stars.size(); ++i)
    EXPECT_NEAR(stars[i]->x() - stars[i - 1]->x(), stars[1]->x() - stars[0]->x(), 1e-9) << i;
}

TEST_F(SmallCardViewTest, TwoRacesThenOneShowOnlyTheRightIcon) {
  built();
  face->refreshWithData(cardOf(R"({"groupid": 1, "groupid2": 3})"));
  ASSERT_TRUE(face->doubleRaceContainer());
  auto pair = face->doubleRaceContainer();
  EXPECT_TRUE(pair->visible());
  EXPECT_FALSE(face->raceImage()->visible());
  EXPECT_EQ(face->raceImage1()->source(), "media/group_s1.png");
  EXPECT_EQ(face->raceImage2()->source(), "media/group_s3.png");
  ASSERT_TRUE(face->raceImage1()->mask());
  // In the pair's coordinates the first mask covers 0 to 43 and the second starts at 43 with a
  // width of 51, so the halves touch without overlapping.
  EXPECT_EQ(face->raceImage1()->mask()->getBounds(pair.get()).width, 43);
  EXPECT_EQ(face->raceImage2()->mask()->getBounds(pair.get()).x, 43);
  EXPECT_EQ(face->raceImage2()->mask()->getBounds(pair.get()).width, 51);
  face->refreshWithData(cardOf(R"({"groupid": 2})"));
  // The pair is hidden and kept for the next two-race card.
  EXPECT_EQ(face->doubleRaceContainer(), pair);
  EXPECT_FALSE(pair->visible());
  EXPECT_TRUE(face->raceImage()->visible());
}

TEST_F(SmallCardViewTest, ExperienceBarFollowsTheCard) {
  built();
  struct Case {
    const char* card;
    bool full;
    // The mask slides left by the part still to be earned: 30 of 100 gives 0.3 - 1 = -0.7. With a
    // mask 100 wide that is -0.7 * 102 = -71.4; at 0 it lies fully in place.
    double share;  // of the mask's width + 2
  };
  // A card whose awaken is 1 or absent gets the full bar, and so does the third case with awaken
  // 0. The rest use the normal bar, whose mask stays unshifted when needexp is negative, zero or
  // absent, or when exp exceeds it.
  const Case cases[] = {
      {R"({"awaken": 1, "needexp": 100, "exp": 30})", true, 0},
      {R"({"needexp": 100, "exp": 30})", true, 0},
      {R"({"awaken": 0, "cardid": 1011, "skilleffecttype": 3, "needexp": 100, "exp": 30})", true, 0},
      {R"({"awaken": 0, "needexp": -1, "exp": 30})", false, 0},
      {R"({"awaken": 0, "needexp": 0, "exp": 30})", false, 0},
      {R"({"awaken": 0, "exp": 30})", false, 0},
      {R"({"awaken": 0, "needexp": 100, "exp": 130})", false, 0},
      {R"({"awaken": 0, "needexp": 100, "exp": 30})", false, -0.7},
  };
  for (const auto& c : cases) {
    face->refreshWithData(cardOf(c.card));
    auto mask = bar("expMask");
    EXPECT_EQ(bar("fullExpBar")->visible(), c.full) << c.card;
    EXPECT_EQ(bar("normalExpBar")->visible(), !c.full) << c.card;
    EXPECT_NEAR(mask->x(), c.share * (mask->width() + 2), 1e-9) << c.card;
  }
}

TEST_F(SmallCardViewTest, RefreshBeforeTheFaceIsBuiltIsLoggedAndDoesNothing) {
  // Never added to the stage, so there is nothing to fill and the card is not kept either.
  face = std::make_shared<SmallCardView>();
  face->refreshWithData(cardOf(R"({"groupid": 1, "thumbnail": "a.jpg"})"));
  EXPECT_FALSE(face->cardinfo());
  EXPECT_TRUE(loggedWith("refreshed before it was built"));
}

TEST_F(SmallCardViewTest, AThumbnailOutsideTheMediaFolderKeepsThePlaceholder) {
  built();
  face->refreshWithData(cardOf(R"({"thumbnail": "../../etc/passwd"})"));
  // No earlier picture exists on this new face, so a refused name leaves the source empty and the
  // holder as the only child.
  EXPECT_EQ(face->cardImage()->source(), "");
  EXPECT_EQ(face->cardImage()->numChildren(), 1);
  EXPECT_TRUE(loggedWith("refused picture name"));
  // No placeholder pixels were loaded: a transparent stand-in, never null.
  EXPECT_TRUE(loggedWith("a transparent holder"));
  EXPECT_TRUE(face->cardImage()->getChildAt(0));
}
