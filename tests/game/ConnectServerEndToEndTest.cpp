// End to end against the local test server: the gate over HTTP, the connector over the session protocol,
// the connector entry, the device record, drops, kicks and refusals, with the boxes drawn headless from
// the packed bundle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConnectServerFixture.h"
#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "common/MessageBox.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "session/CDataAuth.h"
#include "session/CDataDeviceInfo.h"
#include "session/CModuleConnectServer.h"
#include "session/SessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LogCapture.h"
#include "support/ServerEndToEnd.h"
#include "support/TestServer.h"
#include "ui/VFlashRootNode.h"

namespace {

class ConnectServerTest : public ConnectServerFixture {
 protected:
  void SetUp() override {
    ConnectServerFixture::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {CEventConsts::KReconnectedToServer, CEventConsts::KConnectedToServer}) {
      busListeners.emplace_back([this, name](gpu::Event&) { events.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, busListeners.back());
    }
  }
  std::string boxText() {
    auto box = module().connectErrorDialog();
    if (!box) return "";
    return std::static_pointer_cast<fl::TextField>(box->content()->getChildByName("msg"))->text();
  }
  void login() {
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return state() == "CStateInitRole"; }));
    ASSERT_TRUE(until([&] { return !events.empty(); }));
  }

  // The first entry is scripted to go unanswered (the channel answers it after wait ms); the second is
  // made by itself and succeeds, without any box.
  void entryLeftUnanswered(const char* script, double wait) {
    server.session("script", rt::JSON::parse(script));
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return requests("connector.entryHandler.enter").size() == 1; }));
    advance(wait);
    ASSERT_TRUE(until([&] { return state() == "CStateInitRole"; }));
    settle();
    EXPECT_EQ(module().connectErrorDialog(), nullptr);
    EXPECT_EQ(requests("connector.entryHandler.enter").size(), 2u);
    EXPECT_EQ(events, std::vector<std::string>{"KConnectedToServer"});
  }

  std::vector<gpu::EventListener> busListeners;
  std::vector<std::string> events;
};

TEST_F(ConnectServerTest, GateThenSessionThenEntryAndTheDeviceRecordReachesTheServer) {
  login();
  EXPECT_EQ(events, std::vector<std::string>{"KConnectedToServer"});
  EXPECT_FALSE(module().isEnter());
  EXPECT_EQ(AuthManager::getUid(), "1001");
  rt::Value gate = server.received("/gate/queryEntry");
  ASSERT_EQ(gate.size(), 1u);
  EXPECT_EQ(gate[0]["form"]["uid"].asString(), "1001");
  auto entries = requests("connector.entryHandler.enter");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(entries[0]), R"({"token":"tok-1001","version":"1.0.0","channel":"App Store"})");
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 1; }));
  rt::Value device = requests("main.deviceHandler.updateDeviceInfo")[0];
  EXPECT_EQ(device["platform"].asString(), "Android");
  EXPECT_TRUE(device["uuid"].isNull());
  EXPECT_TRUE(device["ifa"].isNull());  // not iOS
  EXPECT_TRUE(device["deviceToken"].isNull());
  EXPECT_EQ(device["channel"].asString(), "App Store");
  for (const auto& line : lines) EXPECT_EQ(line.find("tok-1001"), std::string::npos) << line;
}

TEST_F(ConnectServerTest, ADropReconnectsByItselfAndTheRecordIsSentAgain) {
  login();
  // The first record must have reached the server before the drop, or the drop may take it with it.
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 1; }));
  events.clear();
  server.session("close");
  ASSERT_TRUE(until([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"KReconnectedToServer", "KConnectedToServer"}));
  EXPECT_EQ(state(), "CStateInitRole");
  EXPECT_EQ(module().connectErrorDialog(), nullptr);
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 2; }));
  // The count starts again once the new session has stayed open for 30 s, not at its first answer.
  EXPECT_EQ(module().disconnectCount(), 1u);
  advance(29000);
  EXPECT_EQ(module().disconnectCount(), 1u);
  advance(1500);
  EXPECT_EQ(module().disconnectCount(), 0u);
  EXPECT_TRUE(logged("CModuleConnectServer: the session closed; connecting again by itself"));
}

TEST_F(ConnectServerTest, AConnectorThatClosesEverySessionAfterTheEntryGetsTwoEntriesThenTheBox) {
  server.session("script", rt::JSON::parse(
                               R"({"route": "connector.entryHandler.enter", "reply": {"uid": 1001}, "thenClose": true})"));
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; }));
  settle();
  EXPECT_EQ(requests("connector.entryHandler.enter").size(), 2u);
  EXPECT_EQ(server.received("/gate/queryEntry").size(), 2u);
  EXPECT_EQ(boxText(), CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL_RECONNECT"));
  EXPECT_EQ(events, (std::vector<std::string>{"KConnectedToServer", "KReconnectedToServer", "KConnectedToServer"}));
}

