// The winner's finishers: the black backdrop and its particles, the hero's raised sword, then by the
// finisher kind a rain of fireballs (1, and any kind not known), an orb bursting into a bombardment
// (2), or a charge of three giant warriors (3, 4). Each ends one second after the loser's castle falls.
#include <algorithm>
#include <cmath>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfParticleSyetem.h"
#include "gpu/Image.h"
#include "kernel/CToolLog.h"
#include "movie/BattleEffectLayer.h"
#include "movie/BattleHero.h"
#include "movie/BattleMovieRootView.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleSoldierLayer.h"
#include "movie/BattleTower.h"
#include "movie/MovieArt.h"
#include "movie/MoviePath.h"
#include "rt/System.h"
#include "tw/TweenLite.h"
#include "ui/VUXAnimationSequence.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// A looping "B_others" animation, or an empty sprite when the atlas lacks it (logged there).
std::shared_ptr<gpu::DisplayObject> othersAnimation(const std::string& name, double fps, bool loop = true) {
  if (auto seq = movie_art::sequence("B_others", {name}, fps, loop)) return seq;
  return std::make_shared<gpu::Sprite>();
}
void centrePivot(gpu::DisplayObject& o) {
  o.setPivotX(o.width() * 0.5);
  o.setPivotY(o.height() * 0.5);
}
// Callers are often inside the object's own tween or event, so it leaves the screen now but is
// disposed by a timer, whose closure keeps it alive until then.
void drop(const std::shared_ptr<gpu::DisplayObject>& o) {
  o->removeFromParent();
  movie_art::later(0, [o] { o->dispose(); });
}
rt::Value towerValue(const std::shared_ptr<BattleTower>& tower) {
  return rt::Value::object({{"Tower", rt::Value(std::static_pointer_cast<rt::Object>(tower))}});
}

struct Spot {
  double x, y;
};
// Landing points for a left win; for a right win x becomes 960 - x. The lengths 8 and 14 are
// written out again in _blast2LargeScaleBomb and must change together with these tables.
constexpr Spot kWave1[8] = {{869.95, 308.45}, {850.95, 202.3},  {707.45, 113.7}, {645.45, 106.95},
                            {734.45, 204.55}, {472.05, 113.7}, {534.05, 106.95}, {445.05, 204.55}};
constexpr Spot kWave2[14] = {{797.4, 301.55}, {692.15, 301.55}, {745.4, 362.55}, {640.15, 362.55}, {797.4, 406.55},
                             {692.15, 406.55}, {589.75, 301.55}, {589.75, 406.55}, {382.1, 301.55}, {487.35, 301.55},
                             {434.1, 362.55},  {539.35, 362.55}, {382.1, 406.55}, {487.35, 406.55}};
// One warrior for each lane: entry 0 meets the soldiers of channel 1, entry 2 those of channel 3.
constexpr Spot kWarriors3[3] = {{114.15, 207.95}, {196.6, 265.55}, {114.15, 310.95}};
constexpr Spot kWarriors4[3] = {{114.15, 228.6}, {196.6, 281}, {114.15, 340.3}};
}  // namespace

std::shared_ptr<BattleTower> BattleMovieRootView::winnerTower() const { return _leftWin ? _leftTower : _rightTower; }
std::shared_ptr<BattleTower> BattleMovieRootView::loserTower() const { return _leftWin ? _rightTower : _leftTower; }
BattleMovieRootView::Soldiers& BattleMovieRootView::loserSoldiers() { return _leftWin ? _rightSoldiers : _leftSoldiers; }

double BattleMovieRootView::fireballAngle(double x, double y, double tx, double ty, bool leftWin) {
  // A fireball starting on its target has no direction: it flies unturned.
  if (x == tx && y == ty) return 0;
  // The arctangent alone can't tell left from right, so balls flying left for a right win get half
  // a turn more. From (0, 0) to (800, 400) the slope is 0.5 and the angle 0.46; from (960, 0) to
  // (160, 400) it is -0.5, giving -0.46 + 3.14 = 2.68. A vertical flight divides by zero, which
  // atan turns into a quarter turn.
  double angle = std::atan((y - ty) / (x - tx));
  return leftWin ? angle : angle + kPi;
}

