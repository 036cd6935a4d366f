// The battle movie's castle towers and their heroes, on fixture atlases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MovieFixture.h"
#include "gpu/Image.h"
#include "gpu/MovieClip.h"
#include "movie/BattleHero.h"
#include "movie/BattleTower.h"
#include "ui/VUXAnimationSequence.h"

namespace {

// Checks where a tower puts its parts, how it breaks, and how its hero falls or lifts the sword.
// The tower helper puts a new tower on the fixture's root; tests then change its state, let time
// pass with run and read back positions, visibility and clip names. The heard helper gives the
// sounds since its last call, so reading it also clears the way for the next check.
class MovieTowerTest : public MovieTest {
 protected:
  std::shared_ptr<BattleTower> tower(int side, int look = 0, const std::string& hero = "1013") {
    auto t = std::make_shared<BattleTower>(side, look, hero);
    root->addChild(t);
    return t;
  }
};

TEST_F(MovieTowerTest, TheRightCastleIsMirroredAndFlaggedAboveItsCover) {
  auto left = tower(0), right = tower(1);
  EXPECT_DOUBLE_EQ(left->x(), 0);
  EXPECT_DOUBLE_EQ(right->x(), 799.8);
  EXPECT_DOUBLE_EQ(right->y(), 163.15);
  EXPECT_FALSE(left->towerFlag());
  ASSERT_TRUE(right->towerFlag());
  EXPECT_EQ(right->getChildIndex(right->towerFlag().get()), right->numChildren() - 1);
  EXPECT_EQ(right->getChildIndex(right->towerCover().get()), right->numChildren() - 2);
  EXPECT_EQ(left->getChildIndex(left->towerCover().get()), left->numChildren() - 1);
  // The casts give the list one element type, since the picture and the clip are different
  // classes.
  for (gpu::DisplayObject* part : {static_cast<gpu::DisplayObject*>(right->towerImg().get()),
                                   static_cast<gpu::DisplayObject*>(right->towerMc().get())}) {
    EXPECT_DOUBLE_EQ(part->scaleX(), -1);
    // Pivot and scale work together to mirror a part in place: with scale -1 and pivot 160, local
    // 0 lands at x + 160 and local 160 at x.
    EXPECT_DOUBLE_EQ(part->pivotX(), 160);
  }
  EXPECT_DOUBLE_EQ(right->towerFlag()->scaleX(), -1);
  EXPECT_DOUBLE_EQ(right->towerFlag()->pivotX(), 4 + 160) << "its own pivot plus the clip's";
  EXPECT_DOUBLE_EQ(right->towerFlag()->pivotY(), 28);
  EXPECT_EQ(right->towerMc()->numFrames(), 8);
  // Children are placed relative to the tower, so the hero's stage position 823.8 is 24 inside a
  // tower at 799.8.
  EXPECT_DOUBLE_EQ(right->hero()->x(), 823.8 - 799.8);
  EXPECT_DOUBLE_EQ(left->hero()->x(), -7.1);
  EXPECT_NEAR(left->hero()->y() + left->y(), 132.5, 1e-9);
  EXPECT_NEAR(right->towerCover()->x() + right->x(), 951.2, 1e-9);
  EXPECT_NEAR(left->towerCover()->y() + left->y(), 225.45, 1e-9);
  EXPECT_TRUE(left->towerImg()->visible());
  EXPECT_FALSE(left->towerMc()->visible());
}

TEST_F(MovieTowerTest, ATowerBreaksOnceAndItsHeroFallsOnce) {
  auto t = tower(0);
  auto hero = t->hero();
  // The fall is measured from the starting place: 80 to the left and 40 up, finished within 300 of
  // run time.
  double x = hero->heroAnim()->x(), y = hero->heroAnim()->y();
  t->changeTowerState(1);
  EXPECT_EQ(heard(), "sb_tower");
  EXPECT_TRUE(t->isBroken());
  EXPECT_FALSE(t->towerImg()->visible());
  EXPECT_TRUE(t->towerMc()->visible());
  EXPECT_EQ(hero->heroAnim()->currentAnimation(), "hero4_1_dead");
  run(100);
  EXPECT_LT(hero->heroAnim()->x(), x) << "the left hero falls back to the left";
  EXPECT_LT(hero->heroAnim()->y(), y);
  run(200);
  EXPECT_FALSE(hero->visible());
  EXPECT_NEAR(hero->heroAnim()->x(), x - 80, 1e-9);
  EXPECT_NEAR(hero->heroAnim()->y(), y - 40, 1e-9);
  // Shown again by hand, so that a second fall would betray itself by hiding the hero once more.
  hero->setVisible(true);
  t->changeTowerState(1);
  EXPECT_EQ(heard(), "") << "broken: nothing more";
  run(300);
  EXPECT_TRUE(hero->visible()) << "no second fall";
  run(1000);
  // The clip has 8 frames counted from 0, so 7 is the last.
  EXPECT_EQ(t->towerMc()->currentFrame(), 7) << "rests on its last frame";
  t->changeTowerState(0);
  EXPECT_TRUE(t->towerImg()->visible());
  EXPECT_FALSE(t->towerMc()->visible());
  // State 0 only swaps the picture back; the broken mark outlives it.
  EXPECT_TRUE(t->isBroken());
}

TEST_F(MovieTowerTest, ABrokenLookStartsOnTheStoppedClip) {
  // Look 3 shows the clip without going through changeTowerState, so the tower does not count as
  // broken and its hero stays standing.
  auto t = tower(1, 3);
  EXPECT_FALSE(t->towerImg()->visible());
  EXPECT_TRUE(t->towerMc()->visible());
  EXPECT_FALSE(t->isBroken());
  run(1000);
  EXPECT_EQ(t->towerMc()->currentFrame(), 0);
  EXPECT_EQ(t->hero()->heroAnim()->currentAnimation(), "hero4_2_stand");
}

TEST_F(MovieTowerTest, HeroesTakeTheirRowsEndingsAndTheSwordCallsBackOnceAfterItsSound) {
  BattleHero plain(2, 0, "0");  // hero1, default endings; any asked state starts standing
  EXPECT_EQ(plain.heroAnim()->currentAnimation(), "hero1_1_stand");
  EXPECT_EQ(plain.liftSword, "_jujian");
  EXPECT_EQ(plain.dead, "bubing") << "the row's dead replaces the ending";

  auto t = tower(1, 0, "1013");
  auto hero = t->hero();
  EXPECT_EQ(hero->liftSword, "_lift");
  int called = 0;
  std::string soundAtCall;
  // Reading heard() inside the callback records what had played by then, which proves the order of
  // sound and callback.
  hero->changeToLiftSword([&] {
    ++called;
    soundAtCall = heard();
  });
  EXPECT_EQ(hero->heroAnim()->currentAnimation(), "hero4_2_lift");
  run(1000);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(soundAtCall, "sb_wave");
  // State 1 brings the lift clip back, but the callback was used up by the first lift, so the
  // count stays at 1.
  hero->changeHeroState(1);
  run(1000);
  EXPECT_EQ(called, 1) << "once";
  hero->changeHeroState(7);
  EXPECT_EQ(hero->heroAnim()->currentAnimation(), "hero4_2_lift") << "unknown states change nothing";
  hero->changeHeroState(0);
  EXPECT_EQ(hero->heroAnim()->currentAnimation(), "hero4_2_stand");
}

}  // namespace