// A hostile connector: every session answers the entry and the request after it, then closes. The
// answered request does not make the session count as up: two entries, then the box, and no more.
TEST_F(ConnectServerTest, AConnectorThatClosesEachSessionAfterAnsweringARequestGetsTwoEntriesThenTheBox) {
  server.session("script", rt::JSON::parse(
                               R"({"route": "main.deviceHandler.updateDeviceInfo", "reply": {}, "thenClose": true})"));
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; }));
  advance(60000);
  settle();
  EXPECT_EQ(requests("connector.entryHandler.enter").size(), 2u);
  EXPECT_EQ(requests("main.deviceHandler.updateDeviceInfo").size(), 2u);
  EXPECT_EQ(server.received("/gate/queryEntry").size(), 2u);
  EXPECT_EQ(boxText(), CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL_RECONNECT"));
}

// Runs I/O for a short real while without moving the clock: a request made by now reaches the server.
void flushIo() {
  for (int i = 0; i < 100; ++i) {
    rt::Loop::main().pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// While no session has stayed up, the automatic reconnection goes at once and each one from the box's
// button waits 1, 2, 4 ... s; a session that stayed open 30 s starts the count again.
TEST_F(ConnectServerTest, ReconnectionsBackOffUntilASessionStaysUp) {
  login();
  // The first record must have reached the server before the script and the drop: a record still on its
  // way would be taken by the drop (four records in all) or be answered by the script (three sessions
  // closed of the four that should be).
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 1; }));
  // The next three sessions close right after answering the device record.
  server.session("script", rt::JSON::parse(R"({"route": "main.deviceHandler.updateDeviceInfo", "reply": {},
                                              "thenClose": true, "times": 3})"));
  auto gates = [&] { return server.received("/gate/queryEntry").size(); };
  ASSERT_EQ(gates(), 1u);
  server.session("close");
  ASSERT_TRUE(until([&] { return module().disconnectCount() == 1; }));
  struct Wait {
    double ms;
    bool fromBox;
  } waits[] = {{0, false}, {1000, true}, {2000, true}, {4000, true}};
  size_t expected = 1;
  for (const Wait& w : waits) {
    if (w.fromBox) {
      ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; })) << w.ms;
      module().connectErrorDialog()->close();
    }
    if (w.ms > 0) {
      advance(w.ms - 100);
      flushIo();
      EXPECT_EQ(gates(), expected) << "no attempt before " << w.ms << " ms";
    }
    ++expected;
    ASSERT_TRUE(until([&] { return gates() == expected; })) << w.ms;
  }
  // The fifth session stays: after 30 s it is up; the next drop reconnects at once and the box after a
  // second drop waits 1 s again.
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 5; }));
  EXPECT_EQ(module().connectErrorDialog(), nullptr);
  advance(30500);
  EXPECT_EQ(module().disconnectCount(), 0u);
  server.session("script", rt::JSON::parse(R"({"route": "main.deviceHandler.updateDeviceInfo", "reply": {},
                                              "thenClose": true, "times": 1})"));
  server.session("close");
  ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; }));
  EXPECT_EQ(gates(), expected + 1);
  module().connectErrorDialog()->close();
  advance(900);
  flushIo();
  EXPECT_EQ(gates(), expected + 1);
  ASSERT_TRUE(until([&] { return gates() == expected + 2; }));
}

TEST(ConnectServerBackOff, TheFirstAtOnceThenDoublingFromOneSecondUpToThirty) {
  struct Case {
    unsigned attempt;
    double ms;
  } cases[] = {{1, 0}, {2, 1000}, {3, 2000}, {4, 4000}, {5, 8000}, {6, 16000}, {7, 30000}, {8, 30000}, {1000, 30000}};
  for (const Case& c : cases) EXPECT_EQ(CModuleConnectServer::reconnectDelayMs(c.attempt), c.ms) << c.attempt;
}

TEST_F(ConnectServerTest, AnEntryCutOffByADropIsAConnectionFailureNotARefusal) {
  entryLeftUnanswered(R"({"route": "connector.entryHandler.enter", "close": true, "times": 1})", 0);
}

TEST_F(ConnectServerTest, AnEntryThatTimesOutIsAConnectionFailureNotARefusal) {
  entryLeftUnanswered(R"({"route": "connector.entryHandler.enter", "noReply": true, "times": 1})", 15000);
}

