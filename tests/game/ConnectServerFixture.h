// Test fixture for the connection module end to end against the local test server (scenario
// "connect"): an Android device, the engine started without the login screen, the device record's data
// module entered.
#pragma once

#include <gtest/gtest.h>

#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "session/CModuleConnectServer.h"
#include "support/ServerEndToEnd.h"

class ConnectServerFixture : public ServerEndToEndTest {
 protected:
  ConnectServerFixture() : ServerEndToEndTest("connect") {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    if (HasFatalFailure()) return;
    rt::Settings::o().set("platform", "Android");
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    CEngine::enterDataModule("CDataDeviceInfo");
  }
  CModuleConnectServer& module() {
    return static_cast<CModuleConnectServer&>(*CEngine::sharedEngine()->moduleManager()->getModule("CModuleConnectServer"));
  }
};
