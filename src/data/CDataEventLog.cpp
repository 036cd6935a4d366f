/*
 * Remembers which analytics events were sent and uses that record to send each name at most once.
 * addOnceUmengEvent fetches the record through CEngine, marks the name, hands the record back so
 * that setData saves it, and then sends. Without a record it logs an error and sends nothing.
 */
#include "data/CDataEventLog.h"

#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"

void CDataEventLog::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  if (_data.isNullish()) {
    rt::Value stored = loadData(KEY);
    _data = stored.isObject() ? stored : rt::Value::object();
  }
}

rt::Value CDataEventLog::getData(const rt::Value&) { return _data; }

void CDataEventLog::setData(const rt::Value& data, const rt::Value&) {
  saveData(_data, KEY, false);
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataEventLog, false, data);
}

void CDataEventLog::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}

void CEventLogManager::addOnceUmengEvent(const std::string& name, const rt::Value& attr) {
  rt::Value record = CEngine::getData("CDataEventLog");
  if (!record.isObject()) {
    CToolLog::o()->error("CEventLogManager.addOnceUmengEvent: no \"CDataEventLog\" record for " + name);
    return;
  }
  if (record[name].truthy()) return;
  // The mark is set and saved before the send, so a repeated call with this name stops at the
  // check above.
  record.set(name, true);
  CEngine::setData("CDataEventLog", record);
  bool hasAttr = attr.truthy();
  if (hasAttr) {
    UmengameManager::EventWithAttributes(name, attr);
  } else {
    UmengameManager::Event(name);
  }
}
