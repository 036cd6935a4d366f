/*
 * Builds both armies and their towers and plays the blasts of the battle movie. Initialization
 * picks the soldier and hero ids, turns each side's count into a row of positions, creates the
 * sprites off stage, and finally merges lanes when one army is much smaller. The current root must
 * already know the winner by then, since that decides which side is created last. A blast is a
 * temporary child that removes and disposes itself when its animation completes.
 */
#include "movie/BattleSoldierLayer.h"

#include <cmath>

#include "kernel/CToolLog.h"
#include "model/Round.h"
#include "movie/BattleMovieRootView.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleTower.h"
#include "movie/MovieArt.h"
#include "rt/System.h"
#include "ui/VUXAnimationSequence.h"

namespace {
struct Position {
  double leftX, rightX, y;
  int lane;
};
// Indices 0 to 2 are lane 1, 3 to 6 lane 2 and 7 to 9 lane 3.
constexpr Position kPositions[10] = {
    {164.3, 797.4, 301.55, 1},  {217.3, 744.78, 301.55, 1}, {277.3, 692.15, 301.55, 1}, {162.3, 815.02, 362.55, 2},
    {222.3, 745.4, 362.55, 2},  {275.3, 692.78, 362.55, 2}, {335.3, 640.15, 362.55, 2}, {164.3, 797.4, 406.55, 3},
    {217.3, 744.78, 406.55, 3}, {277.3, 692.15, 406.55, 3}};
constexpr int kTower = -1;
// The fill rows by n: positions in creation order (kTower for the tower); the last soldier takes the
// remainder, every other one 2.
const std::vector<int> kFill[7] = {{kTower},
                                   {4, kTower},
                                   {0, 4, kTower},
                                   {0, 4, kTower, 7},
                                   {1, 3, 5, kTower, 8},
                                   {0, 2, 4, kTower, 7, 9},
                                   {0, 2, 4, 6, kTower, 7, 9}};

std::string idText(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }
}  // namespace

BattleSoldierLayer::BattleSoldierLayer(int leftBloodNum, int rightBloodNum, std::string state, rt::Value params)
    : _currentState(std::move(state)),
      _leftBloodNum(leftBloodNum),
      _rightBloodNum(rightBloodNum),
      _params(std::move(params)) {}

BattleSoldierLayer::~BattleSoldierLayer() = default;

// Bounds the count that fillSide turns into a row number. kFill has seven rows, so kMaxCount must
// not exceed 12: a count of 13 would give row 7, past the end.
int BattleSoldierLayer::playedCount(int count) {
  if (count > kMaxCount) {
    CToolLog::o()->error("battle movie: " + std::to_string(count) + " soldiers a side play as " +
                         std::to_string(kMaxCount));
    return kMaxCount;
  }
  return count < 0 ? 0 : count;
}

void BattleSoldierLayer::initialize() {
  VUXLayer::initialize();
  _leftSoldierGroup.clear();
  _rightSoldierGroup.clear();
  std::string leftId = "2", rightId = "13";
  _leftHeroID = _rightHeroID = "1013";
  // Without movie data the default ids stand; with data, a side that has no card gets empty ids
  // instead.
  if (!_params.isNullish()) {
    auto round = _params["round"].as<Round>();
    auto mine = round && round->myChoose() ? round->myChoose()->card() : nullptr;
    auto theirs = round && round->oppoChoose() ? round->oppoChoose()->card() : nullptr;
    leftId = mine ? idText(mine->get("soldierid")) : std::string();
    rightId = theirs ? idText(theirs->get("soldierid")) : std::string();
    _leftHeroID = mine ? idText(mine->get("heroid")) : std::string();
    _rightHeroID = theirs ? idText(theirs->get("heroid")) : std::string();
  }
  auto root = BattleMovieRootView::o();
  bool leftWin = root && root->leftWin();
  // The winner's children come later in the child list than the loser's. With no root, the right
  // side is treated as the winner.
  if (leftWin) {
    fillSide(false, _rightBloodNum, rightId);
    fillSide(true, _leftBloodNum, leftId);
  } else {
    fillSide(true, _leftBloodNum, leftId);
    fillSide(false, _rightBloodNum, rightId);
  }
  // Compares the army sizes, so both sides must be filled first.
  balance();
}

