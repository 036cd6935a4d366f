// One battle log played through the whole client in lockstep (FlowRun: the test server, the runtime on
// the manual clock, the GPU engine at 960 x 640, headless, entrusting playing the player's turns), stopped
// at every multiple of a step of client time from the entry to the result module. At each stop the
// caller looks (snapshots, screens, timing); the run is the same each time for the same log.
//
//   BattleReplay replay({"--scenario", log});
//   replay.run(250, [&](int n, double ms) { ... replay.engine() ... });
//   replay.traceText();
//
// Used outside a test body (replay_main, bench_battle): the fixture is set up and torn down by run().
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FlowRun.h"

class BattleReplay : public FlowRun {
 public:
  explicit BattleReplay(std::vector<std::string> serverArgs) : FlowRun(std::move(serverArgs)) {}
  void TestBody() override {}

  // Called at each stop: its number (from 0) and the client time since the entry (ms).
  using Stop = std::function<void(int n, double ms)>;

  // Sets the fixture up, enters the battle (a free battle on background 3) and stops every `step` ms
  // until the result module was entered and `tail` ms more have passed (at most maxMs); tears the
  // fixture down. False when the battle did not reach the result module.
  bool run(double step, const Stop& stop, double tail = 1000, double maxMs = 600000) {
    BattleRun::SetUpTestSuite();
    SetUp();
    if (beforeEntry && !::testing::Test::HasFatalFailure()) beforeEntry();
    bool ended = false;
    if (!::testing::Test::HasFatalFailure()) {
      play(rt::Value::object({{"battleType", 2}, {"bgid", 3}}));
      double start = lockstep->now(), endAt = -1;
      for (int n = 0; !::testing::Test::HasFatalFailure(); ++n) {
        double ms = lockstep->now() - start;
        if (stop) stop(n, ms);
        if (!ended && account->entries > 0) {
          ended = true;
          endAt = ms;
        }
        if ((ended && ms >= endAt + tail) || ms >= maxMs) break;
        lockstep->advance(step);
      }
      trace_ = trace->text();
    }
    TearDown();
    return ended;
  }
  gpu::Starling& engine() { return *starling; }
  // Runs after the set-up, before the battle is entered (client settings).
  std::function<void()> beforeEntry;
  BattleTrace& battleTrace() { return *trace; }
  // The trace of the last run (kept past its tear-down).
  const std::string& traceText() const { return trace_; }

 private:
  std::string trace_;
};
