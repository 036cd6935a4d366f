// Test fixture: a fresh runtime per test (rt/Runtime.h) with its loop on a manual clock, uncaught errors
// collected instead of printed. TearDown drops the runtime, and with it every service and singleton the
// test reached (the stage, the frame register, the game's objects), in the runtime's teardown order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"

class ManualLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<rt::ManualClock>();
    runtime = std::make_unique<rt::Runtime>(clock);
    rt::setUncaughtErrorHandler([this](const rt::Error& e) { uncaught.push_back(e.message()); });
  }
  void TearDown() override { runtime.reset(); }
  void advance(double ms) { rt::Loop::main().advance(ms); }

  std::shared_ptr<rt::ManualClock> clock;
  std::unique_ptr<rt::Runtime> runtime;
  std::vector<std::string> uncaught;
};
