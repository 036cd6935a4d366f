/*
 * Answers a push subscription from settings and a token file, without contacting a server in this
 * code. subscribe() only sets a zero-delay timer; answer() then dispatches either a failure status
 * or the token event. A failure reason in the settings comes first, then a token from the
 * settings, then the stored one.
 */
#include "rt/RemoteNotifier.h"

#include <openssl/rand.h>

#include <algorithm>

#include "rt/Error.h"
#include "rt/ExtensionContext.h"
#include "rt/File.h"
#include "rt/System.h"

namespace rt {

namespace {

// Accepts lower-case digits only, the form randomHex() writes.
bool isHex(const std::string& s, size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Two digits come from each byte, high half first: 0xA7 becomes "a7", and 32 bytes give the 64
// digits that isHex() checks for.
std::string randomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1)
    throw Error("no random bytes for a device token", 0, "IOError");
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : raw) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

std::vector<std::string> RemoteNotifier::supportedNotificationStyles() {
  std::string p = Capabilities::platform();
  if (p == "iOS" || p == "Android")
    return {NotificationStyle::ALERT, NotificationStyle::BADGE, NotificationStyle::SOUND};
  return {};
}

// An unreadable or damaged file leads to a new token, but an error while making or writing that
// token goes to the caller; answer() turns it into a failure event.
std::string RemoteNotifier::storedDeviceToken() {
  File file = File::applicationStorageDirectory().resolvePath(TOKEN_FILE);
  if (file.exists()) {
    try {
      std::string kept = file.readAll(256).toString();
      if (isHex(kept, 64)) return kept;
      trace("ERROR", std::string("RemoteNotifier: the stored device token in ") + TOKEN_FILE +
                         " is damaged; a new one is made");
    } catch (const Error& e) {
      trace("ERROR", "RemoteNotifier: " + e.message() + "; a new device token is made");
    }
  }
  std::string token = randomHex(32);
  file.write(token, true);
  return token;
}

void RemoteNotifier::subscribe(const RemoteNotifierSubscribeOptions&) {
  // The timer holds a weak reference, so a waiting answer does not keep the notifier alive.
  // shared_from_this() needs the notifier to be owned by a shared_ptr.
  std::weak_ptr<RemoteNotifier> weak = std::static_pointer_cast<RemoteNotifier>(shared_from_this());
  pending_ = TimerHandle::timeout(Loop::Callback([weak] {
                                    if (auto me = weak.lock()) me->answer();
                                  }),
                                  0);
}

void RemoteNotifier::unsubscribe() { pending_.cancel(); }

void RemoteNotifier::answer() {
  std::string reason = Settings::o().get("push.registrationFails");
  if (!reason.empty()) {
    StatusEvent failed(StatusEvent::STATUS, false, false, "registrationFailure", reason);
    dispatchEvent(failed);
    return;
  }
  std::string token = Settings::o().get("push.deviceToken");
  if (token.empty()) {
    try {
      token = storedDeviceToken();
    } catch (const Error& e) {
      trace("ERROR", "RemoteNotifier: " + e.message());
      StatusEvent failed(StatusEvent::STATUS, false, false, "registrationFailure", "no device token");
      dispatchEvent(failed);
      return;
    }
  }
  trace("DEBUG", "RemoteNotifier: device token " + maskId(token));
  RemoteNotificationEvent granted(RemoteNotificationEvent::TOKEN, Value(), token);
  dispatchEvent(granted);
}

}  // namespace rt
