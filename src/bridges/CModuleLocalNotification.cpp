/*
 * Schedules reminders on the device when the game goes to the background and cancels them when it
 * comes back. onEnter creates the notification manager on iOS and Android, and addEventListener
 * connects the module to the event bus. Deactivation plans daily, event and energy notices, while
 * the dig notice follows the dig data whenever that changes. Notices are known by code strings, so
 * scheduling and cancelling must build the same codes.
 */
#include "bridges/CModuleLocalNotification.h"

#include <cmath>

#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/System.h"

namespace {
constexpr const char* kEventBody = "约书亚遇到麻烦了，快去看看吧~";
constexpr const char* kEventTitle = "特殊事件发生啦";
constexpr const char* kDigBody = "哇塞！挖出宝贝了，英雄快来看看吧！";
constexpr const char* kDigCode = "NOTIFICATION_CODE_DIG";
constexpr const char* kEnergyCode = "NOTIFICATION_CODE_ENERGY";

// Builds the code of a numbered notice: code(3, "_12h") is the common prefix followed by "3_12h".
std::string code(int i, const char* suffix = "") {
  return std::string(CModuleLocalNotification::NOTIFICATION_CODE) + std::to_string(i) + suffix;
}
}  // namespace

// Depends on _deviceType, which onEnter fills in, so addEventListener has to come after entry.
bool CModuleLocalNotification::served() const {
  return _deviceType == ManufacturerUtils::TYPE_IOS || _deviceType == ManufacturerUtils::TYPE_ANDROID;
}

void CModuleLocalNotification::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _deviceType = ManufacturerUtils::getManufacturerType();
  if (!served()) return;
  _notificationManager = std::make_shared<NotificationManager>();
  // Notices planned by an earlier run may still be pending on the device, so they are cleared at
  // entry.
  _cancelRegisterNotification();
}

void CModuleLocalNotification::addEventListener() {
  CToolLog::o()->debug("CModuleLocalNotification addEventListener");
  if (!served()) return;
  // The listeners are made once and kept, because onExit must hand the same objects to the bus for
  // removal. They are made here since shared_from_this does not work in a constructor, and they
  // hold the module weakly so the bus does not keep it alive.
  if (!_onActive) {
    std::weak_ptr<CModuleLocalNotification> me =
        std::static_pointer_cast<CModuleLocalNotification>(shared_from_this());
    _onActive = gpu::EventListener::bindWeak(me, &CModuleLocalNotification::onGameActive);
    _onDeactive = gpu::EventListener::bindWeak(me, &CModuleLocalNotification::onGameDeactive);
    _onDigInfo = gpu::EventListener::bindWeak(me, &CModuleLocalNotification::_onDigInfoChanged);
  }
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(CEventConsts::KActivate, _onActive);
  bus->addEventListener(CEventConsts::KDeactivate, _onDeactive);
  bus->addEventListener(CDataEventConsts::KDataDigInfo, _onDigInfo);
}

// The loop bounds must match the 15 days of onGameDeactive and the 4 notices of
// registerEventNotice, or some would outlive the return to the game. The dig notice is not among
// them; _onDigInfoChanged cancels it.
void CModuleLocalNotification::_cancelRegisterNotification() {
  if (!_notificationManager) return;
  for (int i = 0; i < 15; ++i) {
    _notificationManager->cancel(code(i));
    _notificationManager->cancel(code(i, "_12h"));
    _notificationManager->cancel(code(i, "_18h"));
  }
  _notificationManager->cancel(kEnergyCode);
  for (int i = 0; i < 4; ++i) _notificationManager->cancel(code(i, "_event"));
}

// Uses _notificationManager without a test, so callers must have checked it.
void CModuleLocalNotification::schedule(const std::string& noticeCode, const std::string& body,
                                        const std::string& title, double fireTime, int numberAnnotation) {
  auto notice = std::make_shared<Notification>();
  notice->body = body;
  notice->tickerText = body;
  notice->title = title;
  notice->fireDate = fireTime;
  notice->numberAnnotation = numberAnnotation;
  _notificationManager->notifyUser(noticeCode, notice);
}

void CModuleLocalNotification::onGameActive(gpu::Event&) {
  if (!_notificationManager) return;
  if (_deviceType == ManufacturerUtils::TYPE_IOS) _notificationManager->applicationBadgeNumber(0);
  _cancelRegisterNotification();
}

