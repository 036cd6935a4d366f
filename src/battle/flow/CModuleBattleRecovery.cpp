/*
 * Asks the server whether a duel is still open and lets the player resume it or give it up, and
 * separately looks for a waiting tower award. Entry, a reconnection and a failed battle load go
 * through checkBattle() to a timer, then a getDuel request, then the question box, whose answers
 * lead to _recoveryBattle() or _escapeBattle(). A battle may be entered between those stages, so
 * battleEntered() is tested again along the way. Timers still waiting are kept in _timers, which
 * onExit() and the destructor cancel.
 */
#include "flow/CModuleBattleRecovery.h"

#include <algorithm>

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "rt/Loop.h"
#include "ui/common/QuestionBox.h"

CModuleBattleRecovery::CModuleBattleRecovery() : BattleModuleBase("CModuleBattleRecovery") {
  // The box is reached through a replaceable member; a replacement has to call one of the two
  // callbacks for the player's answer to have an effect.
  ask = [](const std::string& text, std::function<void()> onConfirm, std::function<void()> onCancel) {
    QuestionBox::popWithData(rt::Value(text), std::move(onConfirm), std::move(onCancel));
  };
}

CModuleBattleRecovery::~CModuleBattleRecovery() {
  for (uint32_t id : _timers) rt::clearTimeout(id);
}

void CModuleBattleRecovery::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  auto* bus = CEventBus::sharedBus();
  // Listeners held as members are registered, so that onExit() can hand the very same ones back
  // for removal.
  bus->addEventListener("KEvent_Battle_Loading_Fail", _onReconnect);
  bus->addEventListener("KReconnectedToServer", _onReconnect);
  bus->addEventListener("KEvent_Battle_End_Error", _onAward);
  checkBattle();
  checkCardAward();
}

void CModuleBattleRecovery::onExit(const rt::Value& params) {
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener("KEvent_Battle_Loading_Fail", _onReconnect);
  bus->removeEventListener("KReconnectedToServer", _onReconnect);
  bus->removeEventListener("KEvent_Battle_End_Error", _onAward);
  for (uint32_t id : _timers) rt::clearTimeout(id);
  _timers.clear();
  CModuleBase::onExit(params);
}

// A missing engine, module manager or battle module counts as no battle, so the checks go ahead.
bool CModuleBattleRecovery::battleEntered() {
  auto* engine = CEngine::sharedEngine();
  auto manager = engine ? engine->moduleManager() : nullptr;
  auto battle = manager ? manager->getModule("CModuleBattle") : nullptr;
  return battle && battle->isEnter();
}

void CModuleBattleRecovery::after(std::function<void(CModuleBattleRecovery&)> f) {
  auto weak = std::weak_ptr<CModuleBattleRecovery>(
      std::static_pointer_cast<CModuleBattleRecovery>(shared_from_this()));
  // The id is known only once setTimeout() has returned, so the callback shares a cell that is
  // filled in afterwards. Captured by value, the id would stay 0 and the erase below would find
  // nothing.
  auto id = std::make_shared<uint32_t>(0);
  *id = rt::setTimeout(
      [weak, id, f] {
        auto self = weak.lock();
        if (!self) return;
        auto& timers = self->_timers;
        // The timer strikes itself off before f runs, so pendingChecks() counts just the timers
        // that have not fired.
        timers.erase(std::remove(timers.begin(), timers.end(), *id), timers.end());
        f(*self);
      },
      1000);
  _timers.push_back(*id);
}

void CModuleBattleRecovery::_onReconnectServer(gpu::Event&) { checkBattle(); }

void CModuleBattleRecovery::checkBattle() {
  if (battleEntered()) return;
  after([](CModuleBattleRecovery& m) { m._checkBattle(); });
}

void CModuleBattleRecovery::_checkBattle() {
  if (battleEntered()) return;
  // The number of this entry is kept, so that a reply arriving after the module was left and
  // entered again fails current(asked).
  uint64_t asked = entry();
  std::weak_ptr<rt::Object> me = weak_from_this();
  CRemoteCall::o()->request(
      "battle.battleHandler.getDuel", rt::Value::object(),
      CRemoteCall::Action::guarded(me, [this, asked](const rt::Value& reply) {
        if (!current(asked) || battleReplyRefused(reply) || !reply["duel"].isObject()) return;
        // The loose comparison accepts the type as the number 7 or the text "7". The battle test
        // is repeated because one may have been entered while the request was under way.
        if (rt::Value::looseEquals(reply["duel"]["battleType"], CBattleConsts::GuideLevel) || battleEntered())
          return;
        // The box can outlive the module, so its two callbacks hold a weak pointer and do nothing
        // once the module is gone.
        auto weak = std::weak_ptr<CModuleBattleRecovery>(
            std::static_pointer_cast<CModuleBattleRecovery>(shared_from_this()));
        ask(
            QUESTION,
            [weak] {
              if (auto self = weak.lock()) self->_recoveryBattle();
            },
            [weak] {
              if (auto self = weak.lock()) self->_escapeBattle();
            });
      }));
}

void CModuleBattleRecovery::_recoveryBattle() {
  if (battleEntered()) {
    CToolLog::o()->debug("CModuleBattleRecovery: a battle is on already; the recovery is not started");
    return;
  }
  CEngine::enterModule("CModuleNetworkLoading");
  CEngine::enterModule("CModuleBattle", rt::Value::object({{"recovery", true}}));
}

void CModuleBattleRecovery::_escapeBattle() {
  if (battleEntered()) {
    CToolLog::o()->debug("CModuleBattleRecovery: a battle is on; the escape is not sent");
    return;
  }
  // The reply is ignored, as no state here depends on it.
  CRemoteCall::o()->request("battle.battleHandler.escapeDuel", rt::Value::object(),
                            CRemoteCall::Action([](const rt::Value&) {}));
}

void CModuleBattleRecovery::checkCardAward() {
  after([](CModuleBattleRecovery& m) { m._checkCardAward(); });
}

// The award event calls this directly; only the check on entry goes through checkCardAward() and
// its timer.
void CModuleBattleRecovery::_checkCardAward() {
  std::weak_ptr<rt::Object> me = weak_from_this();
  CRemoteCall::o()->request("main.towerHandler.hasAward", rt::Value::object(),
                            CRemoteCall::Action::guarded(me, [](const rt::Value& reply) {
                              if (reply.truthy() && reply["hasAward"].truthy())
                                CEngine::enterModule("CModuleGetCard");
                            }));
}
