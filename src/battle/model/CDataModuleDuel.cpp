/*
 * Holds the current duel for the engine and announces each accepted change on the bus; outside
 * onInit and onDestroy no duel is held unless one is set.
 */
#include "model/CDataModuleDuel.h"

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"

void CDataModuleDuel::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _duel = std::make_shared<Duel>();
}

void CDataModuleDuel::onDestroy(const rt::Value& params) {
  _duel = nullptr;
  CDataModuleBase::onDestroy(params);
}

rt::Value CDataModuleDuel::getData(const rt::Value&) { return _duel ? rt::Value(_duel) : rt::Value(nullptr); }

void CDataModuleDuel::setData(const rt::Value& data, const rt::Value&) {
  if (!data.truthy()) return;
  // A Duel replaces the held object, while a plain record is merged in place, so holders of the
  // old pointer see only the second.
  if (auto duel = data.as<Duel>()) {
    _duel = duel;
  } else if (_duel) {
    _duel->refreshWithData(data);
  } else {
    CToolLog::o()->warn("CDataModuleDuel.setData: no duel held; the record is dropped");
    return;
  }
  CEventBus::sharedBus()->dispatchEventWith(KDataDuel, false, rt::Value(_duel));
}

std::shared_ptr<Duel> CDataModuleDuel::current() { return CEngine::getData(NAME).as<Duel>(); }
