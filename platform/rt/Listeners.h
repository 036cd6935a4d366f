// Listener storage shared by both event-dispatcher flavours.
//
// Rules: a listener is identified by its callable (see Fn) and, in the display-list flavour, its
// phase; adding the same one twice keeps the first registration. Listeners run by descending
// priority, then in the order they were added. A dispatch works on a snapshot: a listener added
// during a dispatch does not run in it, and one removed during it does not run after its removal
// (so an object may drop its listeners and go away from inside a handler).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rt/Fn.h"

namespace rt {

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

  bool add(const std::string& type, Listener fn, bool capture = false, int priority = 0) {
    if (!fn) return false;
    auto& list = map_[type];
    for (const auto& e : list)
      if (e->capture == capture && e->fn.sameAs(fn)) return false;
    auto entry = std::make_shared<Entry>(Entry{std::move(fn), capture, priority, false});
    auto pos = list.end();
    while (pos != list.begin() && (*(pos - 1))->priority < priority) --pos;
    list.insert(pos, std::move(entry));
    return true;
  }

  bool remove(const std::string& type, const Listener& fn, bool capture = false) {
    auto it = map_.find(type);
    if (it == map_.end()) return false;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
      if ((*e)->capture == capture && (*e)->fn.sameAs(fn)) {
        (*e)->removed = true;
        list.erase(e);
        if (list.empty()) map_.erase(it);
        return true;
      }
    }
    return false;
  }

  void removeType(const std::string& type) {
    auto it = map_.find(type);
    if (it == map_.end()) return;
    for (auto& e : it->second) e->removed = true;
    map_.erase(it);
  }

  void clear() {
    for (auto& [type, list] : map_)
      for (auto& e : list) e->removed = true;
    map_.clear();
  }

  bool has(const std::string& type) const {
    auto it = map_.find(type);
    if (it == map_.end()) return false;
    for (const auto& e : it->second)
      if (!e->fn.expired()) return true;
    return false;
  }

  bool has(const std::string& type, bool capture) const {
    auto it = map_.find(type);
    if (it == map_.end()) return false;
    for (const auto& e : it->second)
      if (e->capture == capture && !e->fn.expired()) return true;
    return false;
  }

  Snapshot snapshot(const std::string& type, bool capture) const {
    Snapshot out;
    auto it = map_.find(type);
    if (it == map_.end()) return out;
    for (const auto& e : it->second)
      if (e->capture == capture) out.push_back(e);
    return out;
  }

  // Drops listeners whose weakly bound owner is gone.
  void prune(const std::string& type) {
    auto it = map_.find(type);
    if (it == map_.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end();) {
      if ((*e)->fn.expired()) {
        (*e)->removed = true;
        e = list.erase(e);
      } else {
        ++e;
      }
    }
    if (list.empty()) map_.erase(it);
  }

 private:
  std::unordered_map<std::string, std::vector<std::shared_ptr<Entry>>> map_;
};

}  // namespace rt
