// The connection's back-off and its stayed-up mark at a clock rate of 4, end to end against the local
// test server: both keep to the wall clock (as the connection's own time-outs do), so a loop that runs
// four times faster waits four times as much of its own time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ConnectServerFixture.h"
#include "common/MessageBox.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "session/CModuleConnectServer.h"
#include "support/ServerEndToEnd.h"
#include "support/TestServer.h"

namespace {

// Runs I/O for a short real while without moving the clock: a request made by now reaches the server.
void runIoAWhile() {
  for (int i = 0; i < 100; ++i) {
    rt::Loop::main().pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class ConnectServerClockRateTest : public ConnectServerFixture {
 protected:
  void SetUp() override {
    ConnectServerFixture::SetUp();
    if (HasFatalFailure()) return;
    rt::Loop::main().setClockRate(4);
    busListener = gpu::EventListener([this](gpu::Event&) { ++connected; });
    CEventBus::sharedBus()->addEventListener(CEventConsts::KConnectedToServer, busListener);
  }
  size_t gates() { return server.received("/gate/queryEntry").size(); }
  gpu::EventListener busListener;
  int connected = 0;
};

TEST_F(ConnectServerClockRateTest, TheStayedUpMarkAndTheBackOffKeepToTheWallClock) {
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return state() == "CStateInitRole" && connected == 1; }));
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 1; }));
  // The next session closes right after answering the device record: the first drop reconnects at
  // once, the second shows the box, whose button waits a second of the wall clock.
  server.session("script", rt::JSON::parse(R"({"route": "main.deviceHandler.updateDeviceInfo", "reply": {},
                                              "thenClose": true, "times": 1})"));
  server.session("close");
  ASSERT_TRUE(until([&] { return module().connectErrorDialog() != nullptr; }));
  const size_t before = gates();
  module().connectErrorDialog()->close();
  advance(4 * 1000 - 200);
  runIoAWhile();
  EXPECT_EQ(gates(), before) << "a second of the loop's clock is a quarter of the wall clock's";
  ASSERT_TRUE(until([&] { return gates() == before + 1; }));
  // The third session stays: it counts as up after 30 s of the wall clock, 120 s of the loop's.
  ASSERT_TRUE(until([&] { return requests("main.deviceHandler.updateDeviceInfo").size() == 3; }));
  EXPECT_NE(module().disconnectCount(), 0u);
  advance(4 * 30000 - 2000);
  EXPECT_NE(module().disconnectCount(), 0u) << "30 s of the loop's clock are not yet 30 s of the wall clock";
  advance(4000);
  EXPECT_EQ(module().disconnectCount(), 0u);
}

}  // namespace
