// The device record: what the game knows about the device (push token, device identifier, platform,
// system description, advertising identifier). Made at initialisation; the push module writes its
// device token later. Each member is a property of the same name: reading gives its text (null when
// absent), writing sets it.
//
// While entered, every "KConnectedToServer" reports the record to the server
// ("main.deviceHandler.updateDeviceInfo": the six members as text or null, and the channel); on the
// reply, whatever it holds, the stored uid (when not empty) becomes the analytics user id.
#pragma once

#include "gpu/Event.h"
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
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onConnected(gpu::Event& e);
  gpu::EventListener _connected;
  rt::Value member(const char* name) const;
  void setMember(const char* name, const rt::Value& v);
  rt::Value _data = nullptr;
  static inline const bool kestroveClassRegistered_ = (rt::registerClass(cls()), true);
};
