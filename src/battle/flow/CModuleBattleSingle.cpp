/*
 * Asks the server for a single duel and hands over to the battle module when it is granted. The
 * module only lives for the length of that request: either outcome makes it leave itself.
 */
#include "flow/CModuleBattleSingle.h"

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "ui/common/MessageBox.h"

void CModuleBattleSingle::onEnter(const rt::Value& params) {
  BattleModuleBase::onEnter(params);
  CEngine::enterModule("CModuleNetworkLoading");
  uint64_t asked = entry();
  auto weak = std::weak_ptr<CModuleBattleSingle>(std::static_pointer_cast<CModuleBattleSingle>(shared_from_this()));
  CRemoteCall::o()->request(ROUTE, rt::Value::object(), CRemoteCall::Action([weak, asked](const rt::Value& reply) {
    auto self = weak.lock();
    // onExit() does not close the overlay, so a stale reply has to do it here.
    if (!self || !self->current(asked)) {
      CEngine::exitModule("CModuleNetworkLoading");
      return;
    }
    if (reply.get("errcode").truthy()) {
      CEngine::exitModule("CModuleNetworkLoading");
      CEngine::exitModule(self->name());
      rt::Value msg = reply.get("errmsg");
      CToolLog::o()->debug("CModuleBattleSingle: refused: " + msg.toString());
      if (msg.truthy()) MessageBox::popWithData(rt::Value(msg.toString()));
      return;
    }
    // On success the overlay is left up while the battle is entered.
    CEngine::exitModule(self->name());
    CEngine::enterModule("CModuleBattle");
  }));
}

void CModuleBattleSingle::onExit(const rt::Value& params) {
  // An exit without a matching entry is ignored, so the base class never sees it from here.
  if (!_isEnter) return;
  BattleModuleBase::onExit(params);
}
