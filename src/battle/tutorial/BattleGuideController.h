// The first tutorial battle's step controller, one for the run (o): counts the guide steps and starts the
// script. initialize keeps the table and the substitute and listens to the battle's bus; dispose only
// stops listening (the step stays until the next initialize).
#pragma once

#include <memory>

#include "gpu/Event.h"

class BattleGuideView;
class BattleGuideNetController;

class BattleGuideController {
 public:
  static constexpr int GUIDESTEP_LOCKMYCARD = 1, GUIDESTEP_LOCKSOLDIER = 2, GUIDESTEP_LOCKSTARTFIGHT = 3;
  static BattleGuideController* o();

  void initialize(const std::shared_ptr<BattleGuideView>& view,
                  const std::shared_ptr<BattleGuideNetController>& netController);
  // Posts the duel start and the round-1 start.
  void start();
  void dispose();
  void nextStep() { ++_guideStep; }
  int guideStep() const { return _guideStep; }
  std::shared_ptr<BattleGuideView> battleView() const { return _battleView.lock(); }
  std::shared_ptr<BattleGuideNetController> netController() const { return _netController.lock(); }

 private:
  void onStartChoose(gpu::Event&);
  void onSoldierNum(gpu::Event&);
  void onAllAnimEnd(gpu::Event&) {}

  int _guideStep = 0;
  bool _listening = false;
  std::weak_ptr<BattleGuideView> _battleView;
  std::weak_ptr<BattleGuideNetController> _netController;
  gpu::EventListener _onStartChoose = gpu::EventListener::bind(this, &BattleGuideController::onStartChoose);
  gpu::EventListener _onSoldierNum = gpu::EventListener::bind(this, &BattleGuideController::onSoldierNum);
  gpu::EventListener _onAllAnimEnd = gpu::EventListener::bind(this, &BattleGuideController::onAllAnimEnd);
};