void BattleSoldierLayer::fillSide(bool left, int count, const std::string& soldierId) {
  int b = playedCount(count);
  // Two per soldier, rounded up: a count of 5 gives row 3, whose soldiers get 2, 2 and 1. A count
  // of 0 gives a tower alone.
  int n = static_cast<int>((b + 1) * 0.5);
  const auto& row = kFill[n];
  int soldiers = 0;
  for (int p : row) soldiers += p != kTower;
  int made = 0;
  for (int p : row) {
    if (p == kTower) {
      // Its place in the row puts the tower after the soldiers of lanes 1 and 2 and before those
      // of lane 3 in child order.
      addTower(left);
      continue;
    }
    ++made;
    addSoldier(left, p, made == soldiers ? b - 2 * (soldiers - 1) : 2, soldierId);
  }
}

void BattleSoldierLayer::addSoldier(bool left, int position, int blood, const std::string& soldierId) {
  SoldierLook look = SoldierLook::byId(soldierId);
  auto soldier = std::make_shared<BattleSoldier>(left ? 1 : 0, blood, _currentState);
  soldier->look(look);
  const Position& at = kPositions[position];
  // Position 0 starts at x -405.7 on the left and 1367.4 on the right, both outside the 960 wide
  // stage.
  soldier->setX(left ? at.leftX - 570 : at.rightX + 570);
  soldier->channel(at.lane);
  (left ? _leftSoldierGroup : _rightSoldierGroup).push_back(soldier);
  soldier->setY(at.y);
  // aimY stays at lane height, so a flyer sinks towards it while running.
  if (look.isFlyer()) soldier->setY(soldier->y() - 90);
  addChild(soldier);
}

void BattleSoldierLayer::addTower(bool left) {
  // Side numbers run opposite to the soldiers' flag: the left tower is 0, a left soldier 1.
  auto tower = std::make_shared<BattleTower>(left ? 0 : 1, 0, left ? _leftHeroID : _rightHeroID);
  (left ? _leftTower : _rightTower) = tower;
  addChild(tower);
}

// Brings the larger army into the lanes the smaller one occupies: two soldiers stand in lanes 1
// and 2, a single one in lane 2. With 5 soldiers against 1, both moves run and the larger army
// ends up entirely in lane 2.
void BattleSoldierLayer::balance() {
  auto move = [](Soldiers& army, int from) {
    for (auto& s : army) {
      if (s->channel() != from) continue;
      // This resets aimY to 362, so the offset must follow it: with r at 25, a soldier from lane 1
      // aims at 337 and one from lane 3 at 387.
      s->channel(2);
      double r = rt::random() * 10 + 20;
      s->aimY = static_cast<int>(from == 1 ? s->aimY - r : s->aimY + r);
    }
  };
  size_t left = _leftSoldierGroup.size(), right = _rightSoldierGroup.size();
  if (right < 3 && left > 2)
    move(_leftSoldierGroup, 3);
  else if (left < 3 && right > 2)
    move(_rightSoldierGroup, 3);
  if (right < 2 && left > 1)
    move(_leftSoldierGroup, 1);
  else if (left < 2 && right > 1)
    move(_rightSoldierGroup, 1);
}

void BattleSoldierLayer::addLandBomb(const gpu::DisplayObject& sprite) {
  addBlast("fashi2_dimianbaoz", sprite.x(), sprite.y(), true);
}
void BattleSoldierLayer::addAirBomb(const gpu::DisplayObject& sprite) {
  // A soldier's y is at its feet, so half the height up is the middle of its body.
  addBlast("fashi1_baoz", sprite.x(), sprite.y() - sprite.height() * 0.5, false);
}
void BattleSoldierLayer::addLandBombAtPosition(double x, double y) { addBlast("fashi2_dimianbaoz", x, y, true); }
void BattleSoldierLayer::addAirBombAtPosition(double x, double y) { addBlast("fashi1_baoz", x, y, false); }

void BattleSoldierLayer::addBlast(const char* animation, double x, double y, bool land) {
  movie_art::sound("sb_bomb");
  auto blast = movie_art::sequence("B_others", {animation}, 30, false);
  if (!blast) return;
  blast->setPivotX(blast->width() * 0.5);
  // A land blast stands on its point, while an air blast is centred on it.
  blast->setPivotY(land ? blast->height() : blast->height() * 0.5);
  blast->setX(x);
  blast->setY(y);
  // The blast holds this listener, so a strong pointer captured here would form a cycle.
  std::weak_ptr<VUXAnimationSequence> weak = blast;
  blast->addEventListener(VUXAnimationSequence::EVENT_COMPLETE, [weak](gpu::Event&) {
    auto me = weak.lock();
    if (!me) return;
    me->removeFromParent();
    // Disposal is put off because the blast is still dispatching this event; the captured strong
    // pointer keeps it alive until then.
    movie_art::later(0, [me] { me->dispose(); });
  });
  addChild(blast);
}
