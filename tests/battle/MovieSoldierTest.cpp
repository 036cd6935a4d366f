// The battle movie's soldiers and soldier layer: the fill of each side, lane balancing, running, hits,
// contact and blasts, on fixture atlases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "MovieFixture.h"
#include "data/Card.h"
#include "model/Round.h"
#include "movie/BattleHero.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleSoldierLayer.h"
#include "movie/BattleTower.h"
#include "movie/CollisionDetect.h"
#include "rt/System.h"
#include "ui/VUXAnimationSequence.h"

namespace {

// Final places by position: 0 to 2 are the upper lane, 3 to 6 the middle one and 7 to 9 the lower
// one, as kY shows. Soldiers are made 570 points further out and come in from there.
constexpr double kLeftX[10] = {164.3, 217.3, 277.3, 162.3, 222.3, 275.3, 335.3, 164.3, 217.3, 277.3};
constexpr double kRightX[10] = {797.4, 744.78, 692.15, 815.02, 745.4, 692.78, 640.15, 797.4, 744.78, 692.15};
constexpr double kY[10] = {301.55, 301.55, 301.55, 362.55, 362.55, 362.55, 362.55, 406.55, 406.55, 406.55};

class MovieSoldierTest : public MovieTest {
 protected:
  // The layer on the root (which wins as given), built by reaching the stage.
  std::shared_ptr<BattleSoldierLayer> layer(int left, int right, bool leftWin = false) {
    // Has to be set before the layer reaches the stage, since the winner decides which side is
    // filled first.
    root->leftWin(leftWin);
    // The null round makes the layer fall back on the demonstration's soldiers and heroes: riders
    // on the left, flyers on the right.
    auto l = std::make_shared<BattleSoldierLayer>(left, right, "", nullptr);
    root->soldierLayer(l);
    root->addChild(l);
    return l;
  }
  // The layer's children in drawing order: "L4:2" (side, position, blood), "LT" (a tower).
  static std::string fill(BattleSoldierLayer& l) {
    std::string out;
    for (const auto& child : l.children()) {
      if (!out.empty()) out += " ";
      if (auto t = std::dynamic_pointer_cast<BattleTower>(child)) {
        out += t->leftOrRightTower() == 0 ? "LT" : "RT";
        continue;
      }
      auto s = std::dynamic_pointer_cast<BattleSoldier>(child);
      if (!s) continue;
      bool left = s->isLeftSoldier();
      // Stays -1 when no place matches. Flyers stand 90 higher than the table says, so they come
      // out as "R-1:2", which the test of the filling order relies on.
      int at = -1;
      for (int p = 0; p < 10; ++p) {
        // The layer is read before anyone has come in: left position 4 is looked for at 222.3 -
        // 570 = -347.7.
        double x = left ? kLeftX[p] - 570 : kRightX[p] + 570;
        if (std::abs(s->x() - x) < 1e-6 && std::abs(s->y() - kY[p]) < 1e-6) at = p;
      }
      out += (left ? "L" : "R") + std::to_string(at) + ":" + std::to_string(s->bloodValue());
    }
    return out;
  }
  // A soldier on the root, outside any army. No lane is set, so it does not steer until a test
  // gives it one.
  std::shared_ptr<BattleSoldier> soldier(const std::string& id, int left = 1, int blood = 2) {
    auto s = std::make_shared<BattleSoldier>(left, blood, "");
    s->look(SoldierLook::byId(id));
    root->addChild(s);
    return s;
  }
};

TEST_F(MovieSoldierTest, EachCountFillsItsRowWithTheTowerBeforeTheThirdLane) {
  struct Case {
    int count;
    const char* fill;
  };
  // Each soldier carries 2 points and an odd count leaves the last one with 1: 7 becomes 2 + 2 + 2
  // + 1. Counts above 12 are cut to 12, and a negative one gives the tower alone.
  const Case cases[] = {
      {0, "LT"},
      {1, "L4:1 LT"},
      {2, "L4:2 LT"},
      {3, "L0:2 L4:1 LT"},
      {4, "L0:2 L4:2 LT"},
      {5, "L0:2 L4:2 LT L7:1"},
      {6, "L0:2 L4:2 LT L7:2"},
      {7, "L1:2 L3:2 L5:2 LT L8:1"},
      {8, "L1:2 L3:2 L5:2 LT L8:2"},
      {9, "L0:2 L2:2 L4:2 LT L7:2 L9:1"},
      {10, "L0:2 L2:2 L4:2 LT L7:2 L9:2"},
      {11, "L0:2 L2:2 L4:2 L6:2 LT L7:2 L9:1"},
      {12, "L0:2 L2:2 L4:2 L6:2 LT L7:2 L9:2"},
      {13, "L0:2 L2:2 L4:2 L6:2 LT L7:2 L9:2"},  // above 12 plays as 12
      {40, "L0:2 L2:2 L4:2 L6:2 LT L7:2 L9:2"},
      {-3, "LT"},
  };
  for (const auto& c : cases) {
    auto l = layer(c.count, 0);
    std::string all = fill(*l);
    // The right side has no soldiers and, as the winner, is filled last, so cutting at its tower
    // leaves just the left side's part.
    EXPECT_EQ(all.substr(0, all.rfind(" RT")), c.fill) << c.count;
    EXPECT_TRUE(l->leftTower() && l->rightTower()) << c.count;
    l->removeFromParent(true);
  }
}

TEST_F(MovieSoldierTest, TheWinnersSideIsFilledLastAndFlyersStandHigher) {
  auto l = layer(2, 13, true);
  EXPECT_EQ(fill(*l).substr(0, 2), "R-") << "the right (flyer) side first";
  EXPECT_EQ(l->getRightSoldiers().size(), 6u);
  auto& flyer = l->getRightSoldiers().front();
  EXPECT_TRUE(flyer->look().isFlyer());
  EXPECT_DOUBLE_EQ(flyer->y(), kY[0] - 90);
  EXPECT_DOUBLE_EQ(flyer->x(), kRightX[0] + 570);
  EXPECT_EQ(l->getLeftSoldiers().front()->look().animset, "qibing") << "the demonstration's ids";
  EXPECT_EQ(l->leftHeroID(), "1013");
  // The right side's six soldiers and its tower take the indices 0 to 6, so the first left soldier
  // comes at 7 and is drawn over them.
  EXPECT_EQ(l->getChildIndex(l->getLeftSoldiers().front().get()), 7);
}

TEST_F(MovieSoldierTest, TheRoundsCardsGiveEachSidesSoldiersAndHeroes) {
  auto round = std::make_shared<Round>();
  round->myPlayerName("player1");
  // The ids come once as numbers and once as strings, since a card may hold either; the
  // expectations below must not depend on which.
  for (auto [mine, soldierId, heroId] : {std::tuple{true, rt::Value(13), rt::Value("1013")},
                                         std::tuple{false, rt::Value("1"), rt::Value(0)}}) {
    auto card = std::make_shared<Card>();
    card->set("soldierid", soldierId);
    card->set("heroid", heroId);
    auto choose = std::make_shared<RoundChoose>();
    choose->card(card);
    if (mine)
      round->myChoose(choose);
    else
      round->oppoChoose(choose);
  }
  root->leftWin(false);
  auto l = std::make_shared<BattleSoldierLayer>(3, 1, "", rt::Value::object({{"round", rt::Value(round)}}));
  root->addChild(l);
  ASSERT_EQ(l->getLeftSoldiers().size(), 2u);
  EXPECT_TRUE(l->getLeftSoldiers()[0]->look().isFlyer());
  EXPECT_EQ(l->getLeftSoldiers()[0]->animSetName(), "feibing_1");
  EXPECT_EQ(l->getRightSoldiers()[0]->animSetName(), "gongbing_2");
  EXPECT_EQ(l->leftHeroID(), "1013");
  EXPECT_EQ(l->rightHeroID(), "0");
  // A hero id of 0 still gets a figure, hero1; the ending _2 marks the right side's art and _1 the
  // left's.
  EXPECT_EQ(l->rightTower()->hero()->animSetName(), "hero1_2");
  EXPECT_EQ(l->leftTower()->hero()->animSetName(), "hero4_1");
}

TEST_F(MovieSoldierTest, FiveAgainstTwoMeetInTheMiddleLane) {
  // The offset from the middle lane is drawn between 20 and 30, so a constant 0.5 makes it exactly
  // 25.
  rt::setRandomSource([] { return 0.5; });
  auto l = layer(5, 2);
  auto& left = l->getLeftSoldiers();
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(l->getRightSoldiers().size(), 1u);
  EXPECT_EQ(l->getRightSoldiers()[0]->channel(), 2);
  // The lone right soldier stands in the middle lane, so the left soldiers of the outer lanes are
  // sent there too; otherwise they would meet nobody.
  for (const auto& s : left) EXPECT_EQ(s->channel(), 2);
  EXPECT_EQ(left[0]->aimY, 337) << "from lane 1: 362 - 25";
  EXPECT_EQ(left[1]->aimY, 362);
  EXPECT_EQ(left[2]->aimY, 387) << "from lane 3: 362 + 25";
  EXPECT_DOUBLE_EQ(left[2]->y(), kY[7]) << "y waits for the run";
  // Over any draw the offsets stay within 20..30.
  for (double r : {0.0, 0.999}) {
    rt::setRandomSource([r] { return r; });
    auto m = layer(2, 5);
    auto& right = m->getRightSoldiers();
    EXPECT_GE(right[0]->aimY, 332);
    EXPECT_LE(right[0]->aimY, 342);
    EXPECT_GE(right[2]->aimY, 382);
    EXPECT_LE(right[2]->aimY, 392);
    m->removeFromParent(true);
  }
  // The random source is global and would otherwise carry over into the next test.
  rt::setRandomSource(nullptr);
}

TEST_F(MovieSoldierTest, ARunMovesByStepAndSteersToItsLane) {
  auto ground = soldier("2");  // step 5
  ground->channel(2);
  ground->setX(100);
  ground->setY(350);
  ground->update(33);
  EXPECT_DOUBLE_EQ(ground->x(), 100) << "only a run moves";
  ground->changeToRun();
  // 66 ms count as two steps of 33 ms: x gains 2 * 5 and y gains 2 * 3.
  ground->update(66);
  EXPECT_DOUBLE_EQ(ground->x(), 110);
  EXPECT_DOUBLE_EQ(ground->y(), 356) << "3 per 33 ms towards 362";
  ground->update(33);
  EXPECT_DOUBLE_EQ(ground->y(), 359);
  ground->update(33);
  EXPECT_DOUBLE_EQ(ground->y(), 362) << "within 3: snapped";
  auto right = soldier("2", 0);
  right->setX(500);
  right->changeToRun();
  right->update(33);
  EXPECT_DOUBLE_EQ(right->x(), 495);
  EXPECT_DOUBLE_EQ(right->y(), 0) << "no lane: no steering";

  auto flyer = soldier("13");  // step 3, a tenth of the gap per 33 ms
  flyer->channel(1);
  flyer->setY(301 - 90);
  flyer->changeToRun();
  flyer->update(33);
  // From 211 to 301 the gap is 90, and a tenth of it is 9. Below a gap of 30 a tenth would be less
  // than 3, so the minimum takes over; a tenth alone would shrink for ever without arriving.
  EXPECT_DOUBLE_EQ(flyer->y(), 220);
  for (int i = 0; i < 200; ++i) flyer->update(33);
  EXPECT_DOUBLE_EQ(flyer->y(), 301) << "never slower than 3: it arrives";
}

TEST_F(MovieSoldierTest, HitsKnockBackOrKillAndBlastsDelayTheChange) {
  struct Case {
    int blood, delta;
    bool blast;
    const char* answer;
    int bloodAfter;
    const char* stateAt;     // at once
    const char* stateLater;  // after 0.8 s
  };
  // A loss equal to the blood already kills. With a blast the answer and the blood change at once
  // but the state waits, which is why those rows still show "Stop" right after the hit.
  const Case cases[] = {
      {2, 1, false, "Back", 1, "Back", "Stop"},
      {2, 3, false, "DeadFly", 0, "DeadFly", "Disappear"},
      {2, 2, false, "DeadFly", 0, "DeadFly", "Disappear"},
      {2, 1, true, "Back", 1, "Stop", "Stop"},
      {1, 2, true, "DeadFly", 0, "Stop", "Disappear"},
  };
  for (const auto& c : cases) {
    auto s = soldier("2", 1, c.blood);
    s->setX(300);
    EXPECT_EQ(s->subLife(c.delta, c.blast), c.answer) << c.blood << " " << c.delta;
    EXPECT_EQ(s->bloodValue(), c.bloodAfter);
    EXPECT_EQ(s->currentState(), c.stateAt) << c.blood << " " << c.delta << c.blast;
    run(800);
    EXPECT_EQ(s->currentState(), c.stateLater) << c.blood << " " << c.delta << c.blast;
    if (c.stateLater == std::string("Disappear")) {
      EXPECT_TRUE(s->isDead());
      EXPECT_FALSE(s->visible());
      EXPECT_DOUBLE_EQ(s->x(), 150) << "150 away from the enemy";
    }
    s->removeFromParent(true);
  }
}

TEST_F(MovieSoldierTest, AKnockBackEndsInTheStateOfTheHitAndASecondHitResumesTheRun) {
  // Six points outlast the five single hits of this test, so no hit turns into a death and every
  // change seen is a knock-back.
  auto s = soldier("2", 0, 6);
  s->setX(500);
  s->changeToStop();
  s->subLife(1);
  run(300);
  EXPECT_EQ(s->currentState(), "Stop");
  EXPECT_DOUBLE_EQ(s->x(), 650) << "a right soldier goes right";
  s->changeToArc();
  s->subLife(1);
  run(300);
  EXPECT_EQ(s->currentState(), "Arc");
  s->subLife(1);
  run(100);
  // The state at the time of this hit is "Back" itself, which cannot be the one to return to, so
  // the soldier goes on running instead.
  s->subLife(1);  // hit again in "Back"
  run(300);
  EXPECT_EQ(s->currentState(), "Run");
  // A blast's change happens in the state the soldier has 0.12 s later.
  s->changeToStop();
  s->subLife(1, true);
  s->changeToArc();
  run(500);
  EXPECT_EQ(s->currentState(), "Arc");
}

TEST_F(MovieSoldierTest, ACastleStrikeEndsTenPointsForwardAndCallsBackOnceAndADeathPlaysItsAnimation) {
  for (int left : {1, 0}) {
    auto s = soldier("2", left);
    s->setX(500);
    int called = 0;
    s->changeToAttackCastle([&] { ++called; });
    EXPECT_EQ(s->currentState(), "AttackCastle");
    // Five legs of 0.15 s make 0.75 s: 600 ms stop short of that and 900 ms in all pass it.
    run(600);
    EXPECT_EQ(called, 0) << "five legs of 0.15 s";
    run(300);
    EXPECT_EQ(called, 1);
    EXPECT_DOUBLE_EQ(s->x(), left ? 510 : 490);
    s->changeToDeadfly();
    EXPECT_EQ(s->animSeq()->currentAnimation(), left ? "qibing_1" : "qibing_2");
    EXPECT_TRUE(s->isDead());
  }
}

TEST_F(MovieSoldierTest, ContactIsStrictlyWithinTwoThirdsOfTheLeftWidth) {
  auto a = soldier("2"), b = soldier("2", 0);
  ASSERT_DOUBLE_EQ(a->width(), 40);
  a->setX(100);
  // For a width of 40 the bound is 80 / 3, about 26.67, so a right soldier at 126.67 is not in
  // contact and one at 126.66 is.
  double bound = 2 * std::ceil(a->width()) / 3;
  struct Case {
    double bx;
    bool touching;
  };
  // The case at 50 shows that the test is one-sided: a right soldier who has already passed the
  // left one is 50 away, more than the bound, and still counts as touching.
  for (const Case& c : {Case{100 + bound, false}, Case{100 + bound - 0.01, true}, Case{50, true}, Case{200, false}}) {
    b->setX(c.bx);
    EXPECT_EQ(CollisionDetect::isCollision(*a, *b), c.touching) << c.bx;
  }
}

TEST_F(MovieSoldierTest, BlastsStandOnTheFeetOrCentreOnTheBodyAndGoWhenDone) {
  auto l = layer(0, 0);
  // The two towers are already children of the layer, so the blasts are found by their place after
  // this count.
  int before = l->numChildren();
  auto ground = soldier("2"), flyer = soldier("13");
  ground->setX(200);
  ground->setY(362);
  flyer->setX(300);
  flyer->setY(250);
  ground->addBomb();
  EXPECT_EQ(heard(), "sb_bomb");
  flyer->addBomb();
  ASSERT_EQ(l->numChildren(), before + 2);
  auto land = std::dynamic_pointer_cast<VUXAnimationSequence>(l->getChildAt(before));
  auto air = std::dynamic_pointer_cast<VUXAnimationSequence>(l->getChildAt(before + 1));
  ASSERT_TRUE(land && air);
  EXPECT_EQ(land->currentAnimation(), "fashi2_dimianbaoz");
  // Measured in the layer's coordinates. A ground blast has its lower edge on the soldier's y,
  // while a flyer's is centred 30 above it, at 220.
  auto b = land->getBounds(l.get());
  EXPECT_DOUBLE_EQ(b.x + b.width / 2, 200);
  EXPECT_DOUBLE_EQ(b.y + b.height, 362);
  EXPECT_EQ(air->currentAnimation(), "fashi1_baoz");
  b = air->getBounds(l.get());
  EXPECT_DOUBLE_EQ(b.x + b.width / 2, 300);
  EXPECT_DOUBLE_EQ(b.y + b.height / 2, 250 - 30);
  run(400);  // 4 frames at 30 fps
  EXPECT_EQ(l->numChildren(), before);
}

TEST_F(MovieSoldierTest, AMissingAtlasLeavesAnEmptySoldierThatStillPlays) {
  // Removed before the soldier is made, since its look is what fetches the atlas.
  CEngine::assetManager()->removeTextureAtlas("B_s_qibing_1");
  auto s = soldier("2");
  EXPECT_EQ(s->animSeq(), nullptr);
  EXPECT_EQ(s->currentState(), "Stop");
  s->changeToRun();
  s->changeToArc();
  // With no animation to wait for, the death still has to reach "Disappear", so its course must
  // not depend on a sequence finishing.
  EXPECT_EQ(s->subLife(5), "DeadFly");
  run(500);
  EXPECT_EQ(s->currentState(), "Disappear");
}

}  // namespace
