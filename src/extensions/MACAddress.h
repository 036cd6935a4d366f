// The game side of the device-identifier extension "com.vux.ane.MACAddress". The context is made by the
// first MACAddress and shared by all; without it both operations answer "".
#pragma once

#include <memory>
#include <string>

#include "rt/ExtensionContext.h"

class MACAddress {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.MACAddress";
  static std::shared_ptr<rt::ExtensionContext>& extContext();

  MACAddress();
  // The device identifier kept by the native side ("" without a context).
  std::string GetMACAddress();
  // The advertising identifier (32 lower-case hexadecimal digits), null on a system below 6, ""
  // without a context.
  rt::Value getIFA();
};
