// Listener storage shared by both event-dispatcher flavours.
//
// Rules: a listener is identified by its callable (see Fn) and, in the display-list flavour, its
// phase; adding the same one twice keeps the first registration. Listeners run by descending
// priority, then in the order they were added. Each type's listeners are a CallbackList, so a dispatch
// works on a snapshot: a listener added during a dispatch does not run in it, and one removed during
// it does not run after its removal (so an object may drop its listeners and go away from inside a
// handler).
//
// Owners: the table holds what the listener's binding holds, nothing more. A listener made with
// Fn::bindWeak or Fn::guarded does not keep its owner alive and is skipped, then dropped, once the owner
// is gone; there is no other way to ask for a weak listener (the dispatchers' useWeakReference does not
// change anything). A listener bound raw (Fn::bind(this, ...)) must be removed before its object goes:
// debug builds report one still registered here when the object it points at is destroyed (noticed
// when that object's own listener table goes, i.e. for objects that are dispatchers themselves).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rt/CallbackList.h"
#include "rt/Fn.h"

namespace rt {

namespace detail {
// Debug-build register of raw-bound listeners (no-ops in release builds).
#ifndef NDEBUG
void noteRawListener(const void* table, std::pair<const void*, std::size_t> target, const std::string& type);
void forgetRawListener(const void* table, const void* object, const std::string& type);
// Reports (as an uncaught error) every raw-bound listener registered on another table whose object
// contains `table`, i.e. is being destroyed.
void reportRawListenersInto(const void* table);
#else
inline void noteRawListener(const void*, std::pair<const void*, std::size_t>, const std::string&) {}
inline void forgetRawListener(const void*, const void*, const std::string&) {}
inline void reportRawListenersInto(const void*) {}
#endif
}  // namespace detail

template <class Ev>
class ListenerTable {
 public:
  using Listener = Fn<void(Ev&)>;
  struct Entry {
    Listener fn;
    bool capture = false;
    int priority = 0;
    bool removed = false;
  };
  using Snapshot = std::vector<std::shared_ptr<Entry>>;

  ListenerTable() = default;
  ListenerTable(const ListenerTable&) = delete;
  ListenerTable& operator=(const ListenerTable&) = delete;
  ~ListenerTable() {
    detail::reportRawListenersInto(this);
    clear();
  }

  bool add(const std::string& type, Listener fn, bool capture = false, int priority = 0) {
    if (!fn) return false;
    auto& list = map_[type];
    if (list.contains([&](const Entry& e) { return e.capture == capture && e.fn.sameAs(fn); })) return false;
    std::size_t pos = list.size();
    while (pos > 0 && list.entries()[pos - 1]->priority < priority) --pos;
    detail::noteRawListener(this, fn.rawTarget(), type);
    list.insert(pos, Entry{std::move(fn), capture, priority, false});
    return true;
  }

  bool remove(const std::string& type, const Listener& fn, bool capture = false) {
    auto it = map_.find(type);
    if (it == map_.end()) return false;
    auto& list = it->second;
    int at = list.removeFirst([&](const Entry& e) {
      if (e.capture != capture || !e.fn.sameAs(fn)) return false;
      forget(type, e);
      return true;
    });
    if (at < 0) return false;
    if (list.empty()) map_.erase(it);
    return true;
  }

  void removeType(const std::string& type) {
    auto it = map_.find(type);
    if (it == map_.end()) return;
    for (const auto& e : it->second.entries()) forget(type, *e);
    map_.erase(it);  // the list marks its entries removed as it goes
  }

  void clear() {
    for (const auto& [type, list] : map_)
      for (const auto& e : list.entries()) forget(type, *e);
    map_.clear();
  }

  bool has(const std::string& type) const {
    auto it = map_.find(type);
    return it != map_.end() && it->second.contains([](const Entry& e) { return !e.fn.expired(); });
  }

  bool has(const std::string& type, bool capture) const {
    auto it = map_.find(type);
    return it != map_.end() &&
           it->second.contains([&](const Entry& e) { return e.capture == capture && !e.fn.expired(); });
  }

  // The listeners of one phase registered now; the dispatcher skips entries marked removed.
  Snapshot snapshot(const std::string& type, bool capture) const {
    Snapshot out;
    auto it = map_.find(type);
    if (it == map_.end()) return out;
    for (const auto& e : it->second.entries())
      if (e->capture == capture) out.push_back(e);
    return out;
  }

  // Drops listeners whose weakly bound owner is gone.
  void prune(const std::string& type) {
    auto it = map_.find(type);
    if (it == map_.end()) return;
    it->second.removeIf([](const Entry& e) { return e.fn.expired(); });
    if (it->second.empty()) map_.erase(it);
  }

 private:
  void forget(const std::string& type, const Entry& e) {
    if (auto target = e.fn.rawTarget(); target.first) detail::forgetRawListener(this, target.first, type);
  }

  std::unordered_map<std::string, CallbackList<Entry>> map_;
};

}  // namespace rt
