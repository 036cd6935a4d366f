/*
 * Drives one soldier sprite through its states: a changeTo method records the state and usually
 * starts an animation or tween, whose completion callback may enter the next state. Running is
 * different, as update moves the sprite frame by frame and ignores it in other states. Hits enter
 * through subLife, which lowers the blood value and leads to a knock-back or a death hop.
 */
#include "movie/BattleSoldier.h"

#include <algorithm>
#include <cmath>

#include "movie/BattleMovieRootView.h"
#include "movie/BattleSoldierLayer.h"
#include "movie/MovieArt.h"
#include "tw/TweenLite.h"
#include "ui/VUXAnimationSequence.h"

namespace {
tw::Vars tweenTo(const char* prop, double end) {
  tw::Vars vars;
  vars.props.push_back({prop, end});
  return vars;
}
// count tweens of prop between a and b (a first to b), seconds each, then done.
void legs(const std::shared_ptr<rt::Object>& target, const char* prop, double a, double b, double seconds, int count,
          std::function<void()> done) {
  if (count <= 0) {
    if (done) done();
    return;
  }
  // Swapping a and b sends the next leg back, so an odd count finishes on b and an even one on a.
  // The first leg starts from whatever value the property holds.
  tw::TweenLite::to(target, seconds, tweenTo(prop, b).setOnComplete([target, prop, a, b, seconds, count, done] {
    legs(target, prop, b, a, seconds, count - 1, done);
  }));
}
}  // namespace

BattleSoldier::BattleSoldier(int isLeftSoldier, int bloodValue, std::string initState)
    : _currentState(std::move(initState)), _isLeftSoldier(isLeftSoldier), _bloodValue(bloodValue) {}

BattleSoldier::~BattleSoldier() = default;

void BattleSoldier::channel(int lane) {
  _channel = lane;
  switch (lane) {
    case 1: aimY = 301; break;
    case 2: aimY = 362; break;
    case 3: aimY = 406; break;
    default: aimY = 0;
  }
}

void BattleSoldier::onInitialize() {
  // The size comes from the animation child, so it must be added before the pivot is computed.
  initAnimation();
  setPivotY(height());
  setPivotX(width() * 0.5);
  changeToStop();
}

void BattleSoldier::initAnimation() {
  std::string suffix = _isLeftSoldier ? "_1" : "_2";
  _animSetName = _look.animset + suffix;
  std::string atlas = "B_s_" + _animSetName;
  double fps = _look.framecount;
  _animSeq = movie_art::sequence(
      atlas, {_animSetName + _look.stand, _animSetName + _look.run, _animSetName + _look.comein}, fps, false);
  if (!_animSeq) return;
  if (!_look.arc.empty()) movie_art::addAnimations(*_animSeq, atlas, {_animSetName + _look.arc}, fps);
  if (!_look.dead.empty()) {
    _deadName = _look.dead + suffix;
    // With the name cleared, changeToDeadfly keeps the animation already playing.
    if (!movie_art::addAnimations(*_animSeq, "B_s_dead", {_deadName}, fps)) _deadName.clear();
  }
  addChild(_animSeq);
}


void BattleSoldier::update(double delta) {
  if (_currentState != State_Run) return;
  // c is the vertical step in pixels per 33 ms. A flyer takes a tenth of the remaining distance
  // when that exceeds 3: at y 211.55 with aimY 301, c is about 8.9.
  double c = 3;
  if (_look.isFlyer()) c = std::max(3.0, std::abs(y() - aimY) / 10);
  if (_look.step != 0) setX(x() + (_isLeftSoldier ? 1 : -1) * _look.step * delta / 33);
  if (aimY != 0) {
    // Within one step of the lane the soldier snaps to it instead of swinging around aimY.
    double d = y() - aimY;
    if (d >= -c && d <= c)
      setY(aimY);
    else
      setY(y() + (d < 0 ? 1 : -1) * c * delta / 33);
  }
}

void BattleSoldier::changeToStop() {
  _currentState = State_Stop;
  movie_art::play(_animSeq.get(), _animSetName + _look.stand, true);
}

void BattleSoldier::changeToComein() {
  _currentState = State_Comein;
  movie_art::play(_animSeq.get(), _animSetName + _look.comein, true);
}

