/*
 * Holds the account record, the VIP record and locally stored records, and announces their changes
 * on the bus. A full account reply replaces the record through setData, while a push is merged
 * into it by _changeUserData; both paths then send a second event for remote data. _hasFullRecord
 * links the two: pushes are dropped until a reply has set it, and onDestroy clears it for the next
 * entry.
 */
#include "data/CDataUserInfo.h"

#include <algorithm>

#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace {
// Server records go to the log at debug level only.
void debugRecord(const std::string& what, const rt::Value& v) {
  CToolLog::o()->debug("CDataUserInfo: " + what + " " + rt::JSON::stringify(v));
}
}  // namespace

rt::Value CDataUserInfo::getData(const rt::Value&) { return _data; }

void CDataUserInfo::setData(const rt::Value& data, const rt::Value&) {
  if (isNoData(data)) return;
  _data = data;
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo, false, _data);
}

void CDataUserInfo::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  // A record that was set before the init is kept.
  if (_data.isNullish()) _data = rt::Value::object();
}

void CDataUserInfo::onEnter(const rt::Value& params) {
  CDataModuleBase::onEnter(params);
  if (_listening) return;
  std::weak_ptr<CDataUserInfo> me = std::static_pointer_cast<CDataUserInfo>(shared_from_this());
  // The handlers are created once and kept, so that onExit removes the same objects that were
  // added here. They hold the module weakly, so a registration doesn't keep it alive.
  if (!_onPush) _onPush = CRemoteCall::Action::bindWeak(me, &CDataUserInfo::_onRemoteDataChanged);
  if (!_onReconnected) _onReconnected = gpu::EventListener::bindWeak(me, &CDataUserInfo::_onReconnectedToServer);
  CRemoteCall::o()->addEventListener(PUSH, _onPush);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
  _listening = true;
}

void CDataUserInfo::onExit(const rt::Value& params) {
  if (_listening) {
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
    CRemoteCall::o()->removeEventListener(PUSH, _onPush);
    _listening = false;
  }
  CDataModuleBase::onExit(params);
}

void CDataUserInfo::onDestroy(const rt::Value& params) {
  _data = nullptr;
  // Ends the session, so that a reply still on its way can't fill the record of a later entry.
  newEntry();
  _hasFullRecord = false;
  CDataModuleBase::onDestroy(params);
}

rt::Value CDataUserInfo::getRemoteData(const rt::Value&) {
  requestInEntry(ROUTE, rt::Value::object(),
                 [this](const rt::Value& reply) { _onGetRemoteDataComplete(reply); });
  // This is the record as it stands before the reply; callers learn of the new one through the
  // events.
  return _data;
}

void CDataUserInfo::_onGetRemoteDataComplete(const rt::Value& reply) {
  if (reply.isObject() && reply.has("errcode")) {
    CToolLog::o()->warn("CDataUserInfo: the account request failed with errcode " + reply["errcode"].toString());
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_GetRemoteError, false, nullptr);
    return;
  }
  rt::Value record = reply["accountInfo"];
  if (!record.isObject()) {
    CToolLog::o()->error("CDataUserInfo: the account reply holds no accountInfo object; the record is kept");
    debugRecord("reply", reply);
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_GetRemoteError, false, nullptr);
    return;
  }
  debugRecord("account", record);
  double energy = record["energy"].toNumber();
  // Only NaN differs from itself. It is passed on as it is, since std::max(0.0, NaN) would turn it
  // into 0; otherwise -5 becomes 0 and 12 stays 12.
  record.set("energy", energy != energy ? energy : std::max(0.0, energy));
  // Set before the announcements, so a push that follows is merged and no longer dropped.
  _hasFullRecord = true;
  setData(record);
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false, _data);
}

void CDataUserInfo::_onRemoteDataChanged(const rt::Value& body) {
  if (!isInit()) return;
  if (!_hasFullRecord) {
    CToolLog::o()->debug("CDataUserInfo: an account change before the first full record is dropped");
    return;
  }
  debugRecord("change", body);
  _changeUserData(body["accountInfo"]);
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false, _data);
}

void CDataUserInfo::_changeUserData(const rt::Value& partial) {
  if (_data.isNullish()) return;
  if (partial.isObject())
    for (const auto& [key, value] : partial.entries()) _data.set(key, value);
  // Sent even when partial is no object and nothing was copied.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo, false, _data);
}

void CDataUserInfo::_onReconnectedToServer(gpu::Event&) { getRemoteData(nullptr); }

// ---- CDataUserVipInfo ----

void CDataUserVipInfo::setData(const rt::Value& data, const rt::Value&) {
  if (isNoData(data)) return;
  _data = data;
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataVipInfo, false, _data);
}

void CDataUserVipInfo::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  if (_data.isNullish()) _data = rt::Value::object();
}

void CDataUserVipInfo::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}

// ---- CDataStoredRecord ----

void CDataStoredRecord::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  rt::Value stored = loadData(_key);
  // The stored record replaces whatever the module held before the init.
  _data = stored.isNullish() ? rt::Value::object() : stored;
}

void CDataStoredRecord::setData(const rt::Value& data, const rt::Value&) {
  // Unlike the account and VIP records, null, undefined and false are not filtered out here: they
  // replace the record and are passed on to be saved.
  _data = data;
  saveData(_data, _key, false);
  // The storage key doubles as the event name, so changing it affects listeners as well as saved
  // data.
  CEventBus::sharedBus()->dispatchEventWith(_key, false, data);
}

void CDataStoredRecord::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}
