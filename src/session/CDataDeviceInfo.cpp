#include "session/CDataDeviceInfo.h"

#include "extensions/MACAddress.h"
#include "kernel/CToolDeviceIdentify.h"
#include "kernel/ManufacturerUtils.h"

const rt::ClassInfo& CDataDeviceInfo::cls() {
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
  if (type == ManufacturerUtils::TYPE_IOS) ifa(MACAddress().getIFA());
}

void CDataDeviceInfo::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}
