// The native side of "com.vux.ane.umengame" (analytics). It stands in for the analytics client: every
// call appends one JSON line {"time", "function", "arguments"} to "analytics.jsonl" in application
// storage and writes a debug trace with the function's name and the arguments it read (as JSON). Attribute lists ([key, value, ...]) are
// recorded as a dictionary of texts; payments and the update check are only recorded. 28 functions,
// 31 when the platform is "Android" ("onResume", "onPause", "openActivityDurationTrack").
#pragma once

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kUmengameId = "com.vux.ane.umengame";
inline constexpr const char* kAnalyticsFile = "analytics.jsonl";

void umengameExtInitializer();
bool umengameContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                                rt::NativeContext& out);
void umengameContextFinalizer();
void umengameExtFinalizer();

}  // namespace ext
