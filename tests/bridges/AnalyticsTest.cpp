/*
 * Checks which records the client's analytics calls leave behind. The tests make calls through
 * UmengameManager or CEventLogManager, or push a umengMessage to the session, and compare the
 * lines analytics() returns, each a method name followed by its arguments as JSON. Records add up
 * in analytics.jsonl, so tests that loop over cases delete that file before each one. Funnel steps
 * also need CDataEventLog entered, and purchase pushes need a connection and CModuleUmengPay
 * entered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CDataEventLog.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "support/BridgesFixture.h"

namespace {

using Strings = std::vector<std::string>;

class AnalyticsTest : public BridgesTest {};

TEST_F(AnalyticsTest, EachPlatformLetsThroughOnlyItsCalls) {
  struct Case {
    const char* platform;
    // The expected lines in call order; an empty list marks a platform on which no call is
    // recorded.
    Strings recorded;
  } cases[] = {
      {"iOS",
       {R"(initUmengame ["0123456789abcdef01234567",7,"App Store"])", R"(setAppVersion ["1.2.3"])",
        R"(event [""])", R"(eventWithAttributes ["EVENT_X",{"a":"1","b":"x"}])",
        R"(eventWithAttributes ["EVENT_Y",{}])", R"(use ["potion",2,1.5])",
        R"(checkUpdate ["title","ok","cancel"])"}},
      {"Android",
       {R"(initUmengame ["",0,""])", R"(onPause [])", R"(event [""])",
        R"(eventWithAttributes ["EVENT_X",{"a":"1","b":"x"}])", R"(eventWithAttributes ["EVENT_Y",{}])",
        R"(use ["potion",2,1.5])"}},
      {"Windows", {}},
      {"Others", {}},
  };
  for (const auto& c : cases) {
    // An extension context, once made, is kept, so without a restart the one from the Android case
    // would still be there when the Windows case expects none.
    restart();
    std::filesystem::remove(dir / "analytics.jsonl");
    rt::Settings::o().set("platform", c.platform);
    // iOS records these three arguments, with the policy as 7; Android records the same call as
    // "", 0 and "".
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
    UmengameManager::SetAppVersion("1.2.3");
    UmengameManager::OnPauseUmeng();
    // A null name is recorded as an empty string, and null attributes further down as {}.
    // Attribute values become text: the number 1 is recorded as "1".
    UmengameManager::Event(nullptr);
    UmengameManager::EventWithAttributes("EVENT_X", rt::Value::object({{"a", 1}, {"b", "x"}}));
    UmengameManager::EventWithAttributes("EVENT_Y", nullptr);
    UmengameManager::useItem("potion", 2, 1.5);
    UmengameManager::CheckUpdate("title", "ok", "cancel");
    EXPECT_EQ(analytics(), c.recorded) << c.platform;
    bool served = !c.recorded.empty();
    EXPECT_EQ(Umengame::extContext() != nullptr, served) << c.platform;
  }
}

TEST_F(AnalyticsTest, AttributesFlattenInEnumerationOrder) {
  // The keys are deliberately out of alphabetical order, so a sorted result would fail. Keys and
  // values alternate in one list, and 1 and true keep their types.
  rt::Value attr = rt::Value::object({{"z", 1}, {"a", "x"}, {"m", true}});
  EXPECT_EQ(rt::JSON::stringify(Umengame::flatten(attr)), R"(["z",1,"a","x","m",true])");
  EXPECT_EQ(rt::JSON::stringify(Umengame::flatten(rt::Value::object())), "[]");
}

TEST_F(AnalyticsTest, ASecondUmengameKeepsTheFirstContext) {
  Umengame first;
  // The context is shared by the class, so constructing second must leave the one already there in
  // place.
  auto context = Umengame::extContext();
  Umengame second;
  EXPECT_EQ(Umengame::extContext(), context);
}

TEST_F(AnalyticsTest, AFunnelStepIsSentOncePerInstallationAcrossRestarts) {
  CEngine::enterDataModule("CDataEventLog");
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_REG", rt::Value::object({{"type", "qq"}}));
  // A step is known by its name alone: the second call is dropped although its type differs, and
  // "qq" stays the recorded value.
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_REG", rt::Value::object({{"type", "weibo"}}));
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_OPEN");
  // Only what was stored survives this, so the module is entered again to bring the marks back.
  // EVENT_BEGIN_OPEN is then still dropped, while EVENT_BEGIN_MENU, not sent before, goes out.
  restart();
  CEngine::enterDataModule("CDataEventLog");
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_OPEN");
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_MENU");
  EXPECT_EQ(analytics(), (Strings{R"(eventWithAttributes ["EVENT_BEGIN_REG",{"type":"qq"}])",
                                  R"(event ["EVENT_BEGIN_OPEN"])", R"(event ["EVENT_BEGIN_MENU"])"}));
}

TEST_F(AnalyticsTest, MarkingAFunnelStepAnnouncesTheRecord) {
  CEngine::enterDataModule("CDataEventLog");
  std::vector<std::string> seen;
  gpu::EventListener onLog([&seen](gpu::Event& e) { seen.push_back(rt::JSON::stringify(e.data())); });
  CEventBus::sharedBus()->addEventListener("KDataEventLog", onLog);
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_LOAD_START");
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_LOAD_START");
  EXPECT_EQ(seen, (std::vector<std::string>{R"({"EVENT_BEGIN_LOAD_START":true})"}));
  // The bus is shared and the listener refers to the local seen, so it must be removed before the
  // test ends.
  CEventBus::sharedBus()->removeEventListener("KDataEventLog", onLog);
}

TEST_F(AnalyticsTest, WithoutTheEventLogNothingIsSent) {
  // CDataEventLog is not entered here, so the step cannot be marked as sent; it is logged and not
  // sent.
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_OPEN");
  EXPECT_TRUE(analytics().empty());
  EXPECT_TRUE(logged("CEventLogManager.addOnceUmengEvent: no \"CDataEventLog\" record for EVENT_BEGIN_OPEN"));
}

TEST_F(AnalyticsTest, ThePurchasePushBecomesOneRecord) {
  struct Case {
    // A source other than 0 is recorded as it is, so 5 wins over the channel. When it is missing
    // or 0 the channel decides: "App Store" gives 1, "alipay" 2 and "tongbutui" 100. For a bonus
    // the reason is turned into a number, 3 for "quest" and 2 for "admin". A buy without an amount
    // counts as 1.
    rt::Value body;
    // Empty for a key without a matching record, such as "refund", and for a null body, which must
    // be ignored without failing.
    Strings recorded;
  } cases[] = {
      {rt::Value::object({{"key", "pay"}, {"channel", "alipay"}, {"rmb", 6}, {"diamond", 60}}),
       {R"(pay [6,2,60])"}},
      {rt::Value::object(
           {{"key", "pay"}, {"source", 5}, {"channel", "App Store"}, {"rmb", 6}, {"diamond", 60}}),
       {R"(pay [6,5,60])"}},
      {rt::Value::object(
           {{"key", "pay"}, {"source", 0}, {"channel", "App Store"}, {"rmb", 1}, {"diamond", 10}}),
       {R"(pay [1,1,10])"}},
      {rt::Value::object({{"key", "pay"}, {"channel", "tongbutui"}, {"rmb", 6}, {"diamond", 60}}),
       {R"(pay [6,100,60])"}},
      {rt::Value::object({{"key", "payForItem"},
                          {"channel", "alipay"},
                          {"rmb", 30},
                          {"itemname", "vip"},
                          {"amount", 1},
                          {"price", 30}}),
       {R"(payForItem [30,2,"vip",1,30])"}},
      {rt::Value::object({{"key", "bonus"}, {"reason", "quest"}, {"diamond", 5}}), {R"(bonus [5,3])"}},
      {rt::Value::object({{"key", "bonus"}, {"reason", "admin"}, {"diamond", 5}}), {R"(bonus [5,2])"}},
      {rt::Value::object({{"key", "buy"}, {"reason", "energy"}, {"diamond", 20}}),
       {R"(buy ["energy",1,20])"}},
      {rt::Value::object({{"key", "refund"}, {"rmb", 6}}), {}},
      {nullptr, {}},
  };
  connect();
  CEngine::enterModule("CModuleUmengPay");
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "analytics.jsonl");
    session->push("umengMessage", c.body);
    EXPECT_EQ(analytics(), c.recorded) << rt::JSON::stringify(c.body);
  }
  CEngine::exitModule("CModuleUmengPay");
  std::filesystem::remove(dir / "analytics.jsonl");
  // This body gave a pay line while the module was entered; none now shows that leaving the module
  // ends its listening.
  session->push("umengMessage", cases[0].body);
  EXPECT_TRUE(analytics().empty());
}

}  // namespace
