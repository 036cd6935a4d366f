/*
 * Each sending operation follows one path: it turns its runtime values into plain text or an
 * attribute object, compares the platform type with those it serves, and only then asks for the
 * shared Umengame and calls the method there. The platform type and that object sit together in
 * one Statics held by the current GameSlot, and both are filled on first use. No operation checks
 * that InitializeUmengame has run, so the order of calls is up to the caller.
 */
#include "extensions/UmengameManager.h"

#include "kernel/GameSlot.h"
#include "kernel/ManufacturerUtils.h"

namespace {

// An empty _deviceType means the type has not been read yet, and a null _umeng means no call has
// needed the extension object so far. The Umengame is owned here and goes away with this record.
struct Statics {
  std::string _deviceType;
  std::unique_ptr<Umengame> _umeng;
};

Statics& statics() {
  return GameSlot::current().single<Statics>([] { return std::make_shared<Statics>(); });
}

// Values that are not null go through toString, so an id held as a number is accepted too and is
// sent in its text form.
std::string text(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }
// Only null is replaced; another value passes as it is, with no check that it really is an object.
rt::Value attributes(const rt::Value& v) { return v.isNullish() ? rt::Value::object() : v; }

// The test comes before instance() in each caller, so a type such as "Windows" ends the call
// before an Umengame could be made.
bool both() {
  std::string t = UmengameManager::deviceType();
  return t == ManufacturerUtils::TYPE_IOS || t == ManufacturerUtils::TYPE_ANDROID;
}
bool ios() { return UmengameManager::deviceType() == ManufacturerUtils::TYPE_IOS; }
bool android() { return UmengameManager::deviceType() == ManufacturerUtils::TYPE_ANDROID; }

}  // namespace

// The pointer is borrowed: Statics keeps ownership, so callers must not delete it. There is no
// platform test here, so calling this directly makes the extension object on whatever platform is
// running.
Umengame* UmengameManager::instance() {
  auto& s = statics();
  if (!s._umeng) s._umeng = std::make_unique<Umengame>();
  return s._umeng.get();
}

// The empty string doubles as the "not read" mark, so a lookup that answered with an empty type
// would be repeated on the next call.
std::string UmengameManager::deviceType() {
  auto& s = statics();
  if (s._deviceType.empty()) s._deviceType = ManufacturerUtils::getManufacturerType();
  return s._deviceType;
}

