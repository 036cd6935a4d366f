// Table card views and small card faces over the sample art: the twin's geometry, selection and trigger
// tweens, the table states of a card (colours, grey, labels, nickname, elemental tips) and the face's
// icons, stars and experience bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FlowFixture.h"
#include "artlib/Button.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/VUXImageLoader.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "fl/Sprite.h"
#include "gpu/ColorMatrixFilter.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "rt/Loop.h"
#include "tw/TweenLite.h"
#include "assets/CClass.h"
#include "fl/TextField.h"
#include "rewards/CardFaces.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/SBattleCardView.h"
#include "views/SSmallCardView.h"

namespace {

// Each card view lives in two display trees: the view itself under row on the Flash root, and its
// twin under overlay on the VUX root. Tests write to the view and read the result from the twin.
class TableCardTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadArt();
    loadContentTable("elemrestrict");
    CEngine::enterDataModule("CSystemSetting");
    BattleParams::params(rt::Value::object({{"battleType", 2}}));
    overlay = std::make_shared<gpu::Sprite>();
    VUXRootNode::o()->addChild(overlay);
    row = std::make_shared<fl::Sprite>();
    VFlashRootNode::o()->addChild(row);
  }
  // Runs even when SetUp stopped early, hence the null checks on row and overlay. Views are
  // disposed while both parents still exist, and the battle parameters are cleared so that the
  // next test does not inherit them.
  void TearDown() override {
    // The trigger test disposes its view itself and the view stays in this list, so dispose has to
    // bear a second call.
    for (auto& v : views) v->dispose();
    views.clear();
    if (row && row->parent()) row->parent()->removeChild(row);
    if (overlay) overlay->removeFromParent(true);
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // The owner flag is set before the twin is built. It decides which way a selected card moves: up
  // by 10 for mine, down by 10 for the opponent's.
  std::shared_ptr<BattleCardView> view(bool mine = true) {
    auto v = std::make_shared<BattleCardView>();
    v->isMyCard(mine);
    row->addChild(v);
    v->initStarlingView(overlay);
    views.push_back(v);
    return v;
  }
  // Copies the top-level JSON entries into a new Card. Keys left out stay unset, and the cases
  // below depend on that: a missing "win" gives another result than "win": 0.
  static std::shared_ptr<Card> card(const char* json) {
    auto c = std::make_shared<Card>();
    rt::Value parsed = rt::JSON::parse(json);
    for (const auto& [k, v] : parsed.entries()) c->set(k, v);
    return c;
  }
  static void speed(double s) { CSystemSettingManager::setBattleSpeed(s); }

  std::shared_ptr<gpu::Sprite> overlay;
  std::shared_ptr<fl::Sprite> row;
  std::vector<std::shared_ptr<BattleCardView>> views;
};

TEST_F(TableCardTest, TheTwinFollowsPositionFromTheScaleAtThatMoment) {
  auto v = view();
  auto twin = v->sBattleCardView();
  v->setScaleX(0.5);
  v->setScaleY(0.5);
  v->setX(100);
  v->setY(50);
  // A position write puts the twin at x + 96 * scaleX and y + 104.5 * scaleY. At scale 0.5 that is
  // 100 + 48 = 148 and 50 + 52.25 = 102.25.
  EXPECT_DOUBLE_EQ(twin->x(), 148);
  EXPECT_DOUBLE_EQ(twin->y(), 102.25);
  EXPECT_EQ(twin->scaleX(), 0.5);

  auto w = view();
  w->setX(100);
  // The order is the reverse of the first view's: x was written at scale 1, giving 100 + 96 = 196.
  // Recomputing on the scale write would give 148.
  w->setScaleX(0.5);
  EXPECT_DOUBLE_EQ(w->sBattleCardView()->x(), 196) << "a scale write alone does not move the twin";
  tw::TweenLite::to(w, 0.2, tw::Vars{{"scaleX", 1}, {"scaleY", 1}});
  frames(8);
  EXPECT_EQ(w->sBattleCardView()->scaleX(), 1);
  EXPECT_DOUBLE_EQ(w->sBattleCardView()->x(), 196);
  w->setVisible(false);
  EXPECT_FALSE(w->sBattleCardView()->visible());
  // A write by property name has to move the twin just as setY does. The tween has brought the
  // scale back to 1, so the full 104.5 is added.
  w->setProperty("y", rt::Value(10));
  EXPECT_DOUBLE_EQ(w->sBattleCardView()->y(), 10 + 104.5);
}

