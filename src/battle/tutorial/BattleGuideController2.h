// The second tutorial battle's step controller, one for the run (o): counts the steps (each right card
// in round 1 at step 1, each fight and each chosen count of 12 adds one), points at the player's card
// when the player's choosing begins, and starts the script. dispose only stops listening.
#pragma once

#include <memory>

#include "gpu/Event.h"

class BattleGuideView2;
class BattleGuideNetController2;

class BattleGuideController2 {
 public:
  static constexpr int GUIDESTEP_LOCKMYCARD = 1;
  static BattleGuideController2* o();

  void initialize(const std::shared_ptr<BattleGuideView2>& view,
                  const std::shared_ptr<BattleGuideNetController2>& netController);
  // Posts the duel start, the broadcast before round 1, the round-1 start and the opponent's choice.
  void start();
  void dispose();
  void nextStep() { ++_guideStep; }
  int guideStep() const { return _guideStep; }
  std::shared_ptr<BattleGuideView2> battleView() const { return _battleView.lock(); }
  std::shared_ptr<BattleGuideNetController2> netController() const { return _netController.lock(); }

 private:
  void onStartChoose(gpu::Event&);
  void onSoldierNum(gpu::Event&);
  void onAllAnimEnd(gpu::Event&) {}

  int _guideStep = 0;
  bool _listening = false;
  std::weak_ptr<BattleGuideView2> _battleView;
  std::weak_ptr<BattleGuideNetController2> _netController;
  gpu::EventListener _onStartChoose = gpu::EventListener::bind(this, &BattleGuideController2::onStartChoose);
  gpu::EventListener _onSoldierNum = gpu::EventListener::bind(this, &BattleGuideController2::onSoldierNum);
  gpu::EventListener _onAllAnimEnd = gpu::EventListener::bind(this, &BattleGuideController2::onAllAnimEnd);
};