void CModuleLocalNotification::onGameDeactive(gpu::Event&) {
  // While SWITCH_ACITIVITY is set, a deactivation neither cancels nor plans anything.
  if (SWITCH_ACITIVITY || !_notificationManager) return;
  if (_deviceType == ManufacturerUtils::TYPE_IOS) _notificationManager->applicationBadgeNumber(0);
  // Scheduling never replaces a notice of the same code: what an earlier background spell scheduled
  // (two deactivations without an activation between them) goes first, so no reminder comes twice.
  _cancelRegisterNotification();
  std::string productName = CApplicationConfig::o()->productName();
  std::string daily = CToolLanguage::o()->getLanguageString(
      "LOCAL_NOTIFICATION_MSG5", rt::Value::object({{"productName", productName}}));
  double now = rt::wallTimeMs();
  registerEventNotice();
  for (int i = 0; i < 15; ++i) {
    // Plans noon and 18:00 for today and the 14 days after it, skipping hours already past.
    // Leaving at 13:00 drops today's noon notice, keeps today's 18:00 one with number 1, and gives
    // both of tomorrow's the number 2.
    rt::LocalDate day = rt::localDate(now + i * ONE_DAY_TIME);
    for (int hour : {12, 18}) {
      double fire = rt::localTimeMs(day.year, day.month, day.date, hour, 0, 0, day.milliseconds);
      if (rt::wallTimeMs() < fire)
        schedule(code(i, hour == 12 ? "_12h" : "_18h"), daily, productName, fire, i + 1);
    }
  }
  std::string energy = CToolLanguage::o()->getLanguageString(
      "LOCAL_NOTIFICATION_MSG2", rt::Value::object({{"productName", productName}}));
  double destEnergyTime = NAN;
  if (auto module = CEngine::sharedEngine()->moduleManager()->getModule("CModuleEnergy"))
    destEnergyTime = module->getProperty("DestEnergyTime").value_or(rt::Value()).toNumber();
  // Written as a negated comparison because NaN fails it too: a missing module, an unreadable time
  // and a time already past all end here.
  if (!(destEnergyTime - rt::wallTimeMs() > 0)) return;
  schedule(kEnergyCode, energy, productName, destEnergyTime, 1);
}

void CModuleLocalNotification::registerEventNotice() {
  if (!_notificationManager) return;
  rt::LocalDate today = rt::localNow();
  static const int early[] = {1, 2, 3, 6}, late[] = {2, 3, 4, 7};
  // Before 17:00 the first event notice falls on the next day; from 17:00 on, each of the four
  // moves one day later.
  const int* offsets = today.hours < 17 ? early : late;
  for (int i = 0; i < 4; ++i) {
    // Up to three hours in milliseconds, so a notice fires at a random moment from 17:00 to just
    // before 20:00.
    double delay = std::floor(rt::random() * 10800000);
    // The day may run past the month's end, as 30 + 6 = 36, so localTimeMs is relied on to carry
    // it into the next month.
    double fire = rt::localTimeMs(today.year, today.month, today.date + offsets[i], 17, 0, 0) + delay;
    schedule(code(i, "_event"), kEventBody, kEventTitle, fire, i + 1);
  }
}

void CModuleLocalNotification::_onDigInfoChanged(gpu::Event& event) {
  if (!_notificationManager) return;
  // Cancelled before the checks, so data telling that no dig is running also removes the notice
  // planned earlier.
  _notificationManager->cancel(kDigCode);
  rt::Value dig = event.data();
  // Missing or unreadable fields become NaN and fail these tests as well. A remaintime of 60000
  // fires one minute from now, as it is added to a time in milliseconds.
  if (!dig.isObject() || !(dig["status"].toNumber() > 0) || !(dig["remaintime"].toNumber() > 0)) return;
  schedule(kDigCode, kDigBody, CApplicationConfig::o()->productName(),
           rt::wallTimeMs() + dig["remaintime"].toNumber(), 1);
}

void CModuleLocalNotification::onExit(const rt::Value& params) {
  if (_notificationManager) {
    auto* bus = CEventBus::sharedBus();
    // The listeners are null if addEventListener never got as far as making them.
    if (_onActive) {
      bus->removeEventListener(CEventConsts::KActivate, _onActive);
      bus->removeEventListener(CEventConsts::KDeactivate, _onDeactive);
      bus->removeEventListener(CDataEventConsts::KDataDigInfo, _onDigInfo);
    }
    if (_deviceType == ManufacturerUtils::TYPE_IOS) _notificationManager->applicationBadgeNumber(0);
    // Must run before the manager is disposed and set to null, since the cancelling goes through
    // it.
    _cancelRegisterNotification();
    _notificationManager->dispose();
    _notificationManager = nullptr;
  }
  CModuleBase::onExit(params);
}