TEST_F(TableCardTest, TheContainerAndTheSelectionMoveTheInnerContainer) {
  auto mine = view(true), theirs = view(false);
  mine->cardContainer()->setY(-10);
  EXPECT_EQ(mine->sBattleCardView()->scardContainer()->y(), -10);
  theirs->selected(true);
  EXPECT_EQ(theirs->sBattleCardView()->scardContainer()->y(), 10);
  ASSERT_TRUE(theirs->cardSelectedBg());
  EXPECT_TRUE(theirs->cardSelectedBg()->visible());
  // Index 0 puts the selection background behind the rest of the card.
  EXPECT_EQ(theirs->sBattleCardView()->scardContainer()->getChildIndex(theirs->cardSelectedBg().get()), 0);
  // The container is already at -10 from the direct write above. Staying there shows that
  // selection sets the offset and does not add to it, which would give -20.
  mine->selected(true);
  EXPECT_EQ(mine->sBattleCardView()->scardContainer()->y(), -10);
  mine->selected(false);
  EXPECT_EQ(mine->sBattleCardView()->scardContainer()->y(), 0);
  EXPECT_FALSE(mine->cardSelectedBg()->visible());
  // The touch button is the twin's last child.
  auto twin = mine->sBattleCardView();
  // The cast brings both sides to the same base pointer type for the comparison. Being last, the
  // button lies above the twin's other children.
  EXPECT_EQ(twin->getChildAt(twin->numChildren() - 1).get(), static_cast<gpu::DisplayObject*>(twin->touchButton().get()));
}

TEST_F(TableCardTest, TriggerStartsInsideTheCallAndStopsAfterAThirdOfASecondOverTheSpeed) {
  auto v = view(true);
  int started = 0;
  v->startTriggerSkill([&] { ++started; }, false);
  // No frame has run yet, so the callback must have been called before startTriggerSkill returned.
  EXPECT_EQ(started, 1);
  EXPECT_EQ(v->cardContainer()->y(), -10);
  EXPECT_FALSE(v->cardSelectedBg()->visible());
  speed(2);
  int stopped = 0;
  // Selecting makes the background visible and keeps the card raised, so the checks after the stop
  // have something to see undone.
  v->selected(true);
  const double start = rt::Loop::main().now();
  double endedAt = -1;
  v->stopTriggerSkill([&] {
    ++stopped;
    endedAt = rt::Loop::main().now() - start;
  });
  // Ends as soon as the callback fires, so endedAt is not followed by needless frames. The limit
  // of 10 keeps a lost callback from hanging the test.
  for (int i = 0; i < 10 && !stopped; ++i) frame();
  EXPECT_EQ(stopped, 1);
  EXPECT_GE(endedAt, 1000.0 / 6 - 1e-6) << "1/6 s at speed 2";
  // The tween can end only on a frame, so up to one frame of 1000/30 ms is allowed on top of 166.7
  // ms, plus 1 ms of slack: about 201 ms.
  EXPECT_LT(endedAt, 1000.0 / 6 + 1000.0 / 30 + 1);
  EXPECT_EQ(v->cardContainer()->y(), 0);
  EXPECT_FALSE(v->cardSelectedBg()->visible());
  // A disposed view's tween calls nothing.
  v->stopTriggerSkill([&] { ++stopped; });
  // Disposed before any frame runs, so the tween is still pending. Ten frames are more than its
  // 1/6 s needs, and the count must stay at 1 from the first stop.
  v->dispose();
  frames(10);
  EXPECT_EQ(stopped, 1);
}

