// Test fixture for the data modules: the game registrations, a fresh storage folder per test, the log
// collected, and a restart (the store flushed, a new runtime on the same storage).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDataStore.h"
#include "rt/Json.h"
#include "rt/System.h"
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
