// The game side of the analytics extension "com.vux.ane.umengame": one method per analytics call, each
// forwarded by function name to the shared extension context. The context is made by the first
// Umengame and shared by all; while there is none (no native side), every method does nothing.
// Attribute objects go to the native side flattened to [key, value, ...] in enumeration order.
#pragma once

#include <memory>
#include <string>

#include "rt/ExtensionContext.h"

struct ReportPolicy {
  static constexpr int REALTIME = 0;
  static constexpr int BATCH = 1;
  static constexpr int SENDDAILY = 3;
  static constexpr int SENDWIFIONLY = 4;
  static constexpr int SEND_INTERVAL = 6;
  static constexpr int SEND_ON_EXIT = 7;
};

struct UmengameUserSex {
  static constexpr int UNKNOWN = 0;
  static constexpr int MALE = 1;
  static constexpr int FEMALE = 2;
};

struct UmengameBonusSource {
  static constexpr int PLAYER = 1;
  static constexpr int DEVELOPER = 2;
  static constexpr int GAMEREWARD = 3;
};

struct UmengamePaySource {
  static constexpr int APPSTORE = 1;
  static constexpr int ALIPAY = 2;
  static constexpr int UNIPAY = 3;
  static constexpr int TENPAT = 4;
  static constexpr int CHINAMOBILE = 5;
  static constexpr int CHINAUNICOM = 6;
  static constexpr int CHINATELECOM = 7;
  static constexpr int PAYPAL = 8;
};

class Umengame {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.umengame";
  // The shared context of this run (null before the first Umengame, or without a native side).
  static std::shared_ptr<rt::ExtensionContext>& extContext();

  Umengame();

  void InitializeUmengame(const std::string& appkey, unsigned policy, const std::string& chnId);
  void onResume();
  void onPause();
  void openActivityDurationTrack(bool flag);
  void setCrashReportEnabled(bool enabled);
  void setAppVersion(const std::string& version);
  void pay(double cash, int source, double coin);
  void payForItem(double cash, int source, const std::string& item, int amount, double price);
  void buy(const std::string& item, int amount, double price);
  void useItem(const std::string& item, int amount, double price);
  void startLevel(const std::string& level);
  void finishLevel(const std::string& level);
  void failLevel(const std::string& level);
  void setUserLevel(const std::string& level);
  void setUserId(const std::string& userId, int sex, int age, const std::string& platform);
  void bonus(double coin, int source);
  void bonusWithItem(const std::string& item, int amount, double price, int source);
  void checkUpdate(const std::string& title, const std::string& okBtnLabel,
                   const std::string& cancelButtonLabel);
  void event(const std::string& eventId);
  void eventWithLabel(const std::string& eventId, const std::string& label);
  void eventWithAttributes(const std::string& eventId, const rt::Value& attr);
  void eventWithAccumulation(const std::string& eventId, int acc);
  void eventWithLabelAndAccumulation(const std::string& eventId, const std::string& label, int acc);
  void beginEventWithPrimaryKey(const std::string& eventId, const std::string& primaryKey,
                                const rt::Value& attr);
  void beginEvent(const std::string& eventId);
  void endEvent(const std::string& eventId);
  void beginEventWithLabel(const std::string& eventId, const std::string& label);
  void endEventWithLabel(const std::string& eventId, const std::string& label);
  void endEventWithPrimaryKey(const std::string& eventId, const std::string& primaryKey);
  void beginLogPageView(const std::string& pageName);
  void endLogPageView(const std::string& pageName);

  // [key, value, ...] of an attribute object, in its enumeration order.
  static rt::Value flatten(const rt::Value& attr);

 private:
  template <class... A>
  void forward(const char* function, const A&... args);
};
