// The native side of "com.vux.ane.memwarn" (memory warnings). After "addObserver" on a context, each
// memory warning sends one status event ("KDidReceiveMemoryWarningNotification", level "") on that
// context. Warnings come from the signal SIGUSR1 (noticed by a loop poller) or, once, from the setting
// "memoryWarning.atMs": that many milliseconds after the first "addObserver".
#pragma once

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kMemwarnId = "com.vux.ane.memwarn";
inline constexpr const char* kMemoryWarningCode = "KDidReceiveMemoryWarningNotification";

void memwarnExtInitializer();
bool memwarnContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                               rt::NativeContext& out);
void memwarnContextFinalizer();
void memwarnExtFinalizer();

// Raises one memory warning now, as the platform would (tests, and the signal poller).
void raiseMemoryWarning();

}  // namespace ext
