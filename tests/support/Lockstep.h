// Lockstep runs against the local test server: the client on the runtime's manual clock, the server
// (started with --lockstep) on a clock the test sets, so that every push lands at a fixed client time
// and a run plays the same way each time.
//
// Before each loop item (a timer or a frame) the client's I/O is settled at the current client time t:
//   1. the server holds every package the client wrote on its connection (the session client's
//      packagesWritten() against the server's count for the client's local port);
//   2. the server's clock is set to epoch + t (its timers due by then run: scripted delays, battle log
//      steps);
//   3. the client's pollers run without moving time (pump()) until it has read every package the server
//      sent (packagesRead() against the server's count), no HTTP transfer is under way and no connection
//      attempt is pending; a connection the server closed is seen closed.
// Steps 1 to 3 repeat until nothing changes. Frames do not run the pollers while a Lockstep lives, so I/O
// happens only there. The wall clock (rt::wallTimeMs) reads epoch + t too. The server's own next timer
// counts as an item: time stops there as well.
//
//   Lockstep step(server);                    // after the test's runtime is made
//   step.advance(500);                         // 500 ms of client time, item by item
//   ASSERT_TRUE(step.until([&] { return done; }));
//
// LockstepTest is ServerEndToEndTest on a lockstep server: until() and settle() go through it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/SessionClient.h"
#include "rt/Http.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "session/SessionClient.h"
#include "support/ServerEndToEnd.h"
#include "support/TestServer.h"
#include "support/WaitScale.h"

class Lockstep {
 public:
  // Wall clock and server clock at client time 0: 2026-01-01 00:00 UTC.
  static constexpr double kEpoch = 1767225600000.0;

  explicit Lockstep(TestServer& server, double epochMs = kEpoch) : server_(server), epoch_(epochMs) {
    rt::Loop::main().setFramePolling(false);
    rt::setWallClock([epochMs] { return epochMs + rt::Loop::main().now(); });
  }
  ~Lockstep() {
    rt::Loop::main().setFramePolling(true);
    rt::setWallClock(nullptr);
  }
  Lockstep(const Lockstep&) = delete;
  Lockstep& operator=(const Lockstep&) = delete;

  // Client time in ms (the manual clock).
  double now() const { return rt::Loop::main().now(); }
  double epoch() const { return epoch_; }

