/*
 * Sends the game's statistics, such as payments, levels and events, to the native side. The
 * reporting methods hand their arguments in the same order to forward, which looks up the slot's
 * context and makes the call; attribute objects go through flatten first. Nothing is returned,
 * queued or remembered here: without a context a call is simply lost, and matching a begin with
 * its end is up to the caller.
 */
#include "extensions/Umengame.h"

#include "kernel/GameSlot.h"

namespace {
struct UmengameContext {
  std::shared_ptr<rt::ExtensionContext> context;
};
}  // namespace

// Returned by reference so that the constructor can store a new context in the slot; nothing here
// clears it again.
std::shared_ptr<rt::ExtensionContext>& Umengame::extContext() {
  return GameSlot::current()
      .single<UmengameContext>([] { return std::make_shared<UmengameContext>(); })
      .context;
}

Umengame::Umengame() {
  // If creation gives no context the slot stays empty, and the next Umengame tries again.
  if (!extContext()) extContext() = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, nullptr);
}

// The function name is plain text that has to match what the native side knows; a misspelt one
// still compiles. Whatever the call answers is dropped.
template <class... A>
void Umengame::forward(const char* function, const A&... args) {
  auto context = extContext();
  if (!context) return;
  context->call(function, args...);
}

// Lays the attributes out as one list of alternating keys and values: {a: 1, b: 2} becomes [a, 1,
// b, 2]. Keys sit at even positions and the length is twice the number of entries, so a key and
// its value must be pushed together.
rt::Value Umengame::flatten(const rt::Value& attr) {
  rt::Value list = rt::Value::array();
  for (const auto& [key, value] : attr.entries()) {
    list.push(key);
    list.push(value);
  }
  return list;
}

void Umengame::InitializeUmengame(const std::string& appkey, unsigned policy, const std::string& chnId) {
  forward("initUmengame", appkey, policy, chnId);
}
void Umengame::onResume() { forward("onResume"); }
void Umengame::onPause() { forward("onPause"); }
void Umengame::openActivityDurationTrack(bool flag) { forward("openActivityDurationTrack", flag); }
void Umengame::setCrashReportEnabled(bool enabled) { forward("setCrashReportEnabled", enabled); }
void Umengame::setAppVersion(const std::string& version) { forward("setAppVersion", version); }
// The three arguments are numbers that convert into one another, so a swapped order would compile
// without an error; the native side receives them exactly in this order.
void Umengame::pay(double cash, int source, double coin) { forward("pay", cash, source, coin); }
void Umengame::payForItem(double cash, int source, const std::string& item, int amount, double price) {
  forward("payForItem", cash, source, item, amount, price);
}
void Umengame::buy(const std::string& item, int amount, double price) { forward("buy", item, amount, price); }
void Umengame::useItem(const std::string& item, int amount, double price) {
  // The native function is called "use", unlike the method.
  forward("use", item, amount, price);
}
void Umengame::startLevel(const std::string& level) { forward("startLevel", level); }
void Umengame::finishLevel(const std::string& level) { forward("finishLevel", level); }
void Umengame::failLevel(const std::string& level) { forward("failLevel", level); }
void Umengame::setUserLevel(const std::string& level) { forward("setUserLevel", level); }
void Umengame::setUserId(const std::string& userId, int sex, int age, const std::string& platform) {
  forward("setUserId", userId, sex, age, platform);
}
void Umengame::bonus(double coin, int source) { forward("bonus", coin, source); }
// Here source comes last, while payForItem has it second.
void Umengame::bonusWithItem(const std::string& item, int amount, double price, int source) {
  forward("bonusWithItem", item, amount, price, source);
}
void Umengame::checkUpdate(const std::string& title, const std::string& okBtnLabel,
                           const std::string& cancelButtonLabel) {
  forward("checkUpdate", title, okBtnLabel, cancelButtonLabel);
}
void Umengame::event(const std::string& eventId) { forward("event", eventId); }
void Umengame::eventWithLabel(const std::string& eventId, const std::string& label) {
  forward("eventWithLabel", eventId, label);
}
void Umengame::eventWithAttributes(const std::string& eventId, const rt::Value& attr) {
  forward("eventWithAttributes", eventId, flatten(attr));
}
void Umengame::eventWithAccumulation(const std::string& eventId, int acc) {
  forward("eventWithAccumulation", eventId, acc);
}
void Umengame::eventWithLabelAndAccumulation(const std::string& eventId, const std::string& label, int acc) {
  forward("eventWithLabelAndAccumulation", eventId, label, acc);
}
void Umengame::beginEventWithPrimaryKey(const std::string& eventId, const std::string& primaryKey,
                                        const rt::Value& attr) {
  // Attributes are sent only at the beginning; endEventWithPrimaryKey passes just the eventId and
  // primaryKey.
  forward("beginEventWithPrimaryKey", eventId, primaryKey, flatten(attr));
}
void Umengame::beginEvent(const std::string& eventId) { forward("beginEvent", eventId); }
void Umengame::endEvent(const std::string& eventId) { forward("endEvent", eventId); }
void Umengame::beginEventWithLabel(const std::string& eventId, const std::string& label) {
  forward("beginEventWithLabel", eventId, label);
}
void Umengame::endEventWithLabel(const std::string& eventId, const std::string& label) {
  forward("endEventWithLabel", eventId, label);
}
void Umengame::endEventWithPrimaryKey(const std::string& eventId, const std::string& primaryKey) {
  forward("endEventWithPrimaryKey", eventId, primaryKey);
}
// The page name is not kept, so endLogPageView has to be given it again.
void Umengame::beginLogPageView(const std::string& pageName) { forward("beginLogPageView", pageName); }
void Umengame::endLogPageView(const std::string& pageName) { forward("endLogPageView", pageName); }
