/*
 * Leads the tutorial battle through its steps by listening on the shared event bus and answering
 * an event only when _guideStep is the step it belongs to. One instance serves all battles, so
 * initialize resets the step and replaces the view and net controller. start only passes on to
 * that net controller and so belongs after initialize.
 */
#include "tutorial/BattleGuideController.h"

#include "kernel/CEventBus.h"
#include "tutorial/BattleGuideNetController.h"
#include "tutorial/BattleGuideView.h"

BattleGuideController* BattleGuideController::o() {
  static BattleGuideController instance;
  return &instance;
}

void BattleGuideController::initialize(const std::shared_ptr<BattleGuideView>& view,
                                       const std::shared_ptr<BattleGuideNetController>& netController) {
  _guideStep = 0;
  _battleView = view;
  _netController = netController;
  // Takes off listeners left from an earlier battle, so that they are not registered twice.
  dispose();
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
  bus->addEventListener("KBattleSoliderNumChanged", _onSoldierNum);
  bus->addEventListener("KBattleAllAnimEnd", _onAllAnimEnd);
  _listening = true;
  nextStep();
}

void BattleGuideController::start() {
  if (auto net = netController()) net->start();
}

void BattleGuideController::dispose() {
  // The flag makes repeated calls harmless, including the one from initialize.
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
  bus->removeEventListener("KBattleSoliderNumChanged", _onSoldierNum);
  bus->removeEventListener("KBattleAllAnimEnd", _onAllAnimEnd);
}

void BattleGuideController::onStartChoose(gpu::Event&) {
  if (_guideStep != GUIDESTEP_LOCKMYCARD) return;
  if (auto view = battleView()) view->lockMyCard();
}

void BattleGuideController::onSoldierNum(gpu::Event& e) {
  // Any count but 12 leaves the guide waiting at this step.
  if (_guideStep != GUIDESTEP_LOCKSOLDIER || !rt::Value::looseEquals(e.data(), 12)) return;
  nextStep();
  if (auto view = battleView()) {
    view->choosedSoliderNum(12);
    view->lockStartFightButton();
  }
}
