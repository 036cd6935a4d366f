/*
 * Schedules and cancels local notices through the native side and tells the game when one is
 * selected. Calls go straight from a manager to the context that the managers of a game slot
 * share; status events come back through onStatus, which fetches the selected notice's data and
 * code and dispatches them as a NotificationEvent. A count kept in the slot decides when the
 * context ends, so each manager has to be closed with dispose.
 */
#include "extensions/NotificationManager.h"

#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/ByteArray.h"
#include "rt/Error.h"

namespace {

struct Shared {
  std::shared_ptr<rt::ExtensionContext> context;
  // Managers made and not yet disposed. With two managers it is 2; the first dispose makes it 1
  // and leaves the context, the second makes it 0 and ends it.
  int refCount = 0;
};

Shared& shared() {
  return GameSlot::current().single<Shared>([] { return std::make_shared<Shared>(); });
}

// Quotes strings so that the text "5" can be told from the number 5 in an event's printed form.
std::string describe(const rt::Value& v) {
  if (v.isString()) return "\"" + v.asString() + "\"";
  if (v.isObject()) return "[object Object]";
  return v.toString();
}

}  // namespace

NotificationTimeInterval::NotificationTimeInterval() {
  throw rt::Error("Cannot create an instance of this class");
}

const rt::ClassInfo& Notification::cls() {
  auto field = [](auto member) {
    rt::Property p;
    // The cast holds only because these properties are registered for Notification alone. The
    // field is read at each access, so later changes to it are seen.
    p.get = [member](const rt::Object& o) { return rt::Value(static_cast<const Notification&>(o).*member); };
    return p;
  };
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Notification>("kestrove.extensions.Notification", &rt::Object::cls())
          .raw("actionData", field(&Notification::actionData))
          .raw("actionLabel", field(&Notification::actionLabel))
          .raw("alertPolicy", field(&Notification::alertPolicy))
          .raw("body", field(&Notification::body))
          .raw("cancelOnSelect", field(&Notification::cancelOnSelect))
          .raw("hasAction", field(&Notification::hasAction))
          .raw("iconType", field(&Notification::iconType))
          .raw("numberAnnotation", field(&Notification::numberAnnotation))
          .raw("ongoing", field(&Notification::ongoing))
          .raw("playSound", field(&Notification::playSound))
          .raw("soundName", field(&Notification::soundName))
          .raw("repeatAlertUntilAcknowledged", field(&Notification::repeatAlertUntilAcknowledged))
          .raw("tickerText", field(&Notification::tickerText))
          .raw("title", field(&Notification::title))
          .raw("vibrate", field(&Notification::vibrate))
          .raw("fireDate", field(&Notification::fireDate))
          .raw("repeatInterval", field(&Notification::repeatInterval));
  return c;
}

std::string NotificationEvent::toString() const {
  return "[NotificationEvent type=\"" + type() + "\" bubbles=" + (bubbles() ? "true" : "false") +
         " cancelable=" + (cancelable() ? "true" : "false") +
         " eventPhase=" + std::to_string(static_cast<int>(eventPhase())) +
         " notificationCode=" + describe(notificationCode) + " actionData=" + describe(actionData) + "]";
}

std::shared_ptr<rt::ExtensionContext>& NotificationManager::_extensionContext() { return shared().context; }
int& NotificationManager::_refCount() { return shared().refCount; }

NotificationManager::NotificationManager() {
  if (!_extensionContext()) {
    _extensionContext() = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, _contextType);
    if (_extensionContext()) _extensionContext()->call("createManager");
  }
  // Counted even if no context could be made, so that each dispose has a count to give back.
  ++_refCount();
}

NotificationManager::~NotificationManager() = default;

void NotificationManager::notifyUser(const std::string& code,
                                     const std::shared_ptr<Notification>& notification) {
  // Checked before the null test, so a disposed manager ignores even a null notice instead of
  // throwing.
  if (_disposed) return;
  if (!notification)
    throw rt::Error("Error #1009: Cannot access a property or method of a null object reference.", 1009,
                    "TypeError");
  if (!notification->actionData.isNull()) {
    rt::ByteArray bytes;
    bytes.writeObject(notification->actionData);
    notification->actionData = rt::Value(std::make_shared<rt::ByteArrayObject>(std::move(bytes)));
  }
  if (auto context = _extensionContext()) context->call("notify", code, rt::Value(notification));
}

void NotificationManager::cancel(const std::string& code) {
  if (_disposed) return;
  if (auto context = _extensionContext()) context->call("cancel", code);
}

void NotificationManager::cancelAll() {
  if (_disposed) return;
  if (auto context = _extensionContext()) context->call("cancelAll");
}

int NotificationManager::applicationBadgeNumber() {
  if (_disposed) return 0;
  auto context = _extensionContext();
  return context ? context->call("getApplicationBadgeNumber").toInt() : 0;
}

void NotificationManager::applicationBadgeNumber(int value) {
  if (_disposed) return;
  if (auto context = _extensionContext()) context->call("setApplicationBadgeNumber", value);
}

void NotificationManager::addEventListener(const std::string& type, rt::EventListener listener,
                                           bool useCapture, int priority, bool useWeakReference) {
  // The game's listener goes in first, so that it is in place if the launch check below raises a
  // selection.
  rt::EventDispatcher::addEventListener(type, std::move(listener), useCapture, priority, useWeakReference);
  if (_disposed) return;
  auto context = _extensionContext();
  if (!context) return;
  if (!_onStatus) {
    // shared_from_this needs a shared_ptr that already owns the manager, so this cannot move into
    // the constructor. The listener is made once and kept, since dispose has to remove the same
    // one.
    std::weak_ptr<NotificationManager> me = std::static_pointer_cast<NotificationManager>(shared_from_this());
    _onStatus = rt::EventListener::bindWeak(me, &NotificationManager::onStatus);
  }
  context->addEventListener(rt::StatusEvent::STATUS, _onStatus);
  context->call("checkForNotificationAction");
}

void NotificationManager::onStatus(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  auto context = _extensionContext();
  // Status events other than a selection are passed on as a copy, because the original is still
  // being dispatched by the context; a selection with no context left to ask goes this way too.
  if (!status || status->code != NOTIFICATION_SELECTED || !context) {
    auto again = event.clone();
    dispatchEvent(*again);
    return;
  }
  NotificationEvent selected(NotificationEvent::NOTIFICATION_ACTION, true, false);
  rt::Value data = context->call("getSelectedNotificationData");
  if (auto bytes = data.as<rt::ByteArrayObject>()) {
    // Reading starts at the current position, so it is first set back to the beginning of the
    // bytes.
    bytes->bytes.setPosition(0);
    try {
      selected.actionData = bytes->bytes.readObject();
    } catch (const rt::Error& e) {
      CToolLog::o()->error("NotificationManager: the selected notice's data cannot be read: " + e.message());
      // The failure is caught here so that the event still goes out with the notice's code.
      selected.actionData = nullptr;
    }
  }
  selected.notificationCode = context->call("getSelectedNotificationCode");
  dispatchEvent(selected);
}

void NotificationManager::dispose() {
  if (_disposed) return;
  // Set before anything else, so that a second call cannot lower the count again.
  _disposed = true;
  auto context = _extensionContext();
  if (context && _onStatus) context->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
  if (--_refCount() <= 0) {
    _refCount() = 0;
    if (context) context->dispose();
    _extensionContext() = nullptr;
  }
}