TEST_F(ConnectServerTest, TwoGateFailuresAtTheFirstLoginShowTheConnectBoxWhoseButtonOnlyClosesIt) {
  server.script(rt::Value::object({{"path", "/gate/queryEntry"}, {"drop", true}}));
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; }));
  size_t gates = server.received("/gate/queryEntry").size();
  EXPECT_GE(gates, 2u);
  EXPECT_EQ(module().disconnectCount(), 2u);
  EXPECT_EQ(boxText(), CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL"));
  module().connectErrorDialog()->close();
  EXPECT_EQ(module().connectErrorDialog(), nullptr);
  settle();  // nothing more happens
  EXPECT_EQ(server.received("/gate/queryEntry").size(), gates);
  EXPECT_EQ(state(), "CStateNotLogin");
}

TEST_F(ConnectServerTest, RefusalsShowTheServersMessageOrTheInvalidLoginText) {
  struct Case {
    const char* token;
    rt::Value entryReply;  // scripted, or undefined for the built-in route
    const char* text;      // "" for LOGIN_INVALIDATE
  } cases[] = {
      {"bad-token", rt::Value(), "invalid token"},
      {"tok-1001", rt::Value::object({{"errcode", 0}}), ""},  // errcode 0 is a refusal too
  };
  for (const auto& c : cases) {
    AuthManager::setUidAndToken("1001", c.token);
    if (!c.entryReply.isUndefined())
      server.session("script", rt::Value::object({{"route", "connector.entryHandler.enter"},
                                                  {"reply", c.entryReply},
                                                  {"times", 1}}));
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; })) << c.token;
    std::string expected = *c.text ? c.text : CToolLanguage::o()->getLanguageString("LOGIN_INVALIDATE");
    EXPECT_EQ(boxText(), expected);
    EXPECT_EQ(state(), "CStateNotLogin");
    module().connectErrorDialog()->close();
  }
  EXPECT_TRUE(events.empty());
  for (const auto& line : lines) EXPECT_EQ(line.find("bad-token"), std::string::npos) << line;
}

TEST_F(ConnectServerTest, AKickShowsTheBoxAndComingBackToTheForegroundDoesNotReconnect) {
  login();
  events.clear();
  server.session("kick");
  ASSERT_TRUE(until([&] { return module().kicked() && module().connectErrorDialog() != nullptr; }));
  EXPECT_EQ(boxText(), CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL_RECONNECT"));
  size_t gates = server.received("/gate/queryEntry").size();
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KActivate);
  settle();
  EXPECT_EQ(server.received("/gate/queryEntry").size(), gates);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(module().connectErrorDialog(), nullptr);
}

TEST_F(ConnectServerTest, WithoutAnyServerRowTheAttemptFailsAndSaysSo) {
  CEngine::assetManager()->addObject("servers", rt::Value::array());
  CEngine::enterModule("CModuleConnectServer");
  EXPECT_NE(module().connectErrorDialog(), nullptr);
  EXPECT_EQ(module().disconnectCount(), 2u);
  EXPECT_TRUE(logged("CModuleConnectServer: no server record to connect to; counted as a connection failure"));
  EXPECT_TRUE(server.received("/gate/queryEntry").empty());
}

}  // namespace

namespace {

TEST_F(ConnectServerTest, AMissingTextStillShowsABoxInAGameState) {
  login();
  CEngine::assetManager()->addObject("lang_cn", rt::Value::array());
  CToolLanguage::resetInstance();
  CToolLanguage::o()->init();
  CEngine::assetManager()->addObject("servers", rt::Value::array());
  ServerManager::saveCurrentServer("");
  server.session("close");
  ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; }));
  EXPECT_EQ(boxText(), "LOGIN_CONNECT_FAIL_RECONNECT");
  EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

}  // namespace

namespace {

TEST_F(ConnectServerTest, TheDeviceReportFollowsEveryEntryAndTakesALatePushToken) {
  rt::Settings::o().set("platform", "iOS");
  CEngine::exitDataModule("CDataDeviceInfo");
  CEngine::enterDataModule("CDataDeviceInfo");
  login();
  const char* route = "main.deviceHandler.updateDeviceInfo";
  ASSERT_TRUE(until([&] { return requests(route).size() == 1; }));
  rt::Value first = requests(route)[0];
  EXPECT_EQ(first["platform"].asString(), "iOS");
  EXPECT_TRUE(first["ifa"].isString());
  EXPECT_TRUE(first["deviceToken"].isNull());  // before the push token arrived
  std::static_pointer_cast<CDataDeviceInfo>(CEngine::sharedEngine()->dataManager()->getDataModule("CDataDeviceInfo"))
      ->deviceToken("push-tok");
  server.session("close");
  ASSERT_TRUE(until([&] { return requests(route).size() == 2; }));
  EXPECT_EQ(requests(route)[1]["deviceToken"].asString(), "push-tok");
  // On the reply the stored uid becomes the analytics user id.
  ASSERT_TRUE(until([&] {
    std::ifstream in(storage / "analytics.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(R"("setUserId")") != std::string::npos && text.find(R"(["1001",0,0,""])") != std::string::npos;
  }));
}

}  // namespace
