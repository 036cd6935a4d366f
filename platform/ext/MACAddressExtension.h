// The native side of "com.vux.ane.MACAddress" (device identifiers).
//
// "macaddress": the device identifier: the setting "deviceId"; else one derived from the machine's
// installation id (/etc/machine-id, HMAC-SHA256), in the form 8-4-4-4-12 of upper-case hexadecimal
// digits; else a random one of that form, made once and kept in storage ("device-id.txt", mode 0600).
// "getIFA": the advertising identifier, found the same way (setting "device.ifa", file
// "device-ifa.txt"), answered as 32 lower-case digits without hyphens; null when the system version in
// the runtime's OS text (setting "os") is below 6.
#pragma once

#include <string>

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kMACAddressId = "com.vux.ane.MACAddress";

void MACAddressExtInitializer();
bool MACAddressContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                                  rt::NativeContext& out);
void MACAddressContextFinalizer();
void MACAddressExtFinalizer();

// The device identifier, as "macaddress" answers it.
std::string deviceIdentifier();
// The advertising identifier in its platform form (8-4-4-4-12, upper case).
std::string advertisingIdentifier();
// The platform form turned as "getIFA" answers it: hyphens removed, lower case.
std::string ifaText(const std::string& platformForm);
// The system version in an OS text: the first number in it; -1 when it has none.
double systemVersion(const std::string& osText);

}  // namespace ext
