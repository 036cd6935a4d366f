// Test fixture: the main loop on a manual clock, with uncaught errors collected instead of printed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/System.h"

class ManualLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<rt::ManualClock>();
    rt::Loop::main().reset(clock);
    rt::setUncaughtErrorHandler([this](const rt::Error& e) { uncaught.push_back(e.message()); });
  }
  void TearDown() override {
    rt::setUncaughtErrorHandler(nullptr);
    rt::Loop::main().reset(std::make_shared<rt::ManualClock>());
    rt::Settings::o().clear();
    rt::setWallClock(nullptr);
    rt::setRandomSource(nullptr);
  }
  void advance(double ms) { rt::Loop::main().advance(ms); }

  std::shared_ptr<rt::ManualClock> clock;
  std::vector<std::string> uncaught;
};
