// Test fixture for the platform bridges: the request channel's fixture (manual loop, log captured,
// scripted session) plus a wall clock that follows the manual clock from a chosen local time (the tests
// run in the game's time zone), a seeded random source, application storage in a fresh folder, the
// game's registrations and native sides, and the sample text table.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/RemoteCallFixture.h"

class BridgesTest : public RemoteCallTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override { start(true); }
  // A new run of the game (a fresh runtime) on the same storage, after the last one flushed its store.
  void restart() {
    CToolDataStore::o()->flushData();
    RemoteCallTest::TearDown();
    start(false);
  }
  void start(bool freshStorage) {
    RemoteCallTest::SetUp();
    namespace fs = std::filesystem;
    dir = fs::temp_directory_path() / ("kestrove_bridges_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (freshStorage) fs::remove_all(dir);
    fs::create_directories(dir);
    rt::Settings::o().set("storage", dir.string());
    setLocalTime(2026, 4, 11, 11, 0, 0);  // Monday 11 May 2026, 11:00
    rt::setWallClock([this] { return base + rt::Loop::main().now(); });
    auto engine = std::make_shared<std::mt19937>(20261217u);
    rt::setRandomSource([engine] { return std::uniform_real_distribution<double>(0, 1)(*engine); });
    beforeEngine();
    CEngine::sharedEngine();
    std::ifstream in(std::string(std::getenv("KESTROVE_SOURCE_DIR")) + "/content/json/lang_cn.json");
    std::stringstream text;
    text << in.rdbuf();
    CEngine::assetManager()->addObject("lang_cn", rt::JSON::parse(text.str()));
    CToolLanguage::o()->init();
  }
  // Settings the engine's registrations read (the platform), made before the engine.
  virtual void beforeEngine() {}
  void TearDown() override {
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();
    RemoteCallTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // From now on the wall clock reads this local time (month 0..11) plus the time the loop moves on.
  void setLocalTime(int year, int month, int date, int hours, int minutes, int seconds, int ms = 0) {
    base = rt::localTimeMs(year, month, date, hours, minutes, seconds, ms) - rt::Loop::main().now();
  }
  // The analytics extension's records: "function arguments-as-JSON" per line.
  std::vector<std::string> analytics() const {
    std::vector<std::string> out;
    std::istringstream in(readStorage("analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
      rt::Value v = rt::JSON::parse(line);
      out.push_back(v["function"].toString() + " " + rt::JSON::stringify(v["arguments"]));
    }
    return out;
  }
  std::string readStorage(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Every logged line as one text, to look for what must not be in it.
  std::string allLines() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }

  std::filesystem::path dir;
  double base = 0;
};
