// The runtime's remote (push) notifications: which alert styles the platform offers, and a subscription
// that answers on a later loop turn with either the device token or a failure.
//
// Styles: "alert", "badge" and "sound" when the platform is "iOS" or "Android"; none elsewhere.
// subscribe(): one turn later, a "status" StatusEvent (code "registrationFailure", level = the reason)
// when the setting "push.registrationFails" holds a reason; otherwise a "token" event whose tokenId is
// the setting "push.deviceToken", or else the device's token: 64 hexadecimal digits made once and kept
// in application storage ("push-token.txt", mode 0600). A notifier that has gone answers nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Event.h"
#include "rt/Loop.h"

namespace rt {

namespace NotificationStyle {
inline constexpr const char* ALERT = "alert";
inline constexpr const char* BADGE = "badge";
inline constexpr const char* SOUND = "sound";
}  // namespace NotificationStyle

class RemoteNotificationEvent : public Event {
 public:
  static constexpr const char* TOKEN = "token";
  static constexpr const char* NOTIFICATION = "notification";
  RemoteNotificationEvent(std::string type, Value data = Value(), std::string tokenId = "")
      : Event(std::move(type)), tokenId(std::move(tokenId)) {
    this->data = std::move(data);
  }
  std::unique_ptr<Event> clone() const override { return std::make_unique<RemoteNotificationEvent>(*this); }
  std::string tokenId;
};

struct RemoteNotifierSubscribeOptions {
  std::vector<std::string> notificationStyles;
};

class RemoteNotifier : public EventDispatcher {
 public:
  static constexpr const char* TOKEN_FILE = "push-token.txt";
  static std::vector<std::string> supportedNotificationStyles();

  void subscribe(const RemoteNotifierSubscribeOptions& options = {});
  void unsubscribe();

  // The stored device token, made (and stored) when there is none or it is damaged.
  static std::string storedDeviceToken();

 private:
  void answer();
  TimerHandle pending_;
};

}  // namespace rt
