#include "rt/Listeners.h"

#ifndef NDEBUG

#include <algorithm>
#include <cstdint>
#include <map>

#include "rt/Error.h"
#include "rt/Runtime.h"

namespace rt::detail {

namespace {

struct RawListener {
  std::size_t size;
  const void* table;
  std::string type;
};

// Raw-bound listeners by the address of their object. Only debug builds keep it.
struct RawRegister : Runtime::Service {
  std::multimap<std::uintptr_t, RawListener> byObject;
  std::size_t largest = 0;
};

// The current runtime's register: it goes after the stage and the game (Rank::Base), so tables that go
// with those still find it; a table that outlives the runtime finds none and has nothing to forget.
RawRegister& raw() { return Runtime::current().service<RawRegister>(Runtime::Rank::Base); }
RawRegister* rawIfAny() { return Runtime::current().find<RawRegister>(); }

}  // namespace

void noteRawListener(const void* table, std::pair<const void*, std::size_t> target, const std::string& type) {
  if (!target.first) return;
  auto& r = raw();
  r.byObject.emplace(reinterpret_cast<std::uintptr_t>(target.first), RawListener{target.second, table, type});
  r.largest = std::max(r.largest, target.second);
}

void forgetRawListener(const void* table, const void* object, const std::string& type) {
  auto* found = rawIfAny();
  if (!found) return;
  auto& r = *found;
  auto [from, to] = r.byObject.equal_range(reinterpret_cast<std::uintptr_t>(object));
  for (auto it = from; it != to; ++it) {
    if (it->second.table == table && it->second.type == type) {
      r.byObject.erase(it);
      return;
    }
  }
}

void reportRawListenersInto(const void* table) {
  auto* found = rawIfAny();
  if (!found) return;
  auto& r = *found;
  if (r.byObject.empty()) return;
  auto at = reinterpret_cast<std::uintptr_t>(table);
  auto from = r.byObject.lower_bound(at > r.largest ? at - r.largest : 0);
  auto to = r.byObject.upper_bound(at);
  for (auto it = from; it != to; ++it) {
    const RawListener& l = it->second;
    if (l.table == table || at >= it->first + l.size) continue;
    reportUncaught(Error("A listener for \"" + l.type +
                         "\" is still registered on another dispatcher while the object it is bound to "
                         "(without a weak binding) is destroyed"));
  }
}

}  // namespace rt::detail

#endif
