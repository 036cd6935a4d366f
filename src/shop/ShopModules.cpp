/*
 * Keeps the stored VIP level in step with the server by asking for it and by taking its pushes;
 * both kinds of answer go through _onUserBuyVipSuccess into the "CDataUserVipInfo" record. A query
 * starts on entry, on reconnection or when the timer runs out, and a status-200 reply arms that
 * timer again, so the queries form a chain. onInit has to come first, because it binds the two
 * listener objects that the later steps add and remove. The request and timer callbacks hold the
 * module weakly, so a late answer does not keep it alive.
 */
#include "shop/ShopModules.h"

#include <cmath>
#include <memory>

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

void CModuleVipListener::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  std::weak_ptr<CModuleVipListener> weak = std::static_pointer_cast<CModuleVipListener>(shared_from_this());
  _onReconnected = gpu::EventListener::bindWeak(weak, &CModuleVipListener::_onReconnectedToServer);
  _onPush = CRemoteCall::Action::bindWeak(weak, &CModuleVipListener::_onUserBuyVipSuccess);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
}

void CModuleVipListener::onEnter(const rt::Value& params) {
  // Entered again (the game initialisation run again before the home left it): it asks again but
  // listens once, or each push would be taken once an entry and a leave would not stop them.
  if (!isEnter()) CRemoteCall::o()->addEventListener("onUserBuyVipSuccess", _onPush);
  CModuleBase::onEnter(params);
  _checkIsUserVIP();
}

void CModuleVipListener::onExit(const rt::Value& params) {
  CRemoteCall::o()->removeEventListener("onUserBuyVipSuccess", _onPush);
  CModuleBase::onExit(params);
}

void CModuleVipListener::onDestroy(const rt::Value& params) {
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
  CModuleBase::onDestroy(params);
}

void CModuleVipListener::_onReconnectedToServer(gpu::Event&) { _checkIsUserVIP(); }

void CModuleVipListener::_checkIsUserVIP() {
  std::weak_ptr<CModuleVipListener> weak = std::static_pointer_cast<CModuleVipListener>(shared_from_this());
  CRemoteCall::o()->request(
      "main.vipHandler.isUserVip", rt::Value::object(), CRemoteCall::Action([weak](const rt::Value& reply) {
        auto self = weak.lock();
        // An error reply also arms no timer and leaves one already pending as it was.
        if (!self || (reply.isObject() && reply.has("errcode"))) return;
        self->_onUserBuyVipSuccess(reply);
        if (rt::Value::looseEquals(reply.get("status"), 200)) {
          // Cancelled before the new one is armed, so a query made on reconnection cannot start a
          // second chain beside the first.
          self->_timerId.cancel();
          self->_timerId = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak,
                                                                                [weak] {
                                                                                  if (auto me = weak.lock())
                                                                                    me->_checkIsUserVIP();
                                                                                }),
                                                    requeryDelay(reply.get("deltaNext")));
        }
      }));
}

// Puts a floor under the server's delay: 30000 stays 30000, while 1200, a null or a NaN ends as
// 5000 with a warning.
double CModuleVipListener::requeryDelay(const rt::Value& deltaNext) {
  double ms = deltaNext.isNullish() ? 0 : deltaNext.toNumber();
  if (std::isnan(ms)) ms = 0;
  if (ms >= MIN_REQUERY_MS) return ms;
  // A short or missing delay would ask again at once, answer after answer.
  CToolLog::o()->warn("CModuleVipListener: deltaNext " + rt::JSON::stringify(deltaNext) + " raised to " +
                      rt::Value(MIN_REQUERY_MS).toString() + " ms");
  return MIN_REQUERY_MS;
}

void CModuleVipListener::_onUserBuyVipSuccess(const rt::Value& data) {
  rt::Value record = CEngine::getData("CDataUserVipInfo");
  // Without a record the level is dropped; no partial record is created.
  if (!record.isObject()) return;
  // Status -1 stores 0 whatever viplevel came with it; other statuses store the viplevel of the
  // answer.
  record.set("viplevel",
             rt::Value::looseEquals(data.get("status"), -1) ? rt::Value(0) : data.get("viplevel"));
  CEngine::setData("CDataUserVipInfo", record);
}
