/*
 * Keeps the device record in one object, _data, which the accessors and the reflected properties
 * both reach through member() and setMember(). onInit builds it from what the platform reports,
 * setData can swap it whole, and onDestroy drops it. Between onEnter and onExit a bus listener
 * turns a connection into a report read through the same accessors, so a value written later goes
 * out with the next connection.
 */
#include "session/CDataDeviceInfo.h"

#include "extensions/MACAddress.h"
#include "extensions/UmengameManager.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "session/CDataAuth.h"
#include "kernel/CToolDeviceIdentify.h"
#include "kernel/ManufacturerUtils.h"

const rt::ClassInfo& CDataDeviceInfo::cls() {
  // Both lambdas keep the bare pointer, so name must outlive the class info, as the string
  // literals passed below do.
  auto member = [](const char* name) {
    rt::Property p;
    p.get = [name](const rt::Object& o) { return static_cast<const CDataDeviceInfo&>(o).member(name); };
    p.set = [name](rt::Object& o, const rt::Value& v) {
      static_cast<CDataDeviceInfo&>(o).setMember(name, v);
    };
    return p;
  };
  static const rt::ClassInfo c =
      rt::ClassInfo::make<CDataDeviceInfo>("kestrove.session.CDataDeviceInfo", &CDataModuleBase::cls())
          .raw("deviceToken", member("deviceToken"))
          .raw("platform", member("platform"))
          .raw("macAddr", member("macAddr"))
          .raw("os", member("os"))
          .raw("uuid", member("uuid"))
          .raw("ifa", member("ifa"));
  return c;
}

rt::Value CDataDeviceInfo::member(const char* name) const {
  if (!_data.isObject()) return nullptr;
  rt::Value v = _data[name];
  return v.isNullish() ? rt::Value(nullptr) : rt::Value(v.toString());
}

void CDataDeviceInfo::setMember(const char* name, const rt::Value& v) {
  // A write before onInit or after onDestroy starts a fresh record instead of being lost.
  if (!_data.isObject()) _data = rt::Value::object();
  _data.set(name, v);
}

rt::Value CDataDeviceInfo::getData(const rt::Value&) { return _data; }

void CDataDeviceInfo::setData(const rt::Value& data, const rt::Value&) {
  if (!data.isNullish()) _data = data;
}

void CDataDeviceInfo::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _data = rt::Value::object();
  std::string type = ManufacturerUtils::getManufacturerType();
  platform(type);
  macAddr(CToolDeviceIdentify::o()->getMacAddr());
  os(ManufacturerUtils::getDevice());
  // The advertising identifier is asked for on iOS only; elsewhere ifa stays absent here and reads
  // as null.
  if (type == ManufacturerUtils::TYPE_IOS) ifa(MACAddress().getIFA());
}

void CDataDeviceInfo::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}

void CDataDeviceInfo::onEnter(const rt::Value& params) {
  CDataModuleBase::onEnter(params);
  // Made here and not in the constructor, where shared_from_this() does not work yet, and made
  // once, so that onExit removes the same listener that was added.
  if (!_connected) {
    std::weak_ptr<CDataDeviceInfo> me = std::static_pointer_cast<CDataDeviceInfo>(shared_from_this());
    _connected = gpu::EventListener::bindWeak(me, &CDataDeviceInfo::_onConnected);
  }
  CEventBus::sharedBus()->addEventListener(CEventConsts::KConnectedToServer, _connected);
}

void CDataDeviceInfo::onExit(const rt::Value& params) {
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KConnectedToServer, _connected);
  CDataModuleBase::onExit(params);
}

void CDataDeviceInfo::_onConnected(gpu::Event&) {
  // setData takes any value that is not null, so the record may be something other than an object;
  // then nothing is reported.
  if (!_data.isObject()) return;
  rt::Value msg = rt::Value::object({{"deviceToken", deviceToken()},
                                     {"macAddr", macAddr()},
                                     {"platform", platform()},
                                     {"os", os()},
                                     {"uuid", uuid()},
                                     {"channel", CApplicationConfig::CHANID()},
                                     {"ifa", ifa()}});
  CRemoteCall::o()->request("main.deviceHandler.updateDeviceInfo", msg,
                            CRemoteCall::Action::guarded(weak_from_this(), [](const rt::Value&) {
                              std::string uid = AuthManager::getUid();
                              if (!uid.empty()) UmengameManager::setUserId(uid, 0, 0, "");
                            }));
}
