// Test fixture for work that talks to the local test server: the main loop on the real clock (drive it
// with wait(done)) of a fresh runtime per test, uncaught errors collected, the server running for the
// test; every transfer still running goes with the runtime at the end.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/Error.h"
#include "rt/Http.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"
#include "support/TestServer.h"
#include "support/WaitScale.h"

// A loopback port on which nothing listens.
inline int closedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

class RealLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = std::make_unique<rt::Runtime>(std::make_shared<rt::SteadyClock>());
    rt::setUncaughtErrorHandler([this](const rt::Error& e) { uncaught.push_back(e.message()); });
    ASSERT_TRUE(server.running());
  }
  void TearDown() override { runtime.reset(); }
  // Runs the loop until done() or the bound (times the wait scale) passes; answers done().
  bool wait(const std::function<bool()>& done, double maxMs = 10000) {
    return rt::Loop::main().runUntil(done, maxMs * waitScale());
  }

  TestServer server;
  std::unique_ptr<rt::Runtime> runtime;
  std::vector<std::string> uncaught;
};