// The "_actual" value is shown when present, otherwise the base value. White means equal, blue
// 0x0099FF higher and red 0xFF0000 lower: 13 against 10 is blue, 2 against 5 is red. The text "10"
// counts as equal to the number 10. Grey needs both "used" and a "win" entry, and "win" then picks
// the label, so the last row, used without "win", gets neither.
TEST_F(TableCardTest, RefreshShowsValuesColoursGreyAndLabels) {
  struct Case {
    const char* card;
    const char* leadership;
    uint32_t leadershipColour;
    const char* power;
    uint32_t powerColour;
    bool grey, win, lose;
  } cases[] = {
      {R"({"leadership": 10, "power": 5})", "10", 0xFFFFFF, "5", 0xFFFFFF, false, false, false},
      {R"({"leadership": 10, "leadership_actual": "10", "power": 5, "power_actual": 7})", "10", 0xFFFFFF, "7",
       0x0099FF, false, false, false},
      {R"({"leadership": 10, "leadership_actual": "13", "power": 5, "power_actual": 2})", "13", 0x0099FF, "2",
       0xFF0000, false, false, false},
      {R"({"leadership": 10, "leadership_actual": 8, "power": 5, "used": true, "win": 1})", "8", 0xFF0000, "5",
       0xFFFFFF, true, true, false},
      {R"({"leadership": 1, "power": 1, "used": true, "win": 0})", "1", 0xFFFFFF, "1", 0xFFFFFF, true, false, true},
      {R"({"leadership": 1, "power": 1, "used": true})", "1", 0xFFFFFF, "1", 0xFFFFFF, false, false, false},
  };
  for (const auto& c : cases) {
    auto v = view();
    v->refreshWithData(card(c.card));
    auto face = v->cardContent();
    EXPECT_EQ(face->leadershipText()->text(), c.leadership) << c.card;
    EXPECT_EQ(face->leadershipText()->color(), c.leadershipColour) << c.card;
    EXPECT_EQ(face->powerText()->text(), c.power) << c.card;
    EXPECT_EQ(face->powerText()->color(), c.powerColour) << c.card;
    EXPECT_EQ(v->grey(), c.grey) << c.card;
    EXPECT_EQ(face->filter() != nullptr, c.grey) << c.card;
    // The clip may outlive its removal from the card, so a label counts as shown only while it has
    // a parent.
    EXPECT_EQ(v->winMC() && v->winMC()->parent(), c.win) << c.card;
    EXPECT_EQ(v->loseMC() && v->loseMC()->parent(), c.lose) << c.card;
    // The face has to end flattened in all the cases, with or without the grey filter.
    EXPECT_TRUE(face->isFlattened());
  }
}

TEST_F(TableCardTest, GreyLabelsAndNicknameKeepTheirRules) {
  auto v = view();
  v->refreshWithData(card(R"({"used": true, "win": true, "nickname": "ann"})"));
  auto filter = std::dynamic_pointer_cast<gpu::ColorMatrixFilter>(v->cardContent()->filter());
  ASSERT_TRUE(filter);
  EXPECT_DOUBLE_EQ(filter->matrix()[1], 0.694);
  v->isGray(true);
  EXPECT_EQ(v->cardContent()->filter(), filter) << "the same value changes nothing";
  // Used without "win": grey and label stay; used false: grey goes, the label stays.
  v->refreshWithData(card(R"({"used": true, "nickname": "bob"})"));
  EXPECT_TRUE(v->grey());
  // This card has no "win", so it ends the grey without touching the label. Taking the label off
  // is left to removeWinLabel.
  v->refreshWithData(card(R"({"used": false})"));
  EXPECT_FALSE(v->grey());
  EXPECT_FALSE(v->cardContent()->filter());
  ASSERT_TRUE(v->winMC());
  EXPECT_TRUE(v->winMC()->parent());
  ASSERT_TRUE(v->nicknameTip());
  // The second refresh carried "bob" and the third no nickname at all, yet the first name stands:
  // once the tag exists, a refresh does not rewrite it.
  EXPECT_EQ(v->nicknameTip()->getTextField("nameText")->text(), "ann");
  // One win clip, kept across removal.
  auto clip = v->winMC();
  v->addWinLabel();
  auto inner = v->sBattleCardView()->scardContainer();
  int count = 0;
  // The label is already on the card from the first refresh, so adding it again must not put a
  // second entry in the container.
  for (int i = 0; i < inner->numChildren(); ++i) count += inner->getChildAt(i) == clip;
  EXPECT_EQ(count, 1);
  v->removeWinLabel();
  EXPECT_FALSE(clip->parent());
  v->addWinLabel(true);
  EXPECT_EQ(v->winMC(), clip);
  EXPECT_EQ(clip->parent(), inner.get());
  // No nickname tag for an empty one.
  auto w = view();
  w->refreshWithData(card(R"({"nickname": ""})"));
  EXPECT_FALSE(w->nicknameTip());
}