  // Settles I/O at the current client time (see above). False (with a test failure) when it does not
  // settle within ten real seconds (times the wait scale).
  bool settle() {
    auto end = std::chrono::steady_clock::now() + scaledLimit(10000);
    double serverNow = epoch_ + now();
    bool clockSet = serverNow == lastClock_;
    Counts c;
    for (int spin = 0;; ++spin) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "lockstep: the I/O did not settle at client time " << now() << ": " << describe(c);
        return false;
      }
      if (spin > 0) std::this_thread::sleep_for(std::chrono::microseconds(spin < 20 ? 50 : 500));
      rt::Loop::main().pump();
      auto client = session();
      if (rt::URLLoader::activeTransfers() > 0 || (client && client->connecting())) continue;
      if (!client || !client->connected()) {
        if (!clockSet) {
          setClock(serverNow);
          clockSet = true;
          continue;  // the server's timers may have done something the client sees
        }
        return true;
      }
      int port = client->localPort();
      uint64_t written = client->packagesWritten(), read = client->packagesRead();
      if (!clockSet && port == settledPort_ && written == settledWritten_ && read == settledRead_) {
        c = setClock(serverNow, port);  // nothing new was written: the server holds it all
        clockSet = true;
      } else {
        c = counts(port);
        if (!c.found || c.received < written) continue;  // the server has not read it all yet
        if (!clockSet) {
          c = setClock(serverNow, port);
          clockSet = true;
        }
      }
      if (!c.found || read < c.sent || !c.open) continue;  // more to read, or a close not yet seen
      if (client->packagesWritten() != c.received || client->packagesRead() != c.sent) continue;
      settledPort_ = port;
      settledWritten_ = c.received;
      settledRead_ = c.sent;
      return true;
    }
  }

  // Runs ms of client time, one loop item (or server timer) at a time, settled before each.
  void advance(double ms) {
    auto& loop = rt::Loop::main();
    double target = now() + std::max(ms, 0.0);
    while (settle()) {
      double next = std::min(loop.nextDue(), serverNextDue_ - epoch_);
      if (next > target) break;
      loop.advance(std::max(0.0, next - now()));
    }
    if (now() < target) loop.advance(target - now());
    settle();
  }

  // Runs item by item until done() or maxMs of client time; answers done().
  bool until(const std::function<bool()>& done, double maxMs = 120000) {
    auto& loop = rt::Loop::main();
    double end = now() + maxMs;
    while (settle() && !done() && now() < end) {
      double next = std::min({loop.nextDue(), serverNextDue_ - epoch_, end});
      loop.advance(std::max(0.0, next - now()));
    }
    return done();
  }

 private:
  struct Counts {
    bool found = false, open = false;
    uint64_t received = 0, sent = 0;
  };

  static std::shared_ptr<session::SessionClient> session() {
    return std::dynamic_pointer_cast<session::SessionClient>(::SessionClient::getIns());
  }

  Counts pick(const rt::Value& all, int port) {
    double due = all["nextDue"].isNumber() ? all["nextDue"].toNumber() : std::numeric_limits<double>::infinity();
    serverNextDue_ = due;
    Counts c;
    for (const auto& conn : all["connections"].items()) {
      if (conn["port"].toInt() != port || port == 0) continue;
      c.found = true;  // the newest connection of that port wins
      c.open = conn["open"].truthy();
      c.received = static_cast<uint64_t>(conn["received"].toNumber());
      c.sent = static_cast<uint64_t>(conn["sent"].toNumber());
    }
    return c;
  }
  static std::string describe(const Counts& c) {
    auto client = session();
    std::string out = "HTTP transfers " + std::to_string(rt::URLLoader::activeTransfers());
    if (!client) return out + ", no session client";
    out += ", client connecting " + std::to_string(client->connecting()) + " connected " +
           std::to_string(client->connected()) + " port " + std::to_string(client->localPort()) + " written " +
           std::to_string(client->packagesWritten()) + " read " + std::to_string(client->packagesRead());
    if (!c.found) return out + ", no server connection of that port";
    return out + ", server open " + std::to_string(c.open) + " received " + std::to_string(c.received) +
           " sent " + std::to_string(c.sent);
  }
  Counts counts(int port) { return pick(server_.sessionCounts(), port); }
  Counts setClock(double serverNow, int port = 0) {
    lastClock_ = serverNow;
    return pick(server_.sessionControl("clock", rt::Value::object({{"now", serverNow}})), port);
  }

  TestServer& server_;
  double epoch_;
  double lastClock_ = std::numeric_limits<double>::quiet_NaN();
  double serverNextDue_ = std::numeric_limits<double>::infinity();
  int settledPort_ = -1;
  uint64_t settledWritten_ = 0, settledRead_ = 0;
};

// ServerEndToEndTest on a lockstep server (extra server arguments after "--lockstep").
class LockstepTest : public ServerEndToEndTest {
 protected:
  explicit LockstepTest(std::string storageName, std::vector<std::string> serverArgs = {})
      : ServerEndToEndTest(std::move(storageName), withLockstep(std::move(serverArgs))) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    if (HasFatalFailure()) return;
    lockstep = std::make_unique<Lockstep>(server);
  }
  void TearDown() override {
    lockstep.reset();
    ServerEndToEndTest::TearDown();
  }
  bool until(const std::function<bool()>& done) override { return lockstep->until(done); }
  void settle() override { lockstep->settle(); }

  std::unique_ptr<Lockstep> lockstep;

 private:
  static std::vector<std::string> withLockstep(std::vector<std::string> args) {
    args.insert(args.begin(), "--lockstep");
    return args;
  }
};
