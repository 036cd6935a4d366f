// The movie's fights: the melee of the march, the arrow volleys, the castle assault and the blood
// values. Each hit's outcome is drawn from rt::random with odds for the side that wins the movie.
#include "kernel/CToolLog.h"
#include "movie/BattleEffectLayer.h"
#include "movie/BattleMovieRootView.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleTower.h"
#include "movie/CollisionDetect.h"
#include "movie/MovieArt.h"
#include "rt/System.h"

namespace {
int drawOf(int n) { return static_cast<int>(rt::random() * n); }
// 1 or 2.
int drawSpare() { return 1 + drawOf(2); }
// -1, 1 or 2, each a third.
int drawThird() {
  int o = drawOf(3);
  return o == 0 ? -1 : o;
}
// -2 to 2, each a fifth.
int drawFifth() { return drawOf(5) - 2; }
// Lane 0 counts the whole army, any other number that channel alone; fallen soldiers are left out.
int aliveOn(const BattleMovieRootView::Soldiers& army, int lane) {
  int n = 0;
  for (auto& s : army) n += s->bloodValue() > 0 && (lane == 0 || s->channel() == lane);
  return n;
}
}  // namespace

// Works on copies of both armies, so a change to the member lists during a hit can't upset the
// loops. Blood is tested for each pair, as an earlier hit in this frame may have felled one of
// them.
void BattleMovieRootView::collisionDetect() {
  auto left = _leftSoldiers, right = _rightSoldiers;
  for (auto& l : left) {
    for (auto& r : right) {
      if (l->channel() == r->channel() && l->bloodValue() > 0 && r->bloodValue() > 0 &&
          CollisionDetect::isCollision(*l, *r))
        _soldierCollide(*l, *r);
      // One soldier outside the stage ends the movie. The return matters: changeToCastle below
      // would overwrite the end state.
      if (l->x() < 0 || l->x() > kStageWidth || r->x() < 0 || r->x() > kStageWidth) {
        changeToEnd();
        return;
      }
    }
  }
  // A standing castle counts as 1, so a value below 2 means that no soldier of that side is left.
  if (_leftBloodValue < 2 || _rightBloodValue < 2) changeToCastle();
}

// The outcome is drawn as the winner sees it: positive hurts the loser, negative the winner, by
// that much blood, and 0 costs both fighters 2.
void BattleMovieRootView::_soldierCollide(BattleSoldier& left, BattleSoldier& right) {
  movie_art::sound("sb_hit");
  BattleSoldier& w = _leftWin ? left : right;
  const Soldiers& winners = _leftWin ? _leftSoldiers : _rightSoldiers;
  const Soldiers& losers = _leftWin ? _rightSoldiers : _leftSoldiers;
  int liveW = aliveOn(winners, 0), sameW = aliveOn(winners, w.channel()), sameL = aliveOn(losers, w.channel());
  bool weak = w.bloodValue() < 2;
  int o;
  bool turn = true;
  // The winner's last soldier, or one alone against two or more on its lane, loses at most 1, and
  // nothing when it has less than 2, so the winner isn't wiped out by bad luck.
  if (liveW < 2 || (sameL >= 2 && sameW < 2)) {
    o = weak ? drawSpare() : drawThird();
  } else if (sameW >= 2) {
    o = drawFifth();
    turn = false;
  } else if (weak) {
    o = drawOf(3);
  } else {
    // Draws 0 and 1 both end as -1, so that comes up half the time, and 1 and 2 a quarter each.
    o = drawOf(4) - 1;
    if (o == 0) o = -1;
  }
  // The switch reads negative as a hit on the left army, so for a right win 2 has to become -2.
  // The even draw from -2 to 2 needs no turn.
  if (turn && !_leftWin) o = -o;
  switch (o) {
    case -2:
      left.subLife(2);
      break;
    case -1:
      if (left.subLife(1) == BattleSoldier::State_Back) right.changeToBack(0, BattleSoldier::State_Run);
      break;
    case 1:
      if (right.subLife(1) == BattleSoldier::State_Back) left.changeToBack(0, BattleSoldier::State_Run);
      break;
    case 2:
      right.subLife(2);
      break;
    default:
      left.subLife(2);
      right.subLife(2);
  }
  _updateBloodShow();
}

