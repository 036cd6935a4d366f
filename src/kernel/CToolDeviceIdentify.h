// The device identifier of the device login.
#pragma once

#include <functional>
#include <string>

class CToolDeviceIdentify {
 public:
  static CToolDeviceIdentify* o();
  // On iOS the device identifier of the native extension (see setNativeIdentifier); elsewhere the
  // first non-empty hardware address of the network interfaces, trimmed, or "".
  std::string getMacAddr();
  // The iOS identifier source (the device-identifier extension); without one, the setting "deviceId".
  static void setNativeIdentifier(std::function<std::string()> source);

 private:
  CToolDeviceIdentify() = default;
};
