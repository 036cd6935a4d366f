// Callbacks tied to an owner: a weak binding never calls back an owner that is gone, a handle clears its
// timer when it goes, and debug builds report a raw-bound listener left behind by its object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rt/Event.h"
#include "rt/Loop.h"
#include "support/ManualLoop.h"

class OwnerTest : public ManualLoopTest {};

// The interval is tried as well as the single timer because it gets ten chances to run within 100
// ms.
TEST_F(OwnerTest, ATimerWhoseOwnerIsGoneNeverRuns) {
  for (bool repeat : {false, true}) {
    auto owner = std::make_shared<int>(0);
    int runs = 0;
    // The callback is tied to the owner without keeping it alive, so the reset below really ends
    // the owner.
    auto f = rt::Loop::Callback::guarded(owner, [&] { ++runs; });
    uint32_t id = repeat ? rt::setInterval(f, 10) : rt::setTimeout(f, 10);
    owner.reset();
    advance(100);
    EXPECT_EQ(runs, 0) << repeat;
    // Clears either kind of timer by its id, so nothing that refers to this pass's counter is left
    // on the loop.
    rt::clearInterval(id);
  }
}

// Each way of letting go is tried on a single timer and on an interval, and neither may run even
// once.
TEST_F(OwnerTest, ACancelledDroppedOrReplacedHandleNeverRuns) {
  struct Case {
    const char* how;
    // "dropped" moves the handle into a local that ends at once, so the right to clear the timer
    // must move with it. "replaced" assigns a new handle, which must clear the old timer before
    // taking over the new one.
    void (*undo)(rt::TimerHandle&);
  } cases[] = {
      {"cancelled", [](rt::TimerHandle& h) { h.cancel(); }},
      {"dropped", [](rt::TimerHandle& h) { rt::TimerHandle gone = std::move(h); }},
      {"replaced", [](rt::TimerHandle& h) { h = rt::TimerHandle::timeout([] {}, 5); }},
  };
  for (const auto& c : cases) {
    int runs = 0;
    rt::TimerHandle once = rt::TimerHandle::timeout([&] { ++runs; }, 10);
    rt::TimerHandle every = rt::TimerHandle::interval([&] { ++runs; }, 10);
    c.undo(once);
    c.undo(every);
    advance(100);
    EXPECT_EQ(runs, 0) << c.how;
  }
}

// A timer that has run is no longer pending, even though nobody cancelled its handle.
TEST_F(OwnerTest, AHandleTellsWhetherItsTimerIsPending) {
  rt::TimerHandle h = rt::TimerHandle::timeout([] {}, 10);
  EXPECT_TRUE(h.pending());
  advance(10);
  EXPECT_FALSE(h.pending());
}

// The callback captures the owner by reference and so holds no share itself. The weak pointer
// shows that the loop holds one during the call, and that it lets go once the call is over.
TEST_F(OwnerTest, AGuardedCallbackKeepsItsOwnerAliveWhileItRuns) {
  auto owner = std::make_shared<std::string>("owner");
  std::weak_ptr<std::string> watch = owner;
  bool aliveAfterDrop = false;
  rt::setTimeout(rt::Loop::Callback::guarded(owner,
                                             [&] {
                                               owner.reset();  // drops the last outside reference
                                               aliveAfterDrop = !watch.expired();
                                             }),
                 0);
  advance(0);
  EXPECT_TRUE(aliveAfterDrop);
  EXPECT_TRUE(watch.expired());
}

TEST_F(OwnerTest, AListenerWhoseOwnerIsGoneNeverRuns) {
  auto bus = std::make_shared<rt::EventDispatcher>();
  auto owner = std::make_shared<int>(0);
  int runs = 0;
  bus->addEventListener("ping", rt::EventListener::guarded(owner, [&](rt::Event&) { ++runs; }));
  owner.reset();
  // The listener stops counting as soon as its owner is gone, before any event is sent.
  EXPECT_FALSE(bus->hasEventListener("ping"));
  rt::Event e("ping");
  bus->dispatchEvent(e);
  EXPECT_EQ(runs, 0);
}

#ifndef NDEBUG
namespace {

// A dispatcher that listens on a longer-lived one with a raw binding.
class Listener : public rt::EventDispatcher {
 public:
  void on(rt::Event&) {}
};

}  // namespace

// Only a raw binding still registered when its object is destroyed is reported. Removing it in
// time or binding weakly keeps the list empty.
TEST_F(OwnerTest, ARawListenerLeftOnALongerLivedDispatcherIsReportedWhenItsObjectGoes) {
  struct Case {
    const char* binding;
    bool removeFirst;
    bool reported;
  } cases[] = {{"raw, left registered", false, true},
               {"raw, removed in time", true, false},
               {"weak, left registered", false, false}};
  auto bus = std::make_shared<rt::EventDispatcher>();
  for (const auto& c : cases) {
    // Reports gather in the fixture's list, so each row starts from an empty one.
    uncaught.clear();
    auto obj = std::make_shared<Listener>();
    bool weak = std::string(c.binding).starts_with("weak");
    auto l = weak ? rt::EventListener::bindWeak(std::weak_ptr<Listener>(obj), &Listener::on)
                  : rt::EventListener::bind(obj.get(), &Listener::on);
    // The same listener value is used for adding and removing, since that is how the bus finds the
    // entry again.
    bus->addEventListener("ping", l);
    if (c.removeFirst) bus->removeEventListener("ping", l);
    obj.reset();
    EXPECT_EQ(uncaught.size(), c.reported ? 1u : 0u) << c.binding;
    // The bus outlives every row, so a listener left on it would carry over into the next one and
    // still point at a destroyed object.
    bus->removeEventListener("ping", l);
  }
  ASSERT_EQ(uncaught.size(), 0u);
}
#endif
