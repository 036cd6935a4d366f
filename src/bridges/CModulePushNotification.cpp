/*
 * Subscribes for remote notices on entry and hands the granted token to the device record.
 * Entering replaces the notifier: the three listeners leave the old one, go onto the new one, and
 * only then is subscribe called, so an early answer finds them in place. Leaving takes them off
 * again, and a status event makes the module leave by itself.
 */
#include "bridges/CModulePushNotification.h"

#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "rt/ExtensionContext.h"
#include "session/SessionModules.h"

CModulePushNotification::CModulePushNotification()
    : CModuleBase("CModulePushNotification"), _remoteNotifier(std::make_shared<rt::RemoteNotifier>()) {}

void CModulePushNotification::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  if (rt::RemoteNotifier::supportedNotificationStyles().empty()) return;
  _preferredNotificationStyles = {rt::NotificationStyle::ALERT, rt::NotificationStyle::BADGE,
                                  rt::NotificationStyle::SOUND};
  _subscribeOptions.notificationStyles = _preferredNotificationStyles;
  // The same three listener members serve each entry, so a second entry without an exit would
  // otherwise leave the old notifier still calling this module.
  removeListeners();
  _remoteNotifier = std::make_shared<rt::RemoteNotifier>();
  _remoteNotifier->addEventListener(rt::RemoteNotificationEvent::TOKEN, _onToken);
  _remoteNotifier->addEventListener(rt::RemoteNotificationEvent::NOTIFICATION, _onNotice);
  _remoteNotifier->addEventListener(rt::StatusEvent::STATUS, _onStatus);
  _remoteNotifier->subscribe(_subscribeOptions);
}

void CModulePushNotification::onTokenSuccess(rt::Event& event) {
  auto* granted = dynamic_cast<rt::RemoteNotificationEvent*>(&event);
  if (!granted) return;
  auto record = std::dynamic_pointer_cast<CDataDeviceInfo>(
      CEngine::sharedEngine()->dataManager()->getDataModule("CDataDeviceInfo"));
  // Without a record the token is dropped, not kept for later; the log gets it masked.
  if (!record) {
    CToolLog::o()->warn("CModulePushNotification: no device record for the device token " +
                        rt::maskId(granted->tokenId));
    return;
  }
  record->deviceToken(rt::Value(granted->tokenId));
}

void CModulePushNotification::notificationReceivedByApp(rt::Event&) {
  CToolLog::o()->debug("Received RemoteNotificationEvent.RECEIVEDn");
}

void CModulePushNotification::subscriptionFailureCallback(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  // An event of another type gives an empty code and level, and the module is left all the same.
  std::string code = status ? status->code : std::string(), level = status ? status->level : std::string();
  CToolLog::o()->debug("Received Status event for registrationFailure with code:" + code +
                       " and level:" + level + "n");
  CEngine::exitModule("CModulePushNotification");
}

void CModulePushNotification::removeListeners() {
  if (!_remoteNotifier) return;
  _remoteNotifier->removeEventListener(rt::RemoteNotificationEvent::TOKEN, _onToken);
  _remoteNotifier->removeEventListener(rt::RemoteNotificationEvent::NOTIFICATION, _onNotice);
  _remoteNotifier->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
}

void CModulePushNotification::onExit(const rt::Value& params) {
  removeListeners();
  CModuleBase::onExit(params);
}