// Sets the stage, then lets the winner's hero raise the sword before the finisher starts. From
// here on update calls _blastCollisionDetect each frame, which does nothing until playBlast34 has
// filled _blastArray.
void BattleMovieRootView::changeToBlast() {
  _movieState = State_Blast;
  auto black = std::make_shared<gpu::Quad>(960, 488, 0x000000);
  // Position 1 is just above the background image, which keeps the soldiers and effects in front
  // of the black; the particles follow at position 2.
  addChildAt(black, std::min(1, numChildren()));
  auto* swfs = StarlingSwfManager::o();
  auto library = swfs && swfs->swfAssetManager() ? swfs->swfAssetManager()->getSwf("battle_normal") : nullptr;
  std::shared_ptr<SwfParticleSyetem> particle;
  // Particles are decoration: if creating them throws, the error is logged and the finisher still
  // runs.
  try {
    if (library) particle = library->createParticle("particle_xiulizi");
  } catch (const std::exception& e) {
    CToolLog::o()->error(std::string("battle movie: ") + e.what());
  }
  if (particle) {
    particle->setX(_leftWin ? 0 : 960);
    particle->setY(230);
    if (_leftWin) particle->setRotation(kPi);
    addChildAt(particle, std::min(2, numChildren()));
  } else {
    CToolLog::o()->error("battle movie: no particle_xiulizi in battle_normal");
  }
  auto weak = weakSelf();
  auto start = [weak] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    switch (self->_blastType) {
      case 2: self->playBlast2(); break;
      case 3: self->playBlast34(3); break;
      case 4: self->playBlast34(4); break;
      // Kind 0 also ends up here, as when a critical hit leads to the finisher but no card
      // supplied a kind.
      default: self->playBlast1();
    }
  };
  // Without a tower or hero there is no sword to wait for, and start must still run or the movie
  // would stay in this state.
  auto tower = winnerTower();
  if (tower && tower->hero())
    tower->hero()->changeToLiftSword(start);
  else
    start();
}

// The recount comes after the break, so that the castle's point is gone from the loser's bar.
void BattleMovieRootView::breakLoserCastle() {
  auto tower = loserTower();
  if (tower && _effectLayer) _effectLayer->showEffectUpdate(BattleEffectLayer::Effect_BreakCastle, towerValue(tower));
  _updateBloodShow();
}

// Sends one fireball at each of the loser's soldiers and one at the castle, all from the winner's
// upper corner. Damage is done on arrival, not at launch, and the castle's ball also starts the
// one-second wait for the end.
void BattleMovieRootView::playBlast1() {
  double cornerX = _leftWin ? 0 : 960;
  later(0.3, [] { movie_art::sound("sb_wind"); });
  auto weak = weakSelf();
  // The lambda captures this method's locals by reference, so it may only be called before
  // playBlast1 returns; the tween gets its own copy of arrive.
  auto launch = [&](double x, double y, double tx, double ty, double seconds, std::function<void()> arrive) {
    auto ball = othersAnimation("huoqiu", 30);
    ball->setPivotX(ball->width());
    ball->setPivotY(ball->height());
    ball->setX(x);
    ball->setY(y);
    ball->setRotation(fireballAngle(x, y, tx, ty, _leftWin));
    addChild(ball);
    std::weak_ptr<gpu::DisplayObject> weakBall = ball;
    tw::TweenLite::to(ball, seconds, tw::Vars{{"x", tx}, {"y", ty}}.setEase(tw::Power1::easeIn).setOnComplete([weakBall, arrive] {
      if (auto b = weakBall.lock()) drop(b);
      arrive();
    }));
  };
  for (auto& target : Soldiers(loserSoldiers())) {
    double x = cornerX + rt::random() * 20 - 10;
    double y = rt::random() * 20 - 10;
    // From 1.5 s to just under 2 s, so the castle's ball, which takes 2 s, is the last to land.
    double seconds = rt::random() * 0.5 + 1.5;
    std::weak_ptr<BattleSoldier> weakTarget = target;
    launch(x, y, target->x(), target->y(), seconds, [weak, weakTarget] {
      auto self = weak.lock();
      auto soldier = weakTarget.lock();
      if (!self || self->_disposed) return;
      if (soldier) soldier->subLife(2, true);
      self->_updateBloodShow();
    });
  }
  auto tower = loserTower();
  double tx = (tower ? tower->x() : 0) + 80, ty = (tower ? tower->y() : 0) + 100;
  launch(cornerX, 0, tx, ty, 2, [weak, tx, ty] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    if (self->_soldierLayer) self->_soldierLayer->addAirBombAtPosition(tx, ty);
    self->breakLoserCastle();
    self->later(1, [raw = self.get()] { raw->changeToEnd(); });
  });
}