// Only iOS receives the caller's key, policy and channel. On Android the call is still made, but
// with fixed arguments, so changing what the caller passes has no effect there.
void UmengameManager::InitializeUmengame(const rt::Value& appkey, unsigned policy, const rt::Value& chnId) {
  std::string key = text(appkey), channel = text(chnId);
  if (ios()) {
    instance()->InitializeUmengame(key, policy, channel);
  } else if (android()) {
    instance()->InitializeUmengame("", 0, "");
  }
}
// Reached through the engine's analyticsResume hook, which is set without regard to platform; the
// Android test here is what keeps it from going out elsewhere.
void UmengameManager::OnResumeUmeng() {
  if (android()) instance()->onResume();
}
void UmengameManager::OnPauseUmeng() {
  if (android()) instance()->onPause();
}
void UmengameManager::OnKillProcess() {}
void UmengameManager::OpenActivityDurationTrack(bool flag) {
  if (android()) instance()->openActivityDurationTrack(flag);
}
void UmengameManager::SetCrashReportEnabled(bool enabled) {
  if (ios()) instance()->setCrashReportEnabled(enabled);
}
void UmengameManager::SetAppVersion(const rt::Value& version) {
  std::string v = text(version);
  if (ios()) instance()->setAppVersion(v);
}
void UmengameManager::CheckUpdate(const rt::Value& title, const rt::Value& okBtnLabel,
                                  const rt::Value& cancelButtonLabel) {
  std::string t = text(title), ok = text(okBtnLabel), cancel = text(cancelButtonLabel);
  if (ios()) instance()->checkUpdate(t, ok, cancel);
}
// The source is passed on unchecked as a plain number: UmengamePaySource::ALIPAY, for example,
// reaches the extension as 2.
void UmengameManager::pay(double cash, int source, double coin) {
  if (both()) instance()->pay(cash, source, coin);
}
void UmengameManager::payForItem(double cash, int source, const rt::Value& item, int amount, double price) {
  std::string i = text(item);
  if (both()) instance()->payForItem(cash, source, i, amount, price);
}
void UmengameManager::useItem(const rt::Value& item, int amount, double price) {
  std::string i = text(item);
  if (both()) instance()->useItem(i, amount, price);
}
void UmengameManager::buy(const rt::Value& item, int amount, double price) {
  std::string i = text(item);
  if (both()) instance()->buy(i, amount, price);
}
// Nothing is remembered about a started level, so matching a start with its finish or failure,
// under the same level text, is left to the caller.
void UmengameManager::startLevel(const rt::Value& level) {
  std::string l = text(level);
  if (both()) instance()->startLevel(l);
}
void UmengameManager::finishLevel(const rt::Value& level) {
  std::string l = text(level);
  if (both()) instance()->finishLevel(l);
}
void UmengameManager::failLevel(const rt::Value& level) {
  std::string l = text(level);
  if (both()) instance()->failLevel(l);
}
void UmengameManager::setUserLevel(const rt::Value& level) {
  std::string l = text(level);
  if (both()) instance()->setUserLevel(l);
}
// The platform is whatever text the caller gives; it is not filled in from deviceType().
void UmengameManager::setUserId(const rt::Value& userId, int sex, int age, const rt::Value& platform) {
  std::string u = text(userId), p = text(platform);
  if (both()) instance()->setUserId(u, sex, age, p);
}
// The source numbers here have their own table: 1 is PLAYER in UmengameBonusSource but APPSTORE in
// UmengamePaySource. Both are plain ints, so the compiler will not notice a mix-up.
void UmengameManager::bonus(double coin, int source) {
  if (both()) instance()->bonus(coin, source);
}
void UmengameManager::bonusWithItem(const rt::Value& item, int amount, double price, int source) {
  std::string i = text(item);
  if (both()) instance()->bonusWithItem(i, amount, price, source);
}
void UmengameManager::Event(const rt::Value& eventId) {
  std::string e = text(eventId);
  if (both()) instance()->event(e);
}
void UmengameManager::EventWithLabel(const rt::Value& eventId, const rt::Value& label) {
  std::string e = text(eventId), l = text(label);
  if (both()) instance()->eventWithLabel(e, l);
}
void UmengameManager::EventWithAttributes(const rt::Value& eventId, const rt::Value& attr) {
  std::string e = text(eventId);
  rt::Value a = attributes(attr);
  if (both()) instance()->eventWithAttributes(e, a);
}
void UmengameManager::EventWithAccumulation(const rt::Value& eventId, int acc) {
  std::string e = text(eventId);
  if (both()) instance()->eventWithAccumulation(e, acc);
}
void UmengameManager::EventWithLabelAndAccumulation(const rt::Value& eventId, const rt::Value& label,
                                                    int acc) {
  std::string e = text(eventId), l = text(label);
  if (both()) instance()->eventWithLabelAndAccumulation(e, l, acc);
}
// Begin and end are forwarded independently, with no list of open events here; a begin without an
// end, or the reverse, goes through unnoticed.
void UmengameManager::BeginEvent(const rt::Value& eventId) {
  std::string e = text(eventId);
  if (both()) instance()->beginEvent(e);
}
void UmengameManager::EndEvent(const rt::Value& eventId) {
  std::string e = text(eventId);
  if (both()) instance()->endEvent(e);
}
void UmengameManager::BeginEventWithPrimaryKey(const rt::Value& eventId, const rt::Value& primaryKey,
                                               const rt::Value& attr) {
  std::string e = text(eventId), k = text(primaryKey);
  rt::Value a = attributes(attr);
  if (both()) instance()->beginEventWithPrimaryKey(e, k, a);
}
void UmengameManager::EndEventWithPrimaryKey(const rt::Value& eventId, const rt::Value& primaryKey) {
  std::string e = text(eventId), k = text(primaryKey);
  if (both()) instance()->endEventWithPrimaryKey(e, k);
}
void UmengameManager::BeginEventWithLabel(const rt::Value& eventId, const rt::Value& label) {
  std::string e = text(eventId), l = text(label);
  if (both()) instance()->beginEventWithLabel(e, l);
}
void UmengameManager::EndEventWithLabel(const rt::Value& eventId, const rt::Value& label) {
  std::string e = text(eventId), l = text(label);
  if (both()) instance()->endEventWithLabel(e, l);
}
void UmengameManager::BeginLogPageView(const rt::Value& pageName) {
  std::string p = text(pageName);
  if (both()) instance()->beginLogPageView(p);
}
void UmengameManager::EndLogPageView(const rt::Value& pageName) {
  std::string p = text(pageName);
  if (both()) instance()->endLogPageView(p);
}