TEST_F(TableCardTest, RowStatesMoveTheViewAndTheRestrictionTipPicksItsImage) {
  auto v = view(false);
  v->setY(75.95);
  // tempShow marks a card that was brought back for a while. Showing one that is already in place
  // leaves the mark clear, so the hide that follows does not move it from 75.95.
  v->_showUnselectedCard();
  EXPECT_FALSE(v->tempShow()) << "a visible card only clears the mark";
  v->_hideUnselectedCard();
  EXPECT_EQ(v->y(), 75.95);
  v->moveOut();
  EXPECT_EQ(v->y(), -228.3);
  EXPECT_FALSE(v->sBattleCardView()->visible());
  // After moveOut the same call does move the card: it returns to 75.95 with the mark set, and the
  // next hide sends it back to -228.3.
  v->_showUnselectedCard();
  EXPECT_TRUE(v->tempShow());
  EXPECT_EQ(v->y(), 75.95);
  v->_hideUnselectedCard();
  EXPECT_EQ(v->y(), -228.3);

  auto mine = view(false);
  mine->refreshWithData(card(R"({"elementalid": 1})"));
  // The view's card has element 1. Against 2 the tip uses one image, against 3 the other, and
  // against an equal element there is none, so that last call must also take away the tip left by
  // the call before.
  mine->addRestrictElementalTip(card(R"({"elementalid": 2})"));
  ASSERT_TRUE(mine->elementalTip());
  EXPECT_EQ(mine->elementalTip()->classLink, "img_card_berestrict");
  EXPECT_DOUBLE_EQ(mine->elementalTip()->scaleX(), 1.3150684931506849);
  mine->addRestrictElementalTip(card(R"({"elementalid": 3})"));
  EXPECT_EQ(mine->elementalTip()->classLink, "img_card_restrict");
  mine->addRestrictElementalTip(card(R"({"elementalid": 1})"));
  EXPECT_FALSE(mine->elementalTip());
  mine->refreshWithData(card(R"({"elementalid": 1, "used": true})"));
  mine->addRestrictElementalTip(card(R"({"elementalid": 2})"));
  EXPECT_FALSE(mine->elementalTip()) << "a used card shows no tip";
  mine->showNoGroupTip();
  mine->showNoGroupTip();
  ASSERT_TRUE(mine->groupTip());
  mine->hideNoGroupTip();
  // The tip object is kept after hiding and merely loses its parent. One hide is enough even after
  // two shows.
  EXPECT_FALSE(mine->groupTip()->parent());
}

// Reuses the table fixture for its art and stages. Faces hang directly on overlay and are not in
// views, so they leave with overlay in TearDown.
class SmallCardFaceTest : public TableCardTest {
 protected:
  std::shared_ptr<SSmallCardView> face() {
    auto f = std::make_shared<SSmallCardView>();
    overlay->addChild(f);
    return f;
  }
  // A null or an object of another class gives an empty link, so a wrong child shows up as a
  // failed comparison and not as a crash.
  static std::string linkOf(const std::shared_ptr<gpu::DisplayObject>& o) {
    auto img = std::dynamic_pointer_cast<SwfImage>(o);
    return img ? img->classLink : "";
  }
};

