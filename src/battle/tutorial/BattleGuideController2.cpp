/*
 * Drives the second tutorial battle's step count from bus events and starts its scripted duel.
 * initialize must run before start, which posts nothing when the substitute is not set or already
 * gone. View and substitute are held weakly, so each use locks them first and skips the call when
 * they have expired.
 */
#include "tutorial/BattleGuideController2.h"

#include "kernel/CEventBus.h"
#include "model/BattleNetController.h"
#include "model/CDataModuleDuel.h"
#include "tutorial/BattleGuideNetController2.h"
#include "tutorial/BattleGuideView2.h"

BattleGuideController2* BattleGuideController2::o() {
  static BattleGuideController2 instance;
  return &instance;
}

void BattleGuideController2::initialize(const std::shared_ptr<BattleGuideView2>& view,
                                        const std::shared_ptr<BattleGuideNetController2>& netController) {
  _guideStep = 0;
  _battleView = view;
  _netController = netController;
  // Drops listeners left by an earlier initialize, so that a second run does not answer each event
  // twice; on the first run it returns at once.
  dispose();
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
  bus->addEventListener("KBattleSoliderNumChanged", _onSoldierNum);
  bus->addEventListener("KBattleAllAnimEnd", _onAllAnimEnd);
  _listening = true;
  // The count goes from 0 to 1, which is GUIDESTEP_LOCKMYCARD.
  nextStep();
}

void BattleGuideController2::start() {
  auto net = netController();
  if (!net) return;
  net->simulateStartDuel();
  net->simulateRound1BroadcastDuel();
  net->simulateRound1Start();
  net->simulateRound1OppoChoose();
}

void BattleGuideController2::dispose() {
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
  bus->removeEventListener("KBattleSoliderNumChanged", _onSoldierNum);
  bus->removeEventListener("KBattleAllAnimEnd", _onAllAnimEnd);
}

void BattleGuideController2::onStartChoose(gpu::Event&) {
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  if (!round || !round->isMyTurn()) return;
  if (auto view = battleView()) view->lockMyCard();
}

void BattleGuideController2::onSoldierNum(gpu::Event& e) {
  // Other counts leave the step alone; 12 advances it even when the view is gone.
  if (!rt::Value::looseEquals(e.data(), 12)) return;
  nextStep();
  if (auto view = battleView()) {
    view->choosedSoliderNum(12);
    view->lockStartFightButton();
  }
}
