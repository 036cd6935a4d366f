// The resident remote-notification module: subscribes the device to push notices through the runtime
// and stores each granted device token in the device record ("CDataDeviceInfo"). A registration failure
// makes it leave itself; a platform without notice styles subscribes nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/RemoteNotifier.h"

class CModulePushNotification : public CModuleBase {
  KESTROVE_CLASS(CModulePushNotification, CModuleBase, "kestrove.bridges")
 public:
  CModulePushNotification();
  std::shared_ptr<rt::RemoteNotifier> remoteNotifier() const { return _remoteNotifier; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void onTokenSuccess(rt::Event& event);
  void notificationReceivedByApp(rt::Event& event);
  void subscriptionFailureCallback(rt::Event& event);
  void removeListeners();

  std::vector<std::string> _preferredNotificationStyles;
  rt::RemoteNotifierSubscribeOptions _subscribeOptions;
  std::shared_ptr<rt::RemoteNotifier> _remoteNotifier;
  rt::EventListener _onToken = rt::EventListener::bind(this, &CModulePushNotification::onTokenSuccess);
  rt::EventListener _onNotice =
      rt::EventListener::bind(this, &CModulePushNotification::notificationReceivedByApp);
  rt::EventListener _onStatus =
      rt::EventListener::bind(this, &CModulePushNotification::subscriptionFailureCallback);
};
