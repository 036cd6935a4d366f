/*
 * Plays turns for the local player with one timer and one bus listener. startEntrust or a
 * START_CHOOSE event leads to schedule, whose timer runs check; check passes the current duel to
 * _chooseCard on the player's turn and otherwise schedules itself again. These methods share
 * _chooseTimer, where a non-zero value means a check is pending. A shared_ptr must already own the
 * object when startEntrust runs, because the callbacks take weak references from shared_from_this.
 */
#include "model/EntrustController.h"

#include <cmath>
#include <vector>

#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "model/BattleNetController.h"
#include "model/CDataModuleDuel.h"
#include "rt/Loop.h"
#include "rt/System.h"

EntrustController::~EntrustController() {
  if (_chooseTimer) rt::clearTimeout(_chooseTimer);
  if (_onStartChoose)
    CEventBus::sharedBus()->removeEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
}

void EntrustController::startEntrust(std::shared_ptr<IBattleTable> battleView) {
  _battleView = battleView;
  std::weak_ptr<EntrustController> self = std::static_pointer_cast<EntrustController>(shared_from_this());
  _onStartChoose = gpu::EventListener([self](gpu::Event& e) {
    if (auto me = self.lock()) me->_onPlayerStartChoose(&e);
  });
  CEventBus::sharedBus()->addEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
  // The event of a choosing period already open has gone by, so one check is asked for at once.
  _onPlayerStartChoose(nullptr, true);
}

void EntrustController::stopEntrust() {
  if (_chooseTimer) rt::clearTimeout(_chooseTimer);
  _chooseTimer = 0;
  if (_onStartChoose)
    CEventBus::sharedBus()->removeEventListener(BattleNetController::START_CHOOSE, _onStartChoose);
  _onStartChoose = nullptr;
}

void EntrustController::_onPlayerStartChoose(gpu::Event*, bool direct) {
  // Scheduling over a pending check would lose the id that stopEntrust needs to cancel it.
  if (_chooseTimer) return;
  schedule(direct ? 0 : 500);
}

void EntrustController::schedule(double ms) {
  std::weak_ptr<EntrustController> self = std::static_pointer_cast<EntrustController>(shared_from_this());
  _chooseTimer = rt::setTimeout(
      [self] {
        if (auto me = self.lock()) me->check();
      },
      ms);
}

void EntrustController::check() {
  // Cleared first, so that a later START_CHOOSE can schedule again even when _chooseCard sends
  // nothing.
  _chooseTimer = 0;
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  if (round && round->isMyTurn()) {
    _chooseCard(duel);
    return;
  }
  schedule(2000);
}

void EntrustController::_chooseCard(const std::shared_ptr<Duel>& duel) {
  auto me = duel->myself();
  auto table = _battleView.lock();
  if (!me || !table) {
    CToolLog::o()->warn("EntrustController: no local player or no table; nothing chosen");
    return;
  }
  rt::Value list = me->cardList();
  int n = list.isArray() ? static_cast<int>(list.size()) : 0;
  // One draw over the cards still to play: a redraw until an unused card would never end when all
  // are used or one is missing.
  std::vector<int> unused;
  for (int i = 0; i < n; ++i) {
    auto card = me->cardAt(i);
    if (card && !card->used()) unused.push_back(i);
  }
  if (unused.empty()) {
    CToolLog::o()->warn("EntrustController: no unused card; nothing chosen");
    return;
  }
  int pick = static_cast<int>(rt::random() * static_cast<double>(unused.size()));
  if (pick >= static_cast<int>(unused.size())) pick = static_cast<int>(unused.size()) - 1;
  int cardIndex = unused[static_cast<size_t>(pick)];
  double offset = rt::random() * 2 - 1;
  int remain = me->remainSoldierNum();
  int roundsLeft = n - duel->currentRound() + 1;
  int soldiers = remain;
  // In the last round (currentRound equals n) this is skipped and all remaining soldiers are sent.
  if (roundsLeft > 0 && duel->currentRound() != n) {
    // With 20 soldiers and 4 rounds left, 5 + offset + 0.5 runs from 4.5 up to 6.5, so floor gives
    // 4, 5 or 6. The clamp keeps the count between 0 and remain.
    double raw = std::floor(static_cast<double>(remain) / roundsLeft + offset + 0.5);
    soldiers = raw < 0 ? 0 : (raw > remain ? remain : static_cast<int>(raw));
  }
  table->startFight(soldiers, cardIndex, false, false);
}
