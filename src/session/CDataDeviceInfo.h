// The device record: what the game knows about the device (push token, device identifier, platform,
// system description, advertising identifier). Made at initialisation; the push module writes its
// device token later. Each member is a property of the same name: reading gives its text (null when
// absent), writing sets it.
#pragma once

#include "kernel/CModuleBase.h"

class CDataDeviceInfo : public CDataModuleBase {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  CDataDeviceInfo() : CDataModuleBase("CDataDeviceInfo") {}

  rt::Value getData(const rt::Value& params = nullptr) override;
  // Replaces the record when data is not null; nothing is sent or saved.
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

  rt::Value deviceToken() const { return member("deviceToken"); }
  void deviceToken(const rt::Value& v) { setMember("deviceToken", v); }
  rt::Value platform() const { return member("platform"); }
  void platform(const rt::Value& v) { setMember("platform", v); }
  rt::Value macAddr() const { return member("macAddr"); }
  void macAddr(const rt::Value& v) { setMember("macAddr", v); }
  rt::Value os() const { return member("os"); }
  void os(const rt::Value& v) { setMember("os", v); }
  rt::Value uuid() const { return member("uuid"); }
  void uuid(const rt::Value& v) { setMember("uuid", v); }
  rt::Value ifa() const { return member("ifa"); }
  void ifa(const rt::Value& v) { setMember("ifa", v); }

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value member(const char* name) const;
  void setMember(const char* name, const rt::Value& v);
  rt::Value _data = nullptr;
  static inline const bool kestroveClassRegistered_ = (rt::registerClass(cls()), true);
};