TEST_F(SmallCardFaceTest, RaceIconsForTwoRacesThenOneAndLooseFilesCut) {
  auto f = face();
  f->refreshWithData(card(R"({"groupid": 1, "groupid2": 2, "elementalid": 1, "rarity": 2})"));
  auto race = f->raceImage();
  ASSERT_EQ(race->numChildren(), 2);
  EXPECT_EQ(linkOf(race->getChildAt(0)), "img_group_s1");
  EXPECT_EQ(race->getChildAt(1)->x(), 43);
  EXPECT_DOUBLE_EQ(race->getChildAt(0)->width(), 43);
  // The same card again rebuilds nothing.
  auto first = race->getChildAt(0);
  f->refreshWithData(card(R"({"groupid": 1, "groupid2": 2, "elementalid": 1, "rarity": 2})"));
  EXPECT_EQ(race->getChildAt(0), first);
  // One race of the same first race: a single whole picture.
  f->refreshWithData(card(R"({"groupid": 1, "elementalid": 1, "rarity": 2})"));
  ASSERT_EQ(race->numChildren(), 1);
  EXPECT_NE(race->getChildAt(0), first);
  EXPECT_EQ(f->raceImageName2(), "");
  // Race 3 has only the loose 94-point file: cut at 43/94 for the first race, from it for the second.
  f->refreshWithData(card(R"({"groupid": 3, "groupid2": 3, "elementalid": 1, "rarity": 2})"));
  // Gives the loose files time to load, since image() is read from the loaders just below.
  frames(5);
  ASSERT_EQ(race->numChildren(), 2);
  auto a = std::dynamic_pointer_cast<VUXImageLoader>(race->getChildAt(0));
  auto b = std::dynamic_pointer_cast<VUXImageLoader>(race->getChildAt(1));
  ASSERT_TRUE(a && a->image() && b && b->image());
  EXPECT_NEAR(a->image()->width(), 43, 1e-9);
  // The second race gets what is left of the file after the cut: 94 - 43 = 51.
  EXPECT_NEAR(b->image()->width(), 51, 1e-9);
  EXPECT_EQ(b->x(), 43);
  // Whole numbers only.
  f->refreshWithData(card(R"({"groupid": "../x", "elementalid": 1.5, "rarity": 2})"));
  EXPECT_EQ(f->raceImageName(), "img_group_s3");
  EXPECT_EQ(f->attrImageName(), "img_elemental_s1");
}

