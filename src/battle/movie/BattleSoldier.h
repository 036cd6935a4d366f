// One soldier sprite of the battle movie: the soldiers it stands for (its blood value), its lane, its
// states and animations, its run and its hits. Position is its feet (the picture's bottom centre).
//
// States: "Stop", "Comein", "Run", "Arc" play their animation (stand, come-in and run looping, the arc
// shot once); "Back" is a knock-back ending in the state named at the hit; "DeadFly" a death hop ending
// in "Disappear" (hidden, still in its army). "AttackCastle" strikes the castle five legs and calls back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "movie/BattleSprite.h"
#include "movie/SoldierLook.h"

class VUXAnimationSequence;

class BattleSoldier : public BattleSprite {
  KESTROVE_CLASS(BattleSoldier, BattleSprite, "vuxt.game.ui.battleMovie")
 public:
  static constexpr const char* State_Stop = "Stop";
  static constexpr const char* State_Comein = "Comein";
  static constexpr const char* State_Run = "Run";
  static constexpr const char* State_Arc = "Arc";
  static constexpr const char* State_Back = "Back";
  static constexpr const char* State_Deadfly = "DeadFly";
  static constexpr const char* State_AttackCastle = "AttackCastle";
  static constexpr const char* State_Disappear = "Disappear";

  BattleSoldier(int isLeftSoldier, int bloodValue, std::string initState);
  ~BattleSoldier() override;

  // The soldier's row (taken before it reaches the stage).
  void look(const SoldierLook& look) { _look = look; }
  const SoldierLook& look() const { return _look; }

  bool isDead() const { return _isDead; }
  int bloodValue() const { return _bloodValue; }
  const std::string& currentState() const { return _currentState; }
  int isLeftSoldier() const { return _isLeftSoldier; }
  int channel() const { return _channel; }
  // Sets the lane and the y it steers to: 1 → 301, 2 → 362, 3 → 406, any other → 0 (no steering).
  void channel(int lane);
  const std::string& animSetName() const { return _animSetName; }
  void animSetName(const std::string& v) { _animSetName = v; }
  VUXAnimationSequence* animSeq() const { return _animSeq.get(); }

  // Moves the soldier in "Run"; delta is the time since the previous frame, in ms.
  void update(double delta);

  void changeToStop();
  void changeToComein();
  void changeToRun();
  void changeToArc();
  void changeToBack(double distanceFactor = 1, std::string completeState = State_Run);
  void changeToDeadfly();
  void changeToDisappear();
  void changeToAttackCastle(std::function<void()> onComplete = nullptr);

  // Takes delta soldiers off (never below 0) and answers the new state, "Back" or "DeadFly". With a
  // blast the blast plays first and the change follows 0.12 s later on the engine's juggler, into the
  // state the soldier has then.
  std::string subLife(int delta, bool hasBombEffect = false);
  // Plays a blast on the soldier through the scene's soldier layer (air for a flyer, else land).
  void addBomb();

  int aimY = 0;

 protected:
  void onInitialize() override;

 private:
  void initAnimation();

  std::string _currentState;
  int _isLeftSoldier;
  int _bloodValue;
  bool _isDead = false;
  int _channel = 0;
  SoldierLook _look;
  std::shared_ptr<VUXAnimationSequence> _animSeq;
  std::string _animSetName;
  std::string _deadName;
};
