// Test fixture for the data modules: the game registrations, a fresh storage folder per test, the log
// collected, and a restart (the store flushed, a new runtime on the same storage).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDataStore.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "support/FakeSessionClient.h"
#include "support/LogCapture.h"

class DataTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    storage = std::filesystem::temp_directory_path() /
              ("kestrove_data_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(storage);
    configure();
  }
  void TearDown() override {
    LogCaptureTest::TearDown();
    std::filesystem::remove_all(storage);
  }
  virtual void configure() {
    rt::Settings::o().set("storage", storage.string());
    CEngine::sharedEngine();
  }
  // Ends this run (pending store writes flushed) and starts a new one on the same storage.
  void restart() {
    CToolDataStore::o()->flushData();
    runtime.reset();
    LogCaptureTest::SetUp();
    configure();
  }
  static void table(const std::string& name, const std::string& json) {
    CEngine::assetManager()->addObject(name, rt::JSON::parse(json));
  }

  std::filesystem::path storage;
};

// The data modules over a connected request channel on the scripted session client; bus events named in
// `watch` are recorded in `events` as "<name>:<json of the data>".
class DataSessionTest : public DataTest {
 protected:
  void configure() override {
    DataTest::configure();
    session = FakeSessionClient::installNew();
    CRemoteCall::_reset();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
  }
  void watch(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      listeners.emplace_back([this, name](gpu::Event& e) {
        events.push_back(std::string(name) + ":" + rt::JSON::stringify(e.data()));
      });
      CEventBus::sharedBus()->addEventListener(name, listeners.back());
    }
  }
  // The requests of a route, oldest first.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::vector<gpu::EventListener> listeners;
  std::vector<std::string> events;
};