// The orb waits 11/12 s, flies through three points in 1.25 s and is replaced by a burst where it
// stopped; the bombardment starts from that same spot. The points are written for a left win and
// mirrored for a right one.
void BattleMovieRootView::playBlast2() {
  auto orb = othersAnimation("shandonghuoqiu", 30);
  orb->setX(_leftWin ? 115.7 : 844.3);
  orb->setY(220.6);
  centrePivot(*orb);
  addChild(orb);
  std::vector<movie_path::Point> points = {{367.6, 60}, {482.85, 32.9}, {589.75, 30.35}};
  if (!_leftWin)
    for (auto& p : points) p.x = 960 - p.x;
  auto weak = weakSelf();
  later(11.0 / 12, [weak, orb, points] {
    movie_art::sound("sb_wind");
    // The flight's callback holds the orb weakly, so a tween still running doesn't keep it alive
    // through its own closure.
    std::weak_ptr<gpu::DisplayObject> weakOrb = orb;
    movie_path::through(orb, points, 1.25, &tw::Linear::easeNone, [weak, weakOrb] {
      auto self = weak.lock();
      auto ball = weakOrb.lock();
      if (!self || self->_disposed || !ball) return;
      double x = ball->x(), y = ball->y();
      drop(ball);
      auto burst = othersAnimation("fashi1_baoz", 30, false);
      centrePivot(*burst);
      burst->setX(x);
      burst->setY(y);
      std::weak_ptr<gpu::DisplayObject> weakBurst = burst;
      burst->addEventListener(VUXAnimationSequence::EVENT_COMPLETE, [weakBurst](gpu::Event&) {
        if (auto b = weakBurst.lock()) drop(b);
      });
      self->addChild(burst);
      self->_blast2LargeScaleBomb(x, y);
    });
  });
}

void BattleMovieRootView::_blast2LargeScaleBomb(double sourceX, double sourceY) {
  auto weak = weakSelf();
  auto arrived = std::make_shared<int>(0);
  for (int wave = 1; wave <= 2; ++wave) {
    const Spot* spots = wave == 1 ? kWave1 : kWave2;
    int count = wave == 1 ? 8 : 14;
    for (int i = 0; i < count; ++i) {
      double x = spots[i].x + rt::random() * 40 - 20;
      double y = spots[i].y + rt::random() * 40 - 20;
      // Mirrored after the random shift, which stays within 20 either way.
      if (!_leftWin) x = 960 - x;
      double seconds = wave == 1 ? rt::random() * 0.1 + 0.3 : rt::random() * 0.2 + 0.4;
      auto ball = othersAnimation("xiaohuoqiu", 30);
      centrePivot(*ball);
      ball->setX(sourceX);
      ball->setY(sourceY);
      addChild(ball);
      std::weak_ptr<gpu::DisplayObject> weakBall = ball;
      // The path bends at 54% of the way across, at height 62.5. From x 589.75 to 797.4 that is
      // 589.75 + 207.65 * 0.54, about 701.9.
      movie_path::along(ball, {sourceX + (x - sourceX) * 0.54, 62.5}, {x, y}, seconds, &tw::Power0::easeIn, false,
                        [weak, weakBall, wave, arrived] {
                          auto self = weak.lock();
                          auto b = weakBall.lock();
                          if (!self || self->_disposed) return;
                          double bx = b ? b->x() : 0, by = b ? b->y() : 0;
                          if (b) drop(b);
                          if (self->_soldierLayer) {
                            if (wave == 1)
                              self->_soldierLayer->addAirBombAtPosition(bx, by);
                            else
                              self->_soldierLayer->addLandBombAtPosition(bx, by);
                          }
                          // The counter is shared by the callbacks and counts the second wave
                          // alone. Thirteen arrivals return here; the fourteenth goes on, so the
                          // damage is done and the end scheduled just once.
                          if (wave == 1 || ++*arrived < 14) return;
                          for (auto& s : Soldiers(self->loserSoldiers())) s->subLife(2, false);
                          self->breakLoserCastle();
                          self->later(1, [raw = self.get()] { raw->changeToEnd(); });
                        });
    }
  }
}

