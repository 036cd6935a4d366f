// Test helper: an end-to-end run against the local test server, headless, with the art from the
// packed bundle. Each test gets its own storage folder and a new session client; the engine is put on
// the stage with the Chinese language table. The manual clock moves only while until() or settle()
// waits for the real server.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "session/CDataAuth.h"
#include "session/SessionClient.h"
#include "support/ContentTables.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/TestServer.h"
#include "support/WaitScale.h"
#include "ui/VFlashRootNode.h"

class ServerEndToEndTest : public LogCaptureTest {
 protected:
  // storageName names the storage folder ("kestrove_<name>_<pid>_<test>").
  explicit ServerEndToEndTest(std::string storageName, std::vector<std::string> serverArgs = {})
      : server(std::move(serverArgs)), storageName_(std::move(storageName)) {}

  static void SetUpTestSuite() { installGameRegistrations(); }
  // The server is up, the storage folder is empty and set with the bundle; the suite's own settings
  // follow, then startEngine().
  void SetUp() override {
    LogCaptureTest::SetUp();
    ASSERT_TRUE(server.running());
    storage = std::filesystem::temp_directory_path() /
              ("kestrove_" + storageName_ + "_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(storage);
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    rt::Settings::o().set("storage", storage.string());
  }
  void TearDown() override {
    forget();
    rt::URLLoader::closeAll();
    LogCaptureTest::TearDown();
    std::filesystem::remove_all(storage);
  }
  static void forget() { forgetLoadedLibraries(); }

  // A new session client and the engine on the stage, the message box and loading art loaded when
  // asked, then the language table.
  void startEngine(bool withBoxes) {
    forget();
    session::SessionClient::installNew();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    if (withBoxes) {
      bool loaded = false;
      CClass::loadSwf({"msgbox.swf", "loading.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
      ASSERT_TRUE(until([&] { return loaded; }));
    }
    loadContentTable("lang_cn");
    CToolLanguage::o()->init();
  }
  // One default server on the test server's gate, not logged in, the login screen left (these tests
  // connect by themselves; the login screen would reuse the token), and player 1001's token.
  void startWithoutLoginScreen() {
    CEngine::assetManager()->addObject(
        "servers", rt::Value::array({rt::Value::object({{"serverid", 1},
                                                        {"isdefault", 1},
                                                        {"gatehost", "127.0.0.1"},
                                                        {"gateport", server.httpPort()}})}));
    CEngine::changeState("CStateNotLogin");
    CEngine::exitModule("CModuleLogin");
    advance(100);  // its libraries arrive and build nothing
    AuthManager::setUidAndToken("1001", "tok-1001");
  }

  // Runs I/O and moves the manual clock a millisecond a step until done(), ten seconds of the manual
  // clock, or a minute of real time, both times the wait scale (support/WaitScale.h): on a loaded
  // machine a step takes longer than its millisecond, and the manual clock must still reach the client's
  // back-off delays (a lockstep run, support/Lockstep.h, goes item by item instead).
  virtual bool until(const std::function<bool()>& done) {
    const double scale = waitScale();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(60000 * scale));
    const int limit = static_cast<int>(10000 * scale);
    for (int ms = 0; !done() && ms < limit && std::chrono::steady_clock::now() < end; ++ms) {
      rt::Loop::main().pump();
      advance(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Runs I/O for a short real while.
  virtual void settle() {
    for (int i = 0; i < 200; ++i) {
      rt::Loop::main().pump();
      advance(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The session side's requests on a route, oldest first.
  std::vector<rt::Value> requests(const std::string& route) {
    std::vector<rt::Value> out;
    rt::Value all = server.sessionReceived();
    for (const auto& p : all.items())
      if (p["route"].toString() == route) out.push_back(p["msg"]);
    return out;
  }
  static std::string state() { return CEngine::sharedEngine()->stateManager()->currentStateName(); }

  TestServer server;
  std::filesystem::path storage;

 private:
  std::string storageName_;
};
