// The native side of "com.vux.ane.localNotification" (context type "LocalNotificationsContext"): the
// platform's local notices, stood in for by a scheduler of this run.
//
// Pending notices and the icon number are mirrored to "notifications.json" in application storage (mode
// 0600), written once at the end of a loop turn that changed them (and when the run ends), and read back
// by the next run. Each pending notice has a loop timer for its fire date (whole
// seconds) minus the wall clock; one without a fire date is due on the next turn. A due notice is
// logged and, as a notice arriving while the game runs, selected on every context that made its
// manager ("createManager"): its code and data become the context's selection and the status event
// ("notificationSelected", "status") follows. "checkForNotificationAction" selects the launch notice:
// the one whose code the setting "notification.launchCode" names (its data from the stored notices).
// At most kMaxNotices notices are pending: scheduling past that drops the one due last, as the
// platform does.
#pragma once

#include <string>
#include <vector>

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kLocalNotificationId = "com.vux.ane.localNotification";
inline constexpr const char* kNotificationsFile = "notifications.json";
inline constexpr size_t kMaxNotices = 64;
inline constexpr size_t kMaxNotificationsFileBytes = 1 << 20;

void LocalNotificationExtInitializer();
bool LocalNotificationContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                                         rt::NativeContext& out);
void LocalNotificationContextFinalizer();
void LocalNotificationExtFinalizer();

// A scheduled notice as the platform keeps it.
struct LocalNotification {
  std::string notificationCode;
  std::string actionLabel;
  std::string body;
  bool hasAction = true;
  int numberAnnotation = 0;
  bool playSound = true;
  std::string actionData;  // the serialised bytes; empty when none
  unsigned repeatInterval = 0;
  uint32_t fireDate = 0;  // seconds since 1970; 0: none
  std::string soundName;
};

// The pending notices of this run, in scheduling order, and the icon number (tests, the scenario).
std::vector<LocalNotification> pendingLocalNotifications();
int applicationBadgeNumber();

}  // namespace ext