void BattleSoldier::changeToRun() {
  _currentState = State_Run;
  movie_art::play(_animSeq.get(), _animSetName + _look.run, true);
}

void BattleSoldier::changeToArc() {
  _currentState = State_Arc;
  if (!_look.arc.empty()) movie_art::play(_animSeq.get(), _animSetName + _look.arc, false);
}

void BattleSoldier::changeToBack(double distanceFactor, std::string completeState) {
  _currentState = State_Back;
  // Away from the enemy: with factor 1 a left soldier at x 400 slides to 250.
  double end = x() + (_isLeftSoldier ? -150 : 150) * distanceFactor;
  std::weak_ptr<BattleSoldier> weak = std::static_pointer_cast<BattleSoldier>(shared_from_this());
  tw::TweenLite::to(shared_from_this(), 0.25, tweenTo("x", end).setEase(tw::Sine::easeOut).setOnComplete([weak, completeState] {
    auto self = weak.lock();
    if (!self) return;
    // States other than Stop and Arc resume as Run, including Back when a second hit lands during
    // a knock-back.
    if (completeState == State_Stop)
      self->changeToStop();
    else if (completeState == State_Arc)
      self->changeToArc();
    else
      self->changeToRun();
  }));
}

void BattleSoldier::changeToDeadfly() {
  _currentState = State_Deadfly;
  if (!_deadName.empty()) movie_art::play(_animSeq.get(), _deadName, false);
  _isDead = true;
  auto self = shared_from_this();
  std::weak_ptr<BattleSoldier> weak = std::static_pointer_cast<BattleSoldier>(self);
  // The slide lasts 0.25 s, as long as the 0.125 s rise and the 0.125 s fall together.
  tw::TweenLite::to(self, 0.25, tweenTo("x", x() + (_isLeftSoldier ? -150 : 150)).setEase(tw::Sine::easeOut));
  double ground = y();
  tw::TweenLite::to(self, 0.125, tweenTo("y", ground - 75).setOnComplete([weak, ground] {
    auto me = weak.lock();
    if (!me) return;
    tw::TweenLite::to(me, 0.125, tweenTo("y", ground).setOnComplete([weak] {
      auto me = weak.lock();
      if (!me) return;
      // Three legs take alpha to 0, to 1 and to 0 again, so the sprite is already transparent when
      // it is hidden.
      legs(me, "alpha", 1, 0, 0.06, 3, [weak] {
        if (auto me = weak.lock()) me->changeToDisappear();
      });
    }));
  }));
}

void BattleSoldier::changeToDisappear() {
  _currentState = State_Disappear;
  setVisible(false);
}

void BattleSoldier::changeToAttackCastle(std::function<void()> onComplete) {
  _currentState = State_AttackCastle;
  double start = x(), forward = start + (_isLeftSoldier ? 10 : -10);
  // Five legs last 0.75 s and, being odd in number, leave a left soldier that began at x 700 at
  // 710.
  legs(shared_from_this(), "x", start, forward, 0.15, 5, std::move(onComplete));
}

std::string BattleSoldier::subLife(int delta, bool hasBombEffect) {
  // Saved first because changeToBack overwrites the state the soldier must return to.
  std::string before = _currentState;
  _bloodValue = std::max(0, _bloodValue - delta);
  bool alive = _bloodValue > 0;
  if (!hasBombEffect) {
    if (alive) {
      changeToBack(1, before);
      return State_Back;
    }
    changeToDeadfly();
    return State_Deadfly;
  }
  addBomb();
  std::weak_ptr<BattleSoldier> weak = std::static_pointer_cast<BattleSoldier>(shared_from_this());
  // Survival is fixed at the hit, but the state to return to is read after the delay, so a change
  // made in between is respected.
  movie_art::later(0.12, [weak, alive] {
    auto self = weak.lock();
    if (!self) return;
    if (alive)
      self->changeToBack(1, self->_currentState);
    else
      self->changeToDeadfly();
  });
  // Names the state to come: currentState changes only after the delay, though the blood value has
  // already dropped.
  return alive ? State_Back : State_Deadfly;
}

void BattleSoldier::addBomb() {
  auto root = BattleMovieRootView::o();
  auto layer = root ? root->soldierLayer() : nullptr;
  if (!layer) return;
  if (_look.isFlyer())
    layer->addAirBomb(*this);
  else
    layer->addLandBomb(*this);
}
