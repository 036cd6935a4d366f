// The game's process-wide objects, owned by the current runtime's game slot (rt/Runtime.h, Rank::Game:
// they go before the main stage, the frame register and the loop).
//
// The engine hangs here, and every other singleton of the game hangs beside it: the bus, the request
// channel, the session client, the logger, the configurations and tools of the kernel, the root node
// and the stage hub of ui, the managers of the layers above. Their accessors (CEngine::sharedEngine(),
// CEventBus::sharedBus(), CRemoteCall::o(), CToolLog::o(), VFlashRootNode::o(), ...) forward here, so a
// fresh runtime (each test) starts a fresh game.
//
// Teardown, in this order: the engine (and the modules, states and data modules it owns); then the
// singletons in reverse order of making (the last made goes first); then the bus; then the logger, so
// that everything before it may still log. A singleton reached again while the slot goes is made anew
// in a fresh slot, which the runtime tears down in its turn.
//
// A new process-wide service of the game: a class with a static accessor that answers
// `GameSlot::current().single<T>([] { return std::shared_ptr<T>(new T()); })`. Nothing else.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/Runtime.h"

class CEngine;
class CEventBus;
class CToolLog;

class GameSlot : public rt::Runtime::Service {
 public:
  // The current runtime's slot, made on first use.
  static GameSlot& current();
  GameSlot();
  ~GameSlot() override;
  void tearDown() override;

  // The singleton of type T, made with make() on first use.
  template <class T, class Make>
  T& single(Make make) {
    if (T* found = find<T>()) return *found;
    std::shared_ptr<T> made = make();
    T* raw = made.get();
    singles_.push_back({key<T>(), std::move(made)});
    return *raw;
  }
  // The singleton of type T if it was made, else null.
  template <class T>
  T* find() const {
    for (const auto& s : singles_)
      if (s.type == key<T>()) return static_cast<T*>(s.object.get());
    return nullptr;
  }
  // The shared owner of the singleton of type T (null when not made).
  template <class T>
  std::shared_ptr<T> shared() const {
    for (const auto& s : singles_)
      if (s.type == key<T>()) return std::static_pointer_cast<T>(s.object);
    return nullptr;
  }
  // Replaces the singleton of type T (null: the next use makes the default one). The one replaced
  // goes now.
  template <class T>
  void replace(std::shared_ptr<T> object) {
    std::shared_ptr<void> old;
    for (auto it = singles_.begin(); it != singles_.end(); ++it) {
      if (it->type != key<T>()) continue;
      old = std::move(it->object);
      singles_.erase(it);
      break;
    }
    if (object) singles_.push_back({key<T>(), std::move(object)});
    old.reset();
  }

  // Owned in order of teardown, last first (see above).
  std::unique_ptr<CToolLog> log;
  std::function<void(const std::string&)> logSink;
  std::shared_ptr<CEventBus> bus;
  std::unique_ptr<CEngine> engine;

 private:
  // One address per type. A type local to a file (an anonymous namespace) gets its own even where
  // another file has one of the same name: type names and type_info comparisons may not tell them
  // apart.
  template <class T>
  static const void* key() {
    static char id = 0;  // writable, so that no two can be merged
    return &id;
  }
  struct Single {
    const void* type;
    std::shared_ptr<void> object;
  };
  std::vector<Single> singles_;
};
