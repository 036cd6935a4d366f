// The game side of the local-notification extension "com.vux.ane.localNotification".
//
// Every NotificationManager shares one extension context: the first manager makes it (and calls
// "createManager"), each counts itself, and the last dispose ends it; the next manager makes a new one.
// A disposed manager does nothing (its icon number reads 0).
//
// Selection: only after addEventListener does a manager listen to the context; each addEventListener
// also repeats the launch check ("checkForNotificationAction"), so a game launched from a notice gets one
// more "notificationAction" for it per call. A selected notice's data is read back with the bounded
// object reader; data that cannot be read gives the event a null actionData (logged). Managers live in a
// shared_ptr (the context's listener holds its manager weakly).
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/ExtensionContext.h"

struct NotificationAlertPolicy {
  static constexpr const char* EACH_NOTIFICATION = "eachNotification";
  static constexpr const char* FIRST_NOTIFICATION = "firstNotification";
};

struct NotificationIconType {
  static constexpr const char* ALERT = "alert";
  static constexpr const char* DOCUMENT = "document";
  static constexpr const char* ERROR = "error";
  static constexpr const char* FLAG = "flag";
  static constexpr const char* INFO = "info";
  static constexpr const char* MESSAGE = "message";
};

class NotificationTimeInterval {
 public:
  static constexpr unsigned ERA_CALENDAR_UNIT = 2;
  static constexpr unsigned YEAR_CALENDAR_UNIT = 4;
  static constexpr unsigned MONTH_CALENDAR_UNIT = 8;
  static constexpr unsigned DAY_CALENDAR_UNIT = 16;
  static constexpr unsigned HOUR_CALENDAR_UNIT = 32;
  static constexpr unsigned MINUTE_CALENDAR_UNIT = 64;
  static constexpr unsigned SECOND_CALENDAR_UNIT = 128;
  static constexpr unsigned WEEK_CALENDAR_UNIT = 256;
  static constexpr unsigned WEEKDAY_CALENDAR_UNIT = 512;
  static constexpr unsigned WEEKDAY_ORDINAL_CALENDAR_UNIT = 1024;
  static constexpr unsigned QUARTER_CALENDAR_UNIT = 2048;
  // Constructing this class raises "Cannot create an instance of this class".
  NotificationTimeInterval();
};

// A notice to schedule. Texts that may be null are Values; fireDate is a time in epoch milliseconds
// (null: none). The native side reads the fields by name.
class Notification : public rt::Object {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  rt::Value actionData = nullptr;
  rt::Value actionLabel = nullptr;
  std::string alertPolicy = NotificationAlertPolicy::EACH_NOTIFICATION;
  rt::Value body = nullptr;
  bool cancelOnSelect = false;
  bool hasAction = true;
  std::string iconType = NotificationIconType::ALERT;
  int numberAnnotation = 0;
  bool ongoing = false;
  bool playSound = true;
  rt::Value soundName = nullptr;
  bool repeatAlertUntilAcknowledged = false;
  rt::Value tickerText = nullptr;
  rt::Value title = nullptr;
  bool vibrate = true;
  rt::Value fireDate = nullptr;
  unsigned repeatInterval = 0;
};

class NotificationEvent : public rt::Event {
 public:
  static constexpr const char* NOTIFICATION_ACTION = "notificationAction";
  NotificationEvent(std::string type, bool bubbles = true, bool cancelable = false, rt::Value code = nullptr,
                    rt::Value data = nullptr)
      : rt::Event(std::move(type), bubbles, cancelable),
        actionData(std::move(data)),
        notificationCode(std::move(code)) {}
  std::unique_ptr<rt::Event> clone() const override {
    return std::make_unique<NotificationEvent>(type(), bubbles(), cancelable(), notificationCode, actionData);
  }
  // [NotificationEvent type="..." bubbles=true cancelable=false eventPhase=0 notificationCode=...
  // actionData=...]
  std::string toString() const;

  rt::Value actionData;
  rt::Value notificationCode;
};

class NotificationManager : public rt::EventDispatcher {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.localNotification";
  static constexpr const char* _contextType = "LocalNotificationsContext";
  static constexpr const char* STATUS = "status";
  static constexpr const char* NOTIFICATION_SELECTED = "notificationSelected";

  static std::shared_ptr<rt::ExtensionContext>& _extensionContext();
  static int& _refCount();

  NotificationManager();
  ~NotificationManager() override;

  // Turns a non-null actionData into its serialised bytes in place, then schedules the notice.
  void notifyUser(const std::string& code, const std::shared_ptr<Notification>& notification);
  void cancel(const std::string& code);
  void cancelAll();
  int applicationBadgeNumber();
  void applicationBadgeNumber(int value);
  void addEventListener(const std::string& type, rt::EventListener listener, bool useCapture = false,
                        int priority = 0, bool useWeakReference = false) override;
  void dispose();
  bool disposed() const { return _disposed; }

 private:
  void onStatus(rt::Event& event);

  bool _disposed = false;
  rt::EventListener _onStatus;
};
