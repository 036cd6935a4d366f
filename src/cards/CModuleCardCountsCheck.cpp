/*
 * Leads two triggers, the reply to the card request and the server push, into one redirect to the
 * card library. The reply path compares the count with the capacity; the push path compares
 * nothing but waits while blocked. The request and the push action hold the module weakly, so
 * neither keeps it alive.
 */
#include "cards/CModuleCardCountsCheck.h"

#include <cmath>
#include <memory>

#include "cards/CModuleCardLib.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kLibrary = "CModuleCardLib";

struct Capacity {
  uint32_t value = CModuleCardCountsCheck::DEFAULT_CAPACITY;
};
// The factory starts the value at 200. Both accessors go through this reference, so the capacity
// belongs to the current game slot and not to a module object.
Capacity& capacity() { return GameSlot::current().single<Capacity>([] { return std::make_shared<Capacity>(); }); }
}  // namespace

uint32_t CModuleCardCountsCheck::cardCapacity() { return capacity().value; }
void CModuleCardCountsCheck::cardCapacity(uint32_t v) { capacity().value = v; }

void CModuleCardCountsCheck::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  // Built here because shared_from_this needs an owning shared_ptr, which does not exist yet
  // during construction. It is built once and kept, since onDestroy hands the same action to
  // removeEventListener.
  if (!_onPush) {
    std::weak_ptr<CModuleCardCountsCheck> me = std::static_pointer_cast<CModuleCardCountsCheck>(shared_from_this());
    _onPush = CRemoteCall::Action::bindWeak(me, &CModuleCardCountsCheck::_onUserCardOverMaxNumber);
  }
  // Keeps a repeated init from registering the listener twice.
  if (!_listening) {
    CRemoteCall::o()->addEventListener(PUSH, _onPush);
    _listening = true;
  }
}

void CModuleCardCountsCheck::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CEngine::enterModule(kOverlay, nullptr);
  std::weak_ptr<CModuleCardCountsCheck> me = std::static_pointer_cast<CModuleCardCountsCheck>(shared_from_this());
  CRemoteCall::o()->request(ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              // The overlay goes before the module is locked, so it comes down
                              // even if the module is gone by then.
                              CEngine::exitModule(kOverlay, nullptr);
                              if (auto self = me.lock()) self->onCards(reply);
                            }));
}

void CModuleCardCountsCheck::onExit(const rt::Value& params) { CModuleBase::onExit(params); }

void CModuleCardCountsCheck::onDestroy(const rt::Value& params) {
  CModuleBase::onDestroy(params);
  if (_listening) {
    CRemoteCall::o()->removeEventListener(PUSH, _onPush);
    _listening = false;
  }
}

void CModuleCardCountsCheck::onCards(const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    CToolLog::o()->warn("CModuleCardCountsCheck: the card request failed: " + rt::JSON::stringify(reply));
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  rt::Value cap = reply["cardcap"];
  bool carriesCap = !cap.isNullish();
  if (carriesCap) {
    double n = cap.toNumber();
    // The range is tested before toUint, so NaN, -1 or 5000000000 never becomes a capacity.
    // Clearing carriesCap also rules out the comparison at the end.
    if (!std::isfinite(n) || n < 0 || n > 4294967295.0) {
      CToolLog::o()->warn("CModuleCardCountsCheck: cardcap " + rt::JSON::stringify(cap) +
                          " is no capacity: ignored");
      carriesCap = false;
    } else if (cap.truthy()) {
      // A numeric 0 does not get here: the old capacity stays, yet carriesCap is still true and
      // the count is compared with it.
      cardCapacity(cap.toUint());
    }
  }
  rt::Value all = reply["allcards"];
  // Without a card list the count from before stays in force.
  if (all.isArray()) _cardNums = static_cast<uint32_t>(all.size());
  // Strictly greater: with a capacity of 200, 200 cards stay and 201 redirect.
  if (carriesCap && _cardNums > cardCapacity()) redirect();
}

void CModuleCardCountsCheck::_onUserCardOverMaxNumber(const rt::Value&) {
  if (!_isInit) return;
  // Set before the block test, so a blocked push leaves it behind for toBlock(false). Several
  // pushes while blocked set the same flag and give one redirect.
  _toShow = true;
  if (_toBlock) return;
  _toShow = false;
  redirect();
}

void CModuleCardCountsCheck::toBlock(bool v) {
  _toBlock = v;
  if (!v && _toShow) {
    // Cleared before redirecting, so a nested toBlock(false) during the entry finds nothing left
    // to do.
    _toShow = false;
    redirect();
  }
}

void CModuleCardCountsCheck::redirect() {
  auto module = CEngine::sharedEngine()->moduleManager()->getModule(kLibrary);
  auto library = std::dynamic_pointer_cast<CModuleCardLib>(module);
  // A library whose load failed stays entered without a screen: it is entered again.
  if (module && module->isEnter() && !(library && library->loadFailed())) {
    CToolLog::o()->info("CModuleCardCountsCheck: the card library is open already: no second entry");
    return;
  }
  CEngine::enterModule(kLibrary, nullptr);
}
