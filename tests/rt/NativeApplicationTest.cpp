/*
 * Checks the application object through its listeners, its exit code and its idle mode. The object
 * is fetched anew through nativeApplication in each test and belongs to the current runtime, so
 * replacing the runtime also drops what was set on it.
 */
#include "rt/NativeApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ManualLoop.h"

namespace {

using NativeApplicationTest = ManualLoopTest;

TEST_F(NativeApplicationTest, FocusAndKeysReachTheListeners) {
  auto& app = rt::NativeApplication::nativeApplication();
  std::vector<std::string> seen;
  app.addEventListener(rt::Event::DEACTIVATE, [&](rt::Event& e) { seen.push_back(e.type()); });
  app.addEventListener(rt::Event::ACTIVATE, [&](rt::Event& e) { seen.push_back(e.type()); });
  app.addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](rt::Event& e) {
    auto& k = static_cast<rt::KeyboardEvent&>(e);
    seen.push_back("key " + std::to_string(k.keyCode));
    // Preventing the default is what makes keyDown return false for this key, while key 65 returns
    // true.
    if (k.keyCode == rt::Keyboard::BACK) e.preventDefault();
  });
  app.deactivate();
  EXPECT_FALSE(app.active());
  app.activate();
  EXPECT_TRUE(app.keyDown(65));
  EXPECT_FALSE(app.keyDown(rt::Keyboard::BACK));
  EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate", "key 65", "key 16777238"}));
}

TEST_F(NativeApplicationTest, ExitIsARequestAndTheFirstCodeHolds) {
  auto& app = rt::NativeApplication::nativeApplication();
  // No code is set at first, which differs from a code of 0: after exit(0) the later 3 is ignored.
  EXPECT_FALSE(app.exitCode());
  app.exit(0);
  app.exit(3);
  EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(NativeApplicationTest, IdleModeKnowsKeepAwakeAndNormalOnly) {
  auto& app = rt::NativeApplication::nativeApplication();
  EXPECT_TRUE(app.setProperty("systemIdleMode", rt::Value(rt::SystemIdleMode::KEEP_AWAKE)));
  EXPECT_EQ(app.systemIdleMode(), "keepAwake");
  // An unknown mode falls back to normal; it does not leave the earlier keepAwake in place.
  app.setSystemIdleMode("sleepy");
  EXPECT_EQ(app.systemIdleMode(), "normal");
}

TEST_F(NativeApplicationTest, EachRuntimeHasItsOwn) {
  rt::NativeApplication::nativeApplication().exit(1);
  // The old runtime goes before the new one is made, so the two never exist together.
  runtime.reset();
  runtime = std::make_unique<rt::Runtime>(clock);
  EXPECT_FALSE(rt::NativeApplication::nativeApplication().exitCode());
}

}  // namespace
