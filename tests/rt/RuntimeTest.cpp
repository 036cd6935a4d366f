// The runtime: the one owner of global state, its current-runtime accessor and its teardown order.
#include "rt/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Where destructors record their names: the running test's local list, or null outside that test,
// so that an object going at another time writes nothing through a dangling pointer.
std::vector<std::string>* trace = nullptr;

// Services are asked for by type, so the number does no more than make distinct types of one body;
// that lets a runtime hold several of them at once.
template <int N>
struct Named : rt::Runtime::Service {
  std::string name;
  ~Named() override {
    if (trace) trace->push_back(name);
  }
};

// Records when its callback goes (the loop's entries go after the services).
struct Goes {
  std::string name;
  ~Goes() {
    if (trace) trace->push_back(name);
  }
};

}  // namespace

TEST(RuntimeTest, ServicesGoByRankThenLatestFirstAndTheLoopsCallbacksAfterThem) {
  std::vector<std::string> seen;
  trace = &seen;
  {
    rt::Runtime runtime(std::make_shared<rt::ManualClock>());
    auto goes = std::make_shared<Goes>();
    goes->name = "timer";
    rt::setTimeout([goes] {}, 1000);
    // From here the pending callback holds the last reference, so "timer" is recorded when the
    // loop drops that callback. The manual clock is not moved, so the 1000 ms never pass.
    goes.reset();
    runtime.service<Named<0>>(rt::Runtime::Rank::Base).name = "base";
    runtime.service<Named<1>>(rt::Runtime::Rank::Game).name = "game 1";
    runtime.service<Named<2>>(rt::Runtime::Rank::Stage).name = "stage";
    runtime.service<Named<3>>(rt::Runtime::Rank::Frames).name = "frames";
    runtime.service<Named<4>>(rt::Runtime::Rank::Game).name = "game 2";
  }
  trace = nullptr;
  // The two Game services share a rank, so the one made later, "game 2", goes first. Creation
  // order across ranks has no effect: "base" was made first and is the last service to go.
  EXPECT_EQ(seen, (std::vector<std::string>{"game 2", "game 1", "stage", "frames", "base", "timer"}));
}

TEST(RuntimeTest, ANewRuntimeIsCurrentUntilItGoesAndStartsFresh) {
  rt::Runtime& outer = rt::Runtime::current();
  rt::Settings::o().set("runtime.test", "outer");
  {
    rt::Runtime inner(std::make_shared<rt::ManualClock>());
    EXPECT_EQ(&rt::Runtime::current(), &inner);
    EXPECT_EQ(&rt::Loop::main(), &inner.loop());
    EXPECT_FALSE(rt::Settings::o().has("runtime.test"));
    EXPECT_TRUE(rt::Loop::main().manual());
  }
  EXPECT_EQ(&rt::Runtime::current(), &outer);
  EXPECT_EQ(rt::Settings::o().get("runtime.test"), "outer");
  rt::Settings::o().unset("runtime.test");
}

TEST(RuntimeTest, WhatGoesWithTheRuntimeStillReachesItsLoopAndServices) {
  struct Probe : rt::Runtime::Service {
    rt::Runtime* seen = nullptr;
    bool loopWhole = false;
    bool other = false;
    bool* out = nullptr;
    // Runs in the middle of the runtime's teardown. Named<9> is of rank Base and goes after this
    // Game service, so find() must still return it here.
    ~Probe() override {
      rt::Runtime& r = rt::Runtime::current();
      *out = &r == seen && r.tearingDown() && r.find<Named<9>>() != nullptr;
      // Clearing a timer from a destructor finds the loop whole.
      rt::clearTimeout(rt::setTimeout([] {}, 10));
    }
  };
  // Declared outside the block because the probe writes its result through a pointer while the
  // runtime is being destroyed, after the block's last statement.
  bool ok = false;
  {
    rt::Runtime runtime(std::make_shared<rt::ManualClock>());
    runtime.service<Named<9>>(rt::Runtime::Rank::Base);
    auto& probe = runtime.service<Probe>(rt::Runtime::Rank::Game);
    probe.seen = &runtime;
    probe.out = &ok;
  }
  EXPECT_TRUE(ok);
}
