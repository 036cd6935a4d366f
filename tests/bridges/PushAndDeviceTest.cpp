#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/CModuleGetui.h"
#include "bridges/CModulePushNotification.h"
#include "ext/GetuiExtension.h"
#include "ext/MACAddressExtension.h"
#include "ext/MemwarnExtension.h"
#include "extensions/MACAddress.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolDeviceIdentify.h"
#include "session/CDataDeviceInfo.h"
#include "support/BridgesFixture.h"

namespace {

using Strings = std::vector<std::string>;

class PushAndDeviceTest : public BridgesTest {
 protected:
  std::shared_ptr<CDataDeviceInfo> deviceInfo() {
    return std::dynamic_pointer_cast<CDataDeviceInfo>(
        CEngine::sharedEngine()->dataManager()->getDataModule("CDataDeviceInfo"));
  }
  // Gives null when the name is not registered as well as when the module is of another type.
  template <class M>
  std::shared_ptr<M> module(const std::string& name) {
    return std::dynamic_pointer_cast<M>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  size_t sentTo(const std::string& route) {
    size_t n = 0;
    // The comparison counts as 0 or 1, so the sum is the number of requests on this route.
    for (const auto& s : session->sent) n += s.route == route;
    return n;
  }
  // The listener is attached just while the callback runs. Events that wait for the loop are
  // missed unless the callback itself turns it, so callers put advance(0) inside.
  int busCount(const char* type, const std::function<void()>& during) {
    int n = 0;
    gpu::EventListener count([&n](gpu::Event&) { ++n; });
    CEventBus::sharedBus()->addEventListener(type, count);
    during();
    CEventBus::sharedBus()->removeEventListener(type, count);
    return n;
  }
};

TEST_F(PushAndDeviceTest, TheTokenReachesThePushClientOnlyAtItsNextEntry) {
  rt::Settings::o().set("push.deviceToken",
                        "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90");
  CEngine::enterDataModule("CDataDeviceInfo");
  CEngine::enterModule("CModuleGetui");
  EXPECT_TRUE(ext::getuiClientRunning());
  CEngine::enterModule("CModulePushNotification");
  EXPECT_TRUE(deviceInfo()->deviceToken().isNull());
  advance(0);
  EXPECT_EQ(deviceInfo()->deviceToken().toString(), rt::Settings::o().get("push.deviceToken"));
  // The push client is already running when the token arrives and is not told of it. It picks the
  // token up from the device record when its module is entered again, as the next steps show.
  EXPECT_EQ(ext::getuiClientToken(), "");
  CEngine::exitModule("CModuleGetui");
  EXPECT_FALSE(ext::getuiClientRunning());
  CEngine::enterModule("CModuleGetui");
  EXPECT_EQ(ext::getuiClientToken(), rt::Settings::o().get("push.deviceToken"));
}

TEST_F(PushAndDeviceTest, ASecondTokenReplacesTheFirst) {
  CEngine::enterDataModule("CDataDeviceInfo");
  for (const char* token : {"first", "second"}) {
    rt::Settings::o().set("push.deviceToken", token);
    // The module is entered again without being left, and the new token still overwrites the one
    // on record.
    CEngine::enterModule("CModulePushNotification");
    advance(0);
    EXPECT_EQ(deviceInfo()->deviceToken().toString(), token);
  }
}

TEST_F(PushAndDeviceTest, TheClientIdIsReportedOnceAndASecondStartChangesNothing) {
  connect();
  rt::Settings::o().set("push.clientId", "0123456789abcdef0123456789abcdef");
  CEngine::enterModule("CModuleGetui");
  advance(0);
  ASSERT_EQ(sentTo("main.deviceHandler.mapGetui"), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg),
            R"({"clientId":"0123456789abcdef0123456789abcdef"})");
  // Neither a second Init on a running client nor a memory warning may send the id again. After
  // leaving and entering the module the client is a new one, so it reports once more and the count
  // reaches 2.
  auto getui = module<CModuleGetui>("CModuleGetui")->getui();
  getui->Init(CModuleGetui::appId(), CModuleGetui::appKey(), CModuleGetui::appSecret(), "1.0.0");
  ext::raiseMemoryWarning();
  advance(0);
  EXPECT_EQ(sentTo("main.deviceHandler.mapGetui"), 1u);
  CEngine::exitModule("CModuleGetui");
  EXPECT_EQ(Getui::extContext(), nullptr);
  CEngine::enterModule("CModuleGetui");
  EXPECT_NE(Getui::extContext(), nullptr);
  advance(0);
  EXPECT_EQ(sentTo("main.deviceHandler.mapGetui"), 2u);
}

TEST_F(PushAndDeviceTest, OffIosAndAndroidThePushModulesDoNothing) {
  connect();
  rt::Settings::o().set("platform", "Windows");
  CEngine::enterDataModule("CDataDeviceInfo");
  CEngine::enterModule("CModuleGetui");
  CEngine::enterModule("CModulePushNotification");
  advance(0);
  EXPECT_FALSE(ext::getuiClientRunning());
  EXPECT_EQ(sentTo("main.deviceHandler.mapGetui"), 0u);
  EXPECT_TRUE(deviceInfo()->deviceToken().isNull());
  // The notifier object exists on this platform too; what is missing is the module's listener on
  // it.
  EXPECT_FALSE(module<CModulePushNotification>("CModulePushNotification")
                   ->remoteNotifier()
                   ->hasEventListener("token"));
}

TEST_F(PushAndDeviceTest, ARegistrationFailureLeavesTheModuleWithoutListeners) {
  rt::Settings::o().set("push.registrationFails", "denied");
  CEngine::enterModule("CModulePushNotification");
  auto push = module<CModulePushNotification>("CModulePushNotification");
  // Entering succeeds first, because the failure is reported on the next turn of the loop; the
  // module then leaves by itself.
  EXPECT_TRUE(push->isEnter());
  advance(0);
  EXPECT_FALSE(push->isEnter());
  for (const char* type : {"token", "notification", "status"})
    EXPECT_FALSE(push->remoteNotifier()->hasEventListener(type)) << type;
  EXPECT_TRUE(logged(
      "Received Status event for registrationFailure with code:registrationFailure and level:deniedn"));
}

TEST_F(PushAndDeviceTest, MemoryWarningsBecomeBusEventsOnIosOnly) {
  struct Case {
    const char* platform;
    int events;
  } cases[] = {{"iOS", 2}, {"Android", 0}};
  for (const auto& c : cases) {
    // A fresh engine for each row, so the module of the previous platform cannot add to the count.
    restart();
    rt::Settings::o().set("platform", c.platform);
    CEngine::enterModule("CModuleMemWarn");
    int n = busCount("KEvent_MEM_WARN", [this] {
      // Two warnings in one turn must give two bus events; they are not merged into one.
      ext::raiseMemoryWarning();
      ext::raiseMemoryWarning();
      advance(0);
    });
    EXPECT_EQ(n, c.events) << c.platform;
  }
}

TEST_F(PushAndDeviceTest, TheDeviceRecordHoldsTheIdentifiers) {
  // The ifa column says whether the record holds that identifier: the iOS 8.1 row does, while the
  // iOS 5.1 and Android rows leave it null.
  struct Case {
    const char* platform;
    const char* os;
    bool ifa;
  } cases[] = {{"iOS", "iPhone OS 8.1 iPhone7,2", true},
               {"iOS", "iPhone OS 5.1 iPhone4,1", false},
               {"Android", "Android 4.4", false}};
  for (const auto& c : cases) {
    restart();
    rt::Settings::o().set("platform", c.platform);
    rt::Settings::o().set("os", c.os);
    CEngine::enterDataModule("CDataDeviceInfo");
    auto info = deviceInfo();
    EXPECT_EQ(info->platform().toString(), c.platform);
    EXPECT_EQ(info->os().toString(), c.os);
    EXPECT_TRUE(info->uuid().isNull());
    EXPECT_EQ(info->ifa().isNull(), !c.ifa) << c.os;
    if (c.ifa) {
      std::string ifa = info->ifa().toString();
      // The identifier is kept as 32 lower-case hex digits, without the dashes of its usual
      // 36-character form.
      EXPECT_EQ(ifa.size(), 32u);
      EXPECT_EQ(ifa.find_first_not_of("0123456789abcdef"), std::string::npos) << ifa;
    }
    if (std::string(c.platform) == "iOS") {
      EXPECT_EQ(info->macAddr().toString(), MACAddress().GetMACAddress());
      EXPECT_EQ(CToolDeviceIdentify::o()->getMacAddr(), MACAddress().GetMACAddress());
    }
  }
}

TEST_F(PushAndDeviceTest, WithoutAContextTheIdentifiersAreEmpty) {
  // A factory that answers false stands for a context that cannot be created; both getters must
  // then give empty strings instead of failing.
  rt::ExtensionContext::registerExtension(
      MACAddress::EXTENSION_ID,
      [](const rt::Value&, const rt::StatusSender&, rt::NativeContext&) { return false; });
  MACAddress mac;
  EXPECT_EQ(mac.GetMACAddress(), "");
  EXPECT_EQ(mac.getIFA().toString(), "");
  // Registrations are global, so the extension's own initializer runs again to replace the failing
  // factory before later tests.
  ext::MACAddressExtInitializer();
}

TEST_F(PushAndDeviceTest, NoIdentifierIsLoggedInFull) {
  const std::string deviceId = "D3V1CE-1D-0000-1111-222233334444",
                    ifa = "AAAABBBB-CCCC-DDDD-EEEE-FFFF00001111",
                    token = "7070707070707070707070707070707070707070707070707070707070707070",
                    clientId = "c11e47c11e47c11e47c11e47c11e47c1";
  rt::Settings::o().set("deviceId", deviceId);
  rt::Settings::o().set("device.ifa", ifa);
  rt::Settings::o().set("push.deviceToken", token);
  rt::Settings::o().set("push.clientId", clientId);
  connect();
  CEngine::enterDataModule("CDataDeviceInfo");
  CEngine::enterModule("CModulePushNotification");
  advance(0);
  // Entered after the token has arrived, so the push client is started with the token and its log
  // lines are covered as well.
  CEngine::enterModule("CModuleGetui");
  advance(0);
  // Leaving comes before the log is read, so that lines written while stopping are checked too.
  CEngine::exitModule("CModuleGetui");
  std::string log = allLines();
  EXPECT_NE(log.find("7070…"), std::string::npos);  // the token was logged, shortened
  // The advertising identifier is looked for in its converted form, since that is the form the
  // record keeps.
  for (const auto& id : {deviceId, ext::ifaText(ifa), token, clientId, CModuleGetui::appSecret()})
    EXPECT_EQ(log.find(id), std::string::npos) << id;
}

}  // namespace