TEST_F(SmallCardFaceTest, BordersStarsAndExperienceBars) {
  auto f = face();
  f->refreshWithData(card(R"({"groupid": 1, "elementalid": 1, "rarity": 2})"));
  EXPECT_EQ(f->rarityImageName(), "img_smallCardBorder_1");
  f->refreshWithData(card(R"({"groupid": 1, "elementalid": 1, "rarity": 3, "level": 3, "cardmaxlevel": 5})"));
  EXPECT_EQ(f->rarityImageName(), "img_smallCardBorder_3");
  ASSERT_EQ(f->imageStarArr().size(), 5u);
  // Written out because the spacing is uneven: the first three gaps are 22.1 and the last is 20.1.
  // "cardmaxlevel" sets the number of stars and "level" how many of them are filled.
  double xs[] = {58.95, 81.05, 103.15, 125.25, 145.35};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(f->imageStarArr()[i]->x(), xs[i], 1e-9);
    EXPECT_EQ(linkOf(f->imageStarArr()[i]), i < 3 ? "img_cardstar" : "img_cardblankstar");
  }
  // A maximum level far beyond what fits is cut to kMaxStars, so card data cannot make the face
  // build 500 stars.
  f->setCardStarLevel(1, 500);
  EXPECT_EQ(f->imageStarArr().size(), size_t(SSmallCardView::kMaxStars));

  // The texture keeps its full width while the bar is resized, so it serves as the measure for the
  // shares below.
  double full = f->normalExpBar()->texture()->width();
  struct Case {
    const char* card;
    bool fullBar, normalBar;
    double share;
  } cases[] = {
      {R"({"needexp": -1, "exp": 5})", false, true, 1},
      {R"({"needexp": 0, "exp": 5})", false, true, 1},
      {R"({"needexp": 120, "exp": 30})", false, true, 0.25},
      {R"({"needexp": 120, "exp": 0})", false, false, 0},
      {R"({"needexp": 120})", false, false, 0},
      {R"({"needexp": 120, "exp": "x"})", false, false, 0},
      {R"({"needexp": "x", "exp": 30})", false, true, 1},
      {R"({"needexp": 120, "exp": 30, "awaken": 1})", true, false, 0},
      {R"({"needexp": 120, "exp": 30, "awaken": 0, "cardid": 1011, "skilleffecttype": 2})", true, false, 0},
  };
  for (const auto& c : cases) {
    // One face goes through all the rows, so each refresh has to set both bars anew and not rely
    // on how the previous card left them.
    f->refreshWithData(card(c.card));
    EXPECT_EQ(f->fullExpBar()->visible(), c.fullBar) << c.card;
    EXPECT_EQ(f->normalExpBar()->visible(), c.normalBar) << c.card;
    if (c.normalBar) {
      EXPECT_NEAR(f->normalExpBar()->width(), full * c.share, 1e-9) << c.card;
    }
  }
}

TEST_F(SmallCardFaceTest, OnlyContentNamesReachTheArtLoader) {
  auto f = face();
  // A parent path, an absolute path, a name with a colon and an empty name must all leave the path
  // empty. The good name comes after them, so no accepted path is there to confuse the result.
  for (const char* bad : {"../secret.png", "/etc/passwd", "a:b.png", ""}) {
    auto c = card(R"({"groupid": 1, "elementalid": 1, "rarity": 1})");
    c->set("thumbnail", bad);
    f->refreshWithData(c);
    EXPECT_EQ(f->cardImage()->path(), "") << bad;
  }
  f->refreshWithData(card(R"({"thumbnail": "card_thumb_1011.png", "groupid": 1, "elementalid": 1, "rarity": 1})"));
  EXPECT_EQ(f->cardImage()->path(), "card_thumb_1011.png");
}

TEST_F(SmallCardFaceTest, AGuideLevelFaceShowsGuideIconsButTheSecondRace) {
  BattleParams::params(rt::Value::object({{"battleType", 7}}));
  auto f = face();
  // Changed back before the refresh, so the guide icons below can come only from the flag the face
  // stored when it was built.
  BattleParams::params(rt::Value::object({{"battleType", 2}}));
  EXPECT_TRUE(f->isInGuideLevel()) << "read once, at construction";
  f->refreshWithData(card(R"({"groupid": 1, "groupid2": 2, "elementalid": 1, "rarity": 2})"));
  EXPECT_EQ(f->raceImageName(), "img_group_sguide");
  EXPECT_EQ(f->raceImageName2(), "img_group_s2");
  EXPECT_EQ(f->attrImageName(), "img_elemental_sguide");
  BattleParams::params(nullptr);
  // With no battle parameters at all, a new face has to be built without failing and count as
  // outside the guide level.
  EXPECT_FALSE(face()->isInGuideLevel());
}

}  // namespace

