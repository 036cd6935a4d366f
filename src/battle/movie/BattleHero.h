// The hero on a castle tower: stands (looping), raises its sword (once) or dies (once, falling back off
// the tower and hidden). Its look is its row of "soldieranim"; the row's liftSword, stand and dead
// replace the endings "_jujian", "_stand" and "_dead".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "movie/BattleSprite.h"
#include "movie/SoldierLook.h"

class VUXAnimationSequence;

class BattleHero : public BattleSprite {
  KESTROVE_CLASS(BattleHero, BattleSprite, "vuxt.game.ui.battleMovie")
 public:
  // imageOrLiftOrDead: the state asked for (the hero always starts standing); leftOrRight 0 left, 1 right.
  BattleHero(int imageOrLiftOrDead, int leftOrRight, const std::string& heroID);
  ~BattleHero() override;

  // 0 stand (looping), 1 sword raised (once), 2 dead (once, then the fall); any other value nothing.
  void changeHeroState(int imageOrLiftOrDead);
  // Raises the sword once; when that animation ends: "sb_wave", then callback once.
  void changeToLiftSword(std::function<void()> callback = nullptr);

  VUXAnimationSequence* heroAnim() const { return _heroAnim.get(); }
  const std::string& animSetName() const { return _animSetName; }
  std::string liftSword = "_jujian", stand = "_stand", dead = "_dead";

 private:
  void initHeroSpirte();
  void onLiftComplete(gpu::Event& e);

  [[maybe_unused]] int _imageOrLiftOrDead;  // kept as given; the hero always starts standing
  int _leftOrRight;
  SoldierLook _look;
  std::string _animSetName;
  std::shared_ptr<VUXAnimationSequence> _heroAnim;
  std::function<void()> _liftCallback;
  bool _liftListening = false;
  gpu::EventListener _onLift = gpu::EventListener::bind(this, &BattleHero::onLiftComplete);
};
