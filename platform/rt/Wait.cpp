#include "rt/Wait.h"

#include <poll.h>

#include <chrono>
#include <map>
#include <thread>

#include "rt/Error.h"
#include "rt/Runtime.h"

namespace rt {

namespace {

struct WaitSources : Runtime::Service {
  std::map<uint64_t, WaitSource> sources;
  uint64_t nextId = 1;
  void tearDown() override {
    auto gone = std::move(sources);
    sources.clear();
  }
};

}  // namespace

uint64_t addWaitSource(WaitSource source) {
  auto& w = Runtime::current().service<WaitSources>(Runtime::Rank::Base);
  uint64_t id = w.nextId++;
  w.sources.emplace(id, std::move(source));
  return id;
}

void removeWaitSource(uint64_t id) {
  if (auto* w = Runtime::current().find<WaitSources>()) w->sources.erase(id);
}

void waitForWork(double ms) {
  if (!(ms > 0)) return;
  WaitSet set;
  if (auto* w = Runtime::current().find<WaitSources>()) {
    auto sources = w->sources;  // a source may remove itself (its owner gone) while it is asked
    for (auto& source : sources) guarded("wait source", [&] { source.second(set); });
  }
  double limit = std::min(ms, set.limit());
  if (limit <= 0) return;
  if (set.fds().empty()) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(limit));
    return;
  }
  std::vector<pollfd> fds;
  fds.reserve(set.fds().size());
  for (const auto& e : set.fds())
    fds.push_back({e.fd, static_cast<short>((e.read ? POLLIN : 0) | (e.write ? POLLOUT : 0)), 0});
  // ppoll() takes the whole wait to the nanosecond: one wake-up a wait, and a wait with nothing ready
  // does not end early (poll() would count whole milliseconds only, leaving the fraction to a sleep).
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double, std::milli>(limit));
  timespec timeout{static_cast<time_t>(ns.count() / 1000000000), static_cast<long>(ns.count() % 1000000000)};
  ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
}

}  // namespace rt