void BattleMovieRootView::_arcHitSoldiers(const Soldiers& soldiers) {
  auto targets = soldiers;
  for (auto& s : targets) _arcHitSoldier(*s);
}

// The loser's soldiers, and winners with company on their lane, are hurt in two draws of five. A
// winner alone on its lane loses 1 in one draw of three, or nothing when it has less than 2 blood.
void BattleMovieRootView::_arcHitSoldier(BattleSoldier& soldier) {
  bool left = soldier.isLeftSoldier() != 0;
  int o;
  if (left != _leftWin || aliveOn(left ? _leftSoldiers : _rightSoldiers, soldier.channel()) >= 2)
    o = drawFifth();
  else
    o = soldier.bloodValue() < 2 ? drawSpare() : drawThird();
  if (o == -2) {
    soldier.subLife(2, true);
  } else if (o == -1) {
    soldier.subLife(1, true);
  } else {
    int& shown = left ? _leftnormalBombNum : _rightnormalBombNum;
    if (shown == 0) {
      soldier.addBomb();
      ++shown;
    }
  }
  _updateBloodShow();
}

void BattleMovieRootView::castleCollisionDetect() {
  auto winners = _leftWin ? _leftSoldiers : _rightSoldiers;
  auto tower = _leftWin ? _rightTower : _leftTower;
  if (!tower) return;
  for (auto& s : winners) {
    if (s->currentState() != BattleSoldier::State_Run) continue;
    // The leading edge is tested: a soldier 40 wide reaches the right castle at x 887, and 53 is
    // the mirror of 907 on a stage of 960.
    bool reached = _leftWin ? s->x() + s->width() * 0.5 >= 907 : s->x() - s->width() * 0.5 <= 53;
    if (reached) _towerCollide(*s, *tower);
  }
}

void BattleMovieRootView::_towerCollide(BattleSoldier& soldier, BattleTower& tower) {
  movie_art::sound("sb_hit");
  std::weak_ptr<BattleSoldier> weakSoldier = std::static_pointer_cast<BattleSoldier>(soldier.shared_from_this());
  std::weak_ptr<BattleTower> weakTower = std::static_pointer_cast<BattleTower>(tower.shared_from_this());
  auto weak = weakSelf();
  soldier.changeToAttackCastle([weak, weakSoldier, weakTower] {
    auto self = weak.lock();
    auto striker = weakSoldier.lock();
    auto castle = weakTower.lock();
    if (!self || self->_disposed || !castle) return;
    if (striker) striker->changeToStop();
    // Asked before the break below, so that of several strikers only the first to land sets the
    // timer for the end.
    if (!castle->isBroken()) self->later(1, [raw = self.get()] { raw->changeToEnd(); });
    if (self->_effectLayer)
      self->_effectLayer->showEffectUpdate(BattleEffectLayer::Effect_BreakCastle,
                                           rt::Value::object({{"Tower", rt::Value(std::static_pointer_cast<rt::Object>(castle))}}));
    self->_updateBloodShow();
  });
}

// Recounts from the soldiers and castles, so it has to be called after each change to them. With
// _leftBloodNum 12 and nobody hurt, the left side shows 13 of 13, and 12 of 13 once its castle is
// broken.
void BattleMovieRootView::_updateBloodShow() {
  int leftSum = 0, rightSum = 0;
  for (auto& s : _leftSoldiers) leftSum += s->bloodValue();
  for (auto& s : _rightSoldiers) rightSum += s->bloodValue();
  _leftBloodValue = leftSum + (_leftTower && !_leftTower->isBroken() ? 1 : 0);
  _rightBloodValue = rightSum + (_rightTower && !_rightTower->isBroken() ? 1 : 0);
  if (!_effectLayer) return;
  _effectLayer->showEffectUpdate(BattleEffectLayer::Effect_BloodLose,
                                 rt::Value::object({{"leftBlood", _leftBloodValue},
                                                    {"wholeLeftBlood", _leftBloodNum + 1},
                                                    {"rightBlood", _rightBloodValue},
                                                    {"wholeRightBlood", _rightBloodNum + 1}}));
}
