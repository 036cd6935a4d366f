// An ordered list of callbacks that may change while it runs: the one safety rule every list of
// callbacks here follows (listener tables, the loop's frame handlers and pollers, the display list's
// frame register, the stage event hub).
//
// A run works on a snapshot of the list taken when the run starts:
// - an entry removed during the run (by itself, by another, or by clear()) is not called after its
//   removal, so an object may unregister and go away from inside a callback;
// - an entry added during the run waits for the next run;
// - a run started from inside a run takes its own snapshot of the list as it is then.
// Entries keep the order they were inserted in (add() appends, insert() puts one at a position).
//
// E is the caller's entry type; it carries a `bool removed` the list sets when the entry leaves.
// Entries are shared, so a snapshot stays valid whatever the callbacks do to the list.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace rt {

template <class E>
class CallbackList {
 public:
  using EntryPtr = std::shared_ptr<E>;
  using Snapshot = std::vector<EntryPtr>;

  CallbackList() = default;
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;
  ~CallbackList() { clear(); }

  // Appends an entry; answers it.
  E& add(E entry) { return insert(entries_.size(), std::move(entry)); }
  // Inserts an entry before position pos (clamped to the end); answers it.
  E& insert(std::size_t pos, E entry) {
    if (pos > entries_.size()) pos = entries_.size();
    auto p = std::make_shared<E>(std::move(entry));
    p->removed = false;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), p);
    return *p;
  }

  // Removes the first entry that matches; answers its former position, or -1.
  template <class P>
  int removeFirst(P&& match) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (match(static_cast<const E&>(*entries_[i]))) {
        entries_[i]->removed = true;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Removes every entry that matches; answers how many.
  template <class P>
  std::size_t removeIf(P&& match) {
    std::size_t n = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (match(static_cast<const E&>(**it))) {
        (*it)->removed = true;
        it = entries_.erase(it);
        ++n;
      } else {
        ++it;
      }
    }
    return n;
  }

  // Entries go after the list is empty: what their destruction does to the list finds it empty.
  void clear() {
    std::vector<EntryPtr> gone;
    gone.swap(entries_);
    for (auto& e : gone) e->removed = true;
  }

  // The position of the first entry that matches, or -1.
  template <class P>
  int indexOf(P&& match) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (match(static_cast<const E&>(*entries_[i]))) return static_cast<int>(i);
    return -1;
  }
  template <class P>
  bool contains(P&& match) const {
    return indexOf(std::forward<P>(match)) >= 0;
  }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // The entries registered now, in order (for look-ups; a run uses run() or snapshot()).
  const std::vector<EntryPtr>& entries() const { return entries_; }
  Snapshot snapshot() const { return entries_; }

  // Calls f(entry) for every entry of a snapshot that is still registered when its turn comes.
  // When f answers bool, false stops the run.
  template <class F>
  void run(F&& f) const {
    if (entries_.empty()) return;
    Snapshot s = entries_;
    for (const auto& e : s) {
      if (e->removed) continue;
      if constexpr (std::is_same_v<std::invoke_result_t<F&, E&>, bool>) {
        if (!f(*e)) return;
      } else {
        f(*e);
      }
    }
  }

 private:
  std::vector<EntryPtr> entries_;
};

}  // namespace rt
