#include "rt/Runtime.h"

#include <algorithm>

namespace rt {

namespace {
Runtime* currentRuntime = nullptr;
}  // namespace

Runtime::Runtime(std::shared_ptr<Clock> clock) : previous_(currentRuntime) {
  if (clock) loop_.reset(std::move(clock));
  currentRuntime = this;
}

Runtime::~Runtime() {
  // Current while it goes: destructors reach this runtime's loop and services, not another's.
  Runtime* outer = currentRuntime;
  currentRuntime = this;
  tearingDown_ = true;
  tearDownServices();
  while (loop_.drain()) tearDownServices();
  tearDownServices();
  currentRuntime = outer == this ? previous_ : outer;
}

Runtime& Runtime::current() {
  if (!currentRuntime) {
    // Never destroyed: nothing runs after the process ends that would need it torn down, and what
    // other statics hold may still reach it while they go.
    static Runtime* fallback = new Runtime();
    if (currentRuntime != fallback) currentRuntime = fallback;
  }
  return *currentRuntime;
}

void Runtime::install(const std::type_info& type, Rank rank, std::unique_ptr<Service> service) {
  services_.push_back(Entry{&type, rank, std::move(service)});
}

Runtime::Service* Runtime::lookup(const std::type_info& type) const {
  for (const auto& e : services_)
    if (*e.type == type) return e.service.get();
  return nullptr;
}

void Runtime::tearDownServices() {
  while (!services_.empty()) {
    // The highest rank; among equal ranks the latest installed.
    auto it = services_.begin();
    for (auto i = services_.begin(); i != services_.end(); ++i)
      if (i->rank >= it->rank) it = i;
    Service* service = it->service.get();
    service->tearDown();  // still installed: what it lets go may reach it
    it = std::find_if(services_.begin(), services_.end(),
                      [service](const Entry& e) { return e.service.get() == service; });
    std::unique_ptr<Service> going = std::move(it->service);
    services_.erase(it);
    going.reset();  // out of the list first: a look-up while it goes does not find it half-destroyed
  }
}

}  // namespace rt
