// The one door through which the game sends analytics: static operations that let each call through to
// the shared Umengame only on the platforms that serve it ("iOS" and "Android" for most; see each
// operation), and nowhere on "Windows" or "Others" (no extension object is even made there). Null texts
// become "", a null attribute object an empty one. The platform type is read once per run.
#pragma once

#include <string>

#include "extensions/Umengame.h"

class UmengameManager {
 public:
  static Umengame* instance();
  static std::string deviceType();

  static void InitializeUmengame(const rt::Value& appkey, unsigned policy, const rt::Value& chnId);
  static void OnResumeUmeng();
  static void OnPauseUmeng();
  static void OnKillProcess();
  static void OpenActivityDurationTrack(bool flag);
  static void SetCrashReportEnabled(bool enabled);
  static void SetAppVersion(const rt::Value& version);
  static void CheckUpdate(const rt::Value& title, const rt::Value& okBtnLabel,
                          const rt::Value& cancelButtonLabel);
  static void pay(double cash, int source, double coin);
  static void payForItem(double cash, int source, const rt::Value& item, int amount, double price);
  static void useItem(const rt::Value& item, int amount, double price);
  static void buy(const rt::Value& item, int amount, double price);
  static void startLevel(const rt::Value& level);
  static void finishLevel(const rt::Value& level);
  static void failLevel(const rt::Value& level);
  static void setUserLevel(const rt::Value& level);
  static void setUserId(const rt::Value& userId, int sex, int age, const rt::Value& platform);
  static void bonus(double coin, int source);
  static void bonusWithItem(const rt::Value& item, int amount, double price, int source);
  static void Event(const rt::Value& eventId);
  static void EventWithLabel(const rt::Value& eventId, const rt::Value& label);
  static void EventWithAttributes(const rt::Value& eventId, const rt::Value& attr);
  static void EventWithAccumulation(const rt::Value& eventId, int acc);
  static void EventWithLabelAndAccumulation(const rt::Value& eventId, const rt::Value& label, int acc);
  static void BeginEvent(const rt::Value& eventId);
  static void EndEvent(const rt::Value& eventId);
  static void BeginEventWithPrimaryKey(const rt::Value& eventId, const rt::Value& primaryKey,
                                       const rt::Value& attr);
  static void EndEventWithPrimaryKey(const rt::Value& eventId, const rt::Value& primaryKey);
  static void BeginEventWithLabel(const rt::Value& eventId, const rt::Value& label);
  static void EndEventWithLabel(const rt::Value& eventId, const rt::Value& label);
  static void BeginLogPageView(const rt::Value& pageName);
  static void EndLogPageView(const rt::Value& pageName);
};
