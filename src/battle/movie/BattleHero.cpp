/*
 * Picks the hero's animation names from its look row, puts the stand, lift and death animations
 * into one sequence, and switches that sequence between them. The constructor settles the endings
 * before it builds, because the names asked for later are the same set name plus ending. A sword
 * lift leaves its callback with a completion listener, which runs it once and detaches itself.
 */
#include "movie/BattleHero.h"

#include "movie/MovieArt.h"
#include "movie/MoviePath.h"
#include "ui/VUXAnimationSequence.h"

BattleHero::BattleHero(int imageOrLiftOrDead, int leftOrRight, const std::string& heroID)
    : _imageOrLiftOrDead(imageOrLiftOrDead), _leftOrRight(leftOrRight), _look(SoldierLook::byId(heroID)) {
  if (_look.hasLiftSword) liftSword = _look.liftSword;
  if (_look.hasStand) stand = _look.stand;
  if (_look.hasDead) dead = _look.dead;
  initHeroSpirte();
}

BattleHero::~BattleHero() {
  // The listener is bound to this hero, so it must come off a sequence that others may still hold.
  if (_heroAnim && _liftListening) _heroAnim->removeEventListener(VUXAnimationSequence::EVENT_COMPLETE, _onLift);
}

void BattleHero::initHeroSpirte() {
  _animSetName = _look.heroanimset + (_leftOrRight == 0 ? "_1" : "_2");
  std::string atlas = "B_h_" + _animSetName;
  _heroAnim = movie_art::sequence(atlas, {_animSetName + stand}, 10, true);
  if (!_heroAnim) return;
  movie_art::addAnimations(*_heroAnim, atlas, {_animSetName + liftSword, _animSetName + dead}, 10);
  addChild(_heroAnim);
}

void BattleHero::changeHeroState(int imageOrLiftOrDead) {
  switch (imageOrLiftOrDead) {
    case 0:
      movie_art::play(_heroAnim.get(), _animSetName + stand, true);
      break;
    case 1:
      movie_art::play(_heroAnim.get(), _animSetName + liftSword, false);
      break;
    case 2: {
      movie_art::play(_heroAnim.get(), _animSetName + dead, false);
      std::weak_ptr<BattleHero> weak = std::static_pointer_cast<BattleHero>(shared_from_this());
      auto hide = [weak] {
        if (auto self = weak.lock()) self->setVisible(false);
      };
      if (!_heroAnim) {
        hide();
        break;
      }
      double h = _leftOrRight == 0 ? 1 : -1, x = _heroAnim->x(), y = _heroAnim->y();
      // The fall for a left hero at (100, 200) bends past (70, 175) to (20, 160); a right hero
      // falls the other way.
      movie_path::along(_heroAnim, {x - 30 * h, y - 25}, {x - 80 * h, y - 40}, 0.2, &tw::Linear::easeNone, true,
                        hide);
      break;
    }
    default:
      break;
  }
}

void BattleHero::changeToLiftSword(std::function<void()> callback) {
  // A second lift during a running one replaces the callback, and the first one is then not
  // called.
  _liftCallback = std::move(callback);
  if (!movie_art::play(_heroAnim.get(), _animSetName + liftSword, false)) {
    // Nothing to wait for: the sword is up at once.
    movie_art::sound("sb_wave");
    if (auto cb = std::exchange(_liftCallback, nullptr)) cb();
    return;
  }
  if (!_liftListening) _heroAnim->addEventListener(VUXAnimationSequence::EVENT_COMPLETE, _onLift);
  _liftListening = true;
}

void BattleHero::onLiftComplete(gpu::Event&) {
  movie_art::sound("sb_wave");
  if (_heroAnim) _heroAnim->removeEventListener(VUXAnimationSequence::EVENT_COMPLETE, _onLift);
  _liftListening = false;
  // The member is emptied before the call, so the callback may itself start another lift.
  if (auto cb = std::exchange(_liftCallback, nullptr)) cb();
}
