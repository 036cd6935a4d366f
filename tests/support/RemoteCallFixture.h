// Test fixture for code that talks through the request channel: the manual loop, the log captured, a
// fresh scripted session client installed, a fresh channel over it, and the bus's connection events
// recorded in `log` as "bus:<name>". All of it goes with the test's runtime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "rt/Json.h"
#include "support/FakeSessionClient.h"
#include "support/LogCapture.h"

class RemoteCallTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    session = FakeSessionClient::installNew();
    for (const char* name : busEvents) {
      busListeners.emplace_back([this, name](gpu::Event&) { log.push_back(std::string("bus:") + name); });
      CEventBus::sharedBus()->addEventListener(name, busListeners.back());
    }
  }

  CRemoteCall& channel() { return *CRemoteCall::o(); }
  // Connects the channel: init, then the handshake.
  void connect() {
    channel().init("127.0.0.1", 3010);
    session->handshake();
    log.clear();
  }
  // An action that records its answers in `log` as "<tag>:<json>".
  CRemoteCall::Action record(const std::string& tag) {
    return CRemoteCall::Action(
        [this, tag](const rt::Value& reply) { log.push_back(tag + ":" + rt::JSON::stringify(reply)); });
  }

  static constexpr const char* busEvents[] = {"connected", "closed", "kicked", "connect_error"};
  std::shared_ptr<FakeSessionClient> session;
  std::vector<gpu::EventListener> busListeners;
  std::vector<std::string> log;
};
