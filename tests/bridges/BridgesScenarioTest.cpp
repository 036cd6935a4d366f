// The start-up bridges on the real loop, as the application runs them: analytics start and the first
// funnel step, the resident bridge modules, the push token, a trip to the background and back, and a
// memory warning raised by the system's signal; then what the two native stand-ins left in storage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bridges/CModuleLocalNotification.h"
#include "data/CDataEventLog.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"
#include "session/CDataDeviceInfo.h"

namespace {

class BridgesScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installGameRegistrations();
    runtime = std::make_unique<rt::Runtime>(std::make_shared<rt::SteadyClock>());
    rt::setUncaughtErrorHandler([this](const rt::Error& e) { uncaught.push_back(e.message()); });
    CToolLog::setSink([this](const std::string& line) { lines.push_back(line); });
    CToolLog::o()->loglevel(0);
    dir = std::filesystem::temp_directory_path() / ("kestrove_scenario_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    rt::Settings::o().set("storage", dir.string());
    std::ifstream in(std::string(std::getenv("KESTROVE_SOURCE_DIR")) + "/content/json/lang_cn.json");
    std::stringstream text;
    text << in.rdbuf();
    CEngine::sharedEngine();
    CEngine::assetManager()->addObject("lang_cn", rt::JSON::parse(text.str()));
    CToolLanguage::o()->init();
  }
  void TearDown() override {
    runtime.reset();
    CToolLog::setSink(nullptr);
    std::filesystem::remove_all(dir);
  }
  bool wait(const std::function<bool()>& done) { return rt::Loop::main().runUntil(done, 10000); }
  rt::Value notices() {
    std::ifstream in(dir / "notifications.json");
    std::stringstream text;
    text << in.rdbuf();
    rt::Value doc;
    return rt::JSON::tryParse(text.str(), doc) ? doc : rt::Value();
  }
  static void bus(const char* type) { CEventBus::sharedBus()->dispatchEventWith(type, false); }

  std::unique_ptr<rt::Runtime> runtime;
  std::filesystem::path dir;
  std::vector<std::string> uncaught, lines;
};

TEST_F(BridgesScenarioTest, TheBridgesRunAsTheStartUpRunsThem) {
  // The application's construction: analytics, then the first funnel step.
  CEngine::enterDataModule("CDataEventLog");
  UmengameManager::InitializeUmengame(rt::Settings::o().get("analytics.appKey", "0123456789abcdef01234567"),
                                      ReportPolicy::SEND_ON_EXIT, CApplicationConfig::CHANID());
  UmengameManager::SetAppVersion(CUpdateManager::getApplicationVersionNumber());
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_OPEN");
  // The engine's start: the resident bridges; then the not-logged-in state's listeners.
  CEngine::enterModule("CModuleUmengPay");
  CEngine::enterDataModule("CDataDeviceInfo");
  for (const char* name : {"CModuleLocalNotification", "CModulePushNotification", "CModuleMemWarn"})
    CEngine::enterModule(name);
  auto local = std::dynamic_pointer_cast<CModuleLocalNotification>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleLocalNotification"));
  local->addEventListener();
  auto device = std::dynamic_pointer_cast<CDataDeviceInfo>(
      CEngine::sharedEngine()->dataManager()->getDataModule("CDataDeviceInfo"));
  ASSERT_TRUE(wait([&] { return !device->deviceToken().isNull(); }));
  EXPECT_EQ(device->deviceToken().toString().size(), 64u);

  // To the background: the reminders, the teasers (no energy module yet, so no energy notice).
  bus("KDeactivate");
  UmengameManager::OnPauseUmeng();
  ASSERT_TRUE(wait([&] { return notices()["notices"].size() > 0; }));
  size_t scheduled = notices()["notices"].size();
  EXPECT_GE(scheduled, 28u + 4u);
  EXPECT_LE(scheduled, 30u + 4u);

  // The system warns of low memory.
  int warnings = 0;
  gpu::EventListener onWarning([&warnings](gpu::Event&) { ++warnings; });
  CEventBus::sharedBus()->addEventListener("KEvent_MEM_WARN", onWarning);
  std::raise(SIGUSR1);
  ASSERT_TRUE(wait([&] { return warnings == 1; }));

  // Back to the foreground: every reminder goes, the icon number is cleared.
  CModuleLocalNotification::SWITCH_ACITIVITY = false;
  UmengameManager::OnResumeUmeng();
  bus("KActivate");
  ASSERT_TRUE(wait([&] { return notices()["notices"].size() == 0; }));
  EXPECT_EQ(notices()["badge"].toInt(), 0);
  CEventBus::sharedBus()->removeEventListener("KEvent_MEM_WARN", onWarning);

  std::ifstream in(dir / "analytics.jsonl");
  std::vector<std::string> functions;
  for (std::string line; std::getline(in, line);) {
    rt::Value v = rt::JSON::parse(line);
    functions.push_back(v["function"].toString() + " " + rt::JSON::stringify(v["arguments"]));
  }
  EXPECT_EQ(functions,
            (std::vector<std::string>{R"(initUmengame ["0123456789abcdef01234567",7,"App Store"])",
                                      R"(setAppVersion ["1.0.0"])", R"(event ["EVENT_BEGIN_OPEN"])"}));
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
