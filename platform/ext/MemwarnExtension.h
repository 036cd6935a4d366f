// The native side of "com.vux.ane.memwarn" (memory warnings). After "addObserver" on a context, each
// memory warning sends one status event ("KDidReceiveMemoryWarningNotification", level "") on that
// context. Warnings come from the signal SIGUSR1 (noticed by a loop poller) or, once, from the setting
// "memoryWarning.atMs": that many milliseconds after the first "addObserver".
#pragma once

#include <functional>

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

// The warning's signal shared with a library that takes SIGUSR1 to stop and resume its own threads (the
// web engine): takeOver runs with the signal at its default disposition (a library that finds a handler
// there complains on standard error), then the library's handler gets what this process's threads send
// each other, and what comes from outside stays the warning's (before the first "addObserver" the
// default's: the process ends). Once; a later "addObserver" keeps the sharing.
void shareWarningSignal(const std::function<void()>& takeOver);

}  // namespace ext