// Only places the warriors and starts their run; the blows are dealt by _blastCollisionDetect as
// they pass. The old array is cleared first because that method takes the entry index as the lane.
void BattleMovieRootView::playBlast34(int kind) {
  _blastArray.clear();
  const Spot* spots = kind == 3 ? kWarriors3 : kWarriors4;
  for (int i = 0; i < 3; ++i) {
    auto warrior = othersAnimation(kind == 3 ? "zhanshi1" : "zhanshi2", kind == 3 ? 15 : 30);
    double scale = kind == 3 ? 2 : 1;
    warrior->setX(_leftWin ? spots[i].x : 960 - spots[i].x);
    warrior->setY(spots[i].y);
    // A negative scale turns the warrior round, so for a right win its body reaches to the left of
    // its x.
    warrior->setScaleX(_leftWin ? scale : -scale);
    warrior->setScaleY(scale);
    addChild(warrior);
    _blastArray.push_back(warrior);
  }
  auto weak = weakSelf();
  later(0.5, [weak] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    movie_art::sound("sb_wind");
    double by = self->_leftWin ? 960 : -960;
    // The run covers a full stage width: a warrior starting at 114.15 ends at 1074.15, beyond the
    // right edge.
    for (auto& w : self->_blastArray)
      tw::TweenLite::to(w, 17.0 / 12, tw::Vars{{"x", w->x() + by}}.setEase(tw::Sine::easeIn));
  });
}

// Each warrior fells the living soldiers of its own lane once its front edge passes them. Fallen
// ones are skipped, so a warrior still overlapping them in later frames doesn't strike again.
void BattleMovieRootView::_blastCollisionDetect() {
  if (_blastArray.size() < 3) return;
  auto warriors = _blastArray;
  for (int i = 0; i < 3; ++i) {
    auto& w = warriors[i];
    for (auto& x : Soldiers(loserSoldiers())) {
      if (x->channel() != i + 1 || x->bloodValue() <= 0) continue;
      // The front edge is x plus width for a left win and x minus width for a right one: at x 600
      // and 120 wide, a warrior has reached a soldier at 700, since 720 is greater.
      bool reached = _leftWin ? w->x() + w->width() > x->x() : w->x() - w->width() < x->x();
      if (!reached) continue;
      x->subLife(2, true);
      _updateBloodShow();
    }
    // Only the middle warrior breaks the castle, on reaching its middle. The isBroken test then
    // keeps the following frames from breaking it and scheduling the end again.
    if (i != 1) continue;
    auto tower = loserTower();
    if (!tower || tower->isBroken()) continue;
    double middle = tower->x() + tower->width() * 0.5;
    bool reached = _leftWin ? w->x() + w->width() > middle : w->x() - w->width() < middle;
    if (!reached) continue;
    later(1, [this] { changeToEnd(); });
    breakLoserCastle();
  }
}
