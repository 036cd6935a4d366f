/*
 * Runs a chain of one-shot timers that predicts energy between account updates. An update cancels
 * the pending tick and arms a new one with the server's remaining time; each tick adds a point,
 * stores the record and arms the next at the fixed interval. The record in CEngine is the only
 * copy of the energy value, so each tick reads it afresh.
 */
#include "shop/CModuleEnergy.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "extensions/NotificationManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/System.h"
#include "rt/Value.h"

namespace {

constexpr const char* kEnergyNotice = "NOTIFICATION_CODE_ENERGY";

}  // namespace

const rt::ClassInfo& CModuleEnergy::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<CModuleEnergy>("kestrove.shop.CModuleEnergy", &CModuleBase::cls())
          .prop("DestEnergyTime", &CModuleEnergy::DestEnergyTime, nullptr);
  return c;
}

void CModuleEnergy::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _clearEnergyTimeout();
  std::weak_ptr<CModuleEnergy> weak = std::static_pointer_cast<CModuleEnergy>(shared_from_this());
  // The listener is kept in a member because onExit needs the same one to remove it.
  _onAccount = gpu::EventListener::bindWeak(weak, &CModuleEnergy::_onRemoteUserAccountChanged);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  std::string platform = ManufacturerUtils::getManufacturerType();
  if (platform == ManufacturerUtils::TYPE_IOS || platform == ManufacturerUtils::TYPE_ANDROID) {
    auto notices = std::make_shared<NotificationManager>();
    notices->cancel(kEnergyNotice);
    if (platform == ManufacturerUtils::TYPE_IOS) notices->applicationBadgeNumber(0);
  }
}

void CModuleEnergy::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  _clearEnergyTimeout();
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
}

void CModuleEnergy::_onRemoteUserAccountChanged(gpu::Event& event) {
  _clearEnergyTimeout();
  const rt::Value& data = event.data();
  if (!data.isObject()) return;
  double next = data.get("nextEnergyTime").toNumber();
  // The first test catches NaN, the only value unequal to itself. These early returns leave no
  // tick pending and _destEnergyTime unchanged.
  if (!(next == next) || next == 0) return;
  rt::Value record = CEngine::getData("CDataUserInfo");
  if (!record.isObject()) return;
  arm(next);
  // The pending tick supplies one point after next ms, so it is taken off the full intervals. At
  // energy 47 this gives 50 - 47 - 1 = 2, and the full time is now + next + 2 * 600000 ms.
  int32_t missing = rt::toInt32(Max_Energy - record.get("energy").toNumber() - 1);
  _destEnergyTime = static_cast<double>(missing) * Recover_Time + rt::wallTimeMs() + next;
}

void CModuleEnergy::_increaseEnergyTimer() {
  rt::Value record = CEngine::getData("CDataUserInfo");
  if (!record.isObject()) return;
  double energy = record.get("energy").toNumber();
  // Written as a negation so that a NaN energy also ends the chain. The tick that reaches 50 still
  // arms one more, which stops here.
  if (!(energy < Max_Energy)) return;
  record.set("energy", energy + 1);
  CEngine::setData("CDataUserInfo", record);
  arm(Recover_Time);
}

void CModuleEnergy::_clearEnergyTimeout() { _nextEnergyTimeout.cancel(); }

void CModuleEnergy::arm(double ms) {
  // The timer holds only a weak pointer, so it does not keep the module alive; shared_from_this
  // needs a shared_ptr owner.
  std::weak_ptr<CModuleEnergy> weak = std::static_pointer_cast<CModuleEnergy>(shared_from_this());
  _nextEnergyTimeout = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak,
                                                                            [weak] {
                                                                              if (auto me = weak.lock())
                                                                                me->_increaseEnergyTimer();
                                                                            }),
                                                ms);
}
