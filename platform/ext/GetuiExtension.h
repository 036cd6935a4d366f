// The native side of "com.vux.ane.getui" (the push service). The shared getuiManager holds at most one
// local push client. "getuiInit" (app id, app key, app secret, app version) starts it once: credentials
// that are not 22 letters and digits fail (logged; no client). One loop turn after a start, the status
// event ("KOnClientIdReceived", client id) goes out on the context the manager keeps: the setting
// "push.clientId", else 32 hexadecimal digits derived from the app id and the device identifier.
// "getuiStop" ends the client; "getuiRegToken" hands it the device token (nothing without a client or
// a token). The app secret is never logged or written; ids appear in logs as four characters and "…".
#pragma once

#include <string>

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kGetuiId = "com.vux.ane.getui";
inline constexpr const char* kClientIdCode = "KOnClientIdReceived";

void getuiExtInitializer();
bool getuiContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                             rt::NativeContext& out);
void getuiContextFinalizer();
void getuiExtFinalizer();

// The client id the local client announces for an app id (on this device).
std::string getuiClientId(const std::string& appId);
// Whether the push client runs, and the device token it was handed (tests).
bool getuiClientRunning();
std::string getuiClientToken();

}  // namespace ext
