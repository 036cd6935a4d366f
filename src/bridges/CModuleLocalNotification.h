// The resident local-notification module: keeps the device's scheduled notices in step with the game's
// life cycle, on iOS and Android only (elsewhere it does nothing after its entry).
//
// Going to the background ("KDeactivate") first cancels the notices of an earlier background spell,
// then schedules the daily reminders (12:00 and 18:00 for fifteen days, those still ahead), four
// special-event teasers and the energy-full notice. Coming back ("KActivate") cancels them (50 codes) and
// clears the icon number on iOS. The dig notice follows "KDataDigInfo" alone and survives activation.
#pragma once

#include <memory>
#include <string>

#include "extensions/NotificationManager.h"
#include "gpu/Event.h"
#include "kernel/CModuleBase.h"

class CModuleLocalNotification : public CModuleBase {
  KESTROVE_CLASS(CModuleLocalNotification, CModuleBase, "kestrove.bridges")
 public:
  static constexpr const char* NOTIFICATION_CODE = "NOTIFICATION_CODE_";
  static constexpr double ONE_DAY_TIME = 86400000;
  // While true, going to the background schedules nothing; cleared on every activate.
  static inline bool SWITCH_ACITIVITY = false;

  CModuleLocalNotification() : CModuleBase("CModuleLocalNotification") {}

  // Subscribes the module to "KActivate", "KDeactivate" and "KDataDigInfo" on the bus (on iOS and
  // Android; again adds nothing).
  void addEventListener();
  // Schedules the four special-event teasers.
  void registerEventNotice();

  std::shared_ptr<NotificationManager> notificationManager() const { return _notificationManager; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _cancelRegisterNotification();
  void onGameActive(gpu::Event& event);
  void onGameDeactive(gpu::Event& event);
  void _onDigInfoChanged(gpu::Event& event);
  void schedule(const std::string& code, const std::string& body, const std::string& title, double fireTime,
                int numberAnnotation);
  bool served() const;

  std::shared_ptr<NotificationManager> _notificationManager;
  std::string _deviceType;
  gpu::EventListener _onActive, _onDeactive, _onDigInfo;
};