namespace {

class BigCardTest : public TableCardTest {
 protected:
  void SetUp() override {
    TableCardTest::SetUp();
    if (HasFatalFailure()) return;
    bool done = false;
    CClass::loadSwf({"battle_normal.swf", "battle_skill.swf", "card.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done);
    // Created once the three libraries have loaded, so the view is built with their symbols at
    // hand.
    big = std::make_shared<BattleBigCardView>();
    row->addChild(big);
  }
  // Gives null when there is no skill tip or the named child is not a text field. The test asserts
  // on the fields first and then uses them without checks.
  std::shared_ptr<fl::TextField> skillField(const char* name) const {
    auto tip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(big->skillTip());
    return tip ? tip->getChild<fl::TextField>(name) : nullptr;
  }
  std::shared_ptr<BattleBigCardView> big;
};

TEST_F(BigCardTest, ValuesInForceAndSkillTexts) {
  ASSERT_TRUE(big->skillTip());
  // The child is found by its exact name in the art, so the spelling here has to stay as the
  // library has it.
  auto noGroup = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(big->skillTip())->getChildByName("noGourpSkillTip");
  ASSERT_TRUE(noGroup && skillField("groupSkillText") && skillField("personalSkillText"));
  struct Case {
    const char* card;
    const char* leadership;
    const char* power;
    bool sameGroup;
  } cases[] = {
      {R"({"cardid": 10011, "leadership": 10, "leadership_actual": "13", "power": 4, "hasSameGroup": true})", "13",
       "4", true},
      {R"({"cardid": 10011, "leadership": 10, "power": 4, "power_actual": 2})", "10", "2", false},
  };
  for (const auto& c : cases) {
    // The same view takes both cards, so the second row also checks that the group text shown for
    // the first is hidden again. The group text and the no-group tip swap places: one is visible
    // when the other is not.
    big->refreshWithData(card(c.card));
    EXPECT_EQ(big->cardContent()->fightValueText()->text(), c.leadership) << c.card;
    EXPECT_EQ(big->cardContent()->powerValueText()->text(), c.power) << c.card;
    EXPECT_EQ(skillField("personalSkillText")->text(), big->cardContent()->getSkillText());
    EXPECT_EQ(skillField("groupSkillText")->visible(), c.sameGroup) << c.card;
    EXPECT_EQ(noGroup->visible(), !c.sameGroup) << c.card;
  }
  // Without this the comparison in the loop would also pass if both texts were empty.
  EXPECT_FALSE(big->cardContent()->getSkillText().empty());
}

TEST_F(BigCardTest, AtMostOneElementalTipAndOnlyForWholeElementsWithASymbol) {
  // Removing before any tip was added must do nothing.
  big->removeElementalTip();
  EXPECT_FALSE(big->elementalTip());
  big->refreshWithData(card(R"({"elementalid": 3})"));
  big->addElementalTip();
  auto tip = big->elementalTip();
  ASSERT_TRUE(tip);
  EXPECT_DOUBLE_EQ(tip->x(), 50.7);
  EXPECT_DOUBLE_EQ(tip->y(), 374.9);
  big->addElementalTip();
  int tips = 0;
  // Counts the held tip among the children: a second add must neither insert it twice nor, as the
  // next check shows, replace it.
  for (const auto& c : big->children()) tips += c == tip;
  EXPECT_EQ(tips, 1);
  EXPECT_EQ(big->elementalTip(), tip);
  // A tip from addElementalTip is already showing, so this call has to remove it as well as add
  // none of its own.
  big->addRestrictElementalTip(card(R"({"elementalid": 2})"));
  EXPECT_FALSE(big->elementalTip()) << "3 does not restrict 2";
  big->addRestrictElementalTip(card(R"({"elementalid": 1})"));
  EXPECT_TRUE(big->elementalTip()) << "3 restricts 1";
  // 9 is a whole number for which no tip appears. The text begins with a 3, which does have one,
  // so reading just the leading digit would wrongly show it.
  for (const char* json : {R"({"elementalid": 9})", R"({"elementalid": "3/../x"})"}) {
    // Clears the tip left by the restriction check above, so that a tip seen afterwards could come
    // only from this card.
    big->removeElementalTip();
    big->refreshWithData(card(json));
    big->addElementalTip();
    EXPECT_FALSE(big->elementalTip()) << json;
  }
}

}  // namespace
