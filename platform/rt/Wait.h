// Waiting for work on the real clock: what the program's loop may sleep on between its turns.
//
// The owners of connections and transfers register a wait source while they have something in
// flight: asked by waitForWork, it adds the descriptors whose readiness is work for its poller (and may
// shorten the wait). waitForWork then sleeps until one of them is ready, its limit passed, or the time
// given (the next timer or frame) came. Sources belong to the current runtime.
//
//   uint64_t id = rt::addWaitSource(rt::WaitSource::guarded(weak, [this](rt::WaitSet& s) {
//     s.add(fd_, true, false);
//   }));
#pragma once

#include <cstdint>
#include <vector>

#include "rt/Fn.h"

namespace rt {

class WaitSet {
 public:
  struct Entry {
    int fd;
    bool read;
    bool write;
  };
  // The wait ends once fd can be read (read) or written (write), or fails.
  void add(int fd, bool read, bool write) { fds_.push_back({fd, read, write}); }
  // The wait ends after ms at the latest (a source that must look again by then).
  void within(double ms) { limit_ = ms < limit_ ? ms : limit_; }
  const std::vector<Entry>& fds() const { return fds_; }
  double limit() const { return limit_; }

 private:
  std::vector<Entry> fds_;
  double limit_ = 1e300;
};

using WaitSource = Fn<void(WaitSet&)>;

uint64_t addWaitSource(WaitSource source);
void removeWaitSource(uint64_t id);
// Sleeps up to ms of real time, less once a wait source's descriptor is ready or its limit passed.
// Without wait sources it sleeps the whole time.
void waitForWork(double ms);

}  // namespace rt
