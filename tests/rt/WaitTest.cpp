/*
 * Shows that rt::waitForWork blocks until a registered source's descriptor is ready or the
 * shortest time limit runs out. On each wait a source fills a WaitSet with the descriptors it
 * watches, a limit in milliseconds, or both. A connected socket pair supplies descriptors whose
 * readiness the tests control.
 */
#include "rt/Wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/ManualLoop.h"

namespace {

class WaitTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  }
  void TearDown() override {
    ::close(fds[0]);
    ::close(fds[1]);
    ManualLoopTest::TearDown();
  }
  // Milliseconds a wait of ms took.
  static double waited(double ms) {
    auto start = std::chrono::steady_clock::now();
    rt::waitForWork(ms);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  int fds[2] = {-1, -1};
};

// A wait that did not end on what it was given would last the whole minute.
constexpr double kLong = 60000;

TEST_F(WaitTest, AReadyDescriptorEndsTheWait) {
  int asked = 0;
  uint64_t id = rt::addWaitSource([&](rt::WaitSet& set) {
    ++asked;
    set.add(fds[0], true, false);
  });
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  EXPECT_LT(waited(kLong), kLong / 2);
  EXPECT_EQ(asked, 1);
  // Writable at once too.
  rt::removeWaitSource(id);
  // The unread byte still makes fds[0] readable, so its source had to go first or it would end
  // this wait too.
  rt::addWaitSource([&](rt::WaitSet& set) { set.add(fds[1], false, true); });
  EXPECT_LT(waited(kLong), kLong / 2);
}

TEST_F(WaitTest, ASourcesLimitEndsTheWait) {
  rt::addWaitSource([&](rt::WaitSet& set) {
    set.add(fds[0], true, false);  // never readable
    set.within(5);
  });
  // The shortest limit wins: 5 against 1000000 and the 60000 passed in.
  rt::addWaitSource([&](rt::WaitSet& set) { set.within(1000000); });
  EXPECT_LT(waited(kLong), kLong / 2);
}

TEST_F(WaitTest, ARemovedOrExpiredSourceIsNotAsked) {
  int asked = 0;
  uint64_t id = rt::addWaitSource([&](rt::WaitSet&) { ++asked; });
  rt::removeWaitSource(id);
  auto owner = std::make_shared<int>(0);
  // A guarded source is dropped with its owner, without a call to removeWaitSource.
  rt::addWaitSource(rt::WaitSource::guarded(owner, [&](rt::WaitSet&) { ++asked; }));
  owner.reset();
  rt::waitForWork(1);
  EXPECT_EQ(asked, 0);
}

}  // namespace
