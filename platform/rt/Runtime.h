// The process's one owner of global state: the main loop (and its clock), the uncaught-error hook, the
// wall clock and random source, the settings, and the services that higher layers install (the frame
// register and main stage of fl, the game's singletons of the kernel and ui, ...).
//
// Reaching it: Runtime::current(). The application makes one in main() and destroys it before main
// returns; a test fixture makes a fresh one per test and drops it in TearDown. When none was made (a
// plain test, a tool), current() makes a default one on first use, which lives until the process ends.
// A Runtime made while another is current stands in for it until it goes (then the previous one is
// current again).
//
// Services. A layer that cannot be known here by type keeps its process-wide state in a Service, made
// on first use with service<T>(rank) and found (without being made) with find<T>(). The accessors the
// game names (Loop::main(), Settings::o(), Stage::main(), CEngine::sharedEngine(), ...) forward here.
//
// Teardown order (the destructor), while this runtime is still current, so code run by a destructor
// still reaches the same loop and services:
//   1. services by rank, highest first (Game, then Stage, then Frames, then Base), and among equal
//      ranks the latest installed first: each one's tearDown() while it can still be found, then its
//      destruction once it is out of the list; a service made again during the teardown goes in its
//      turn;
//   2. the loop's timers, frame handlers and pollers (what they hold is destroyed while the loop is
//      still whole), then services made again by that;
//   3. the loop, the settings and the hooks.
// So display objects go before the frame register, and the frame register before the loop.
#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/System.h"

namespace rt {

class Runtime {
 public:
  // Teardown ranks, lowest last.
  enum class Rank {
    Base = 0,    // bookkeeping that everything else may reach while it goes (the debug listener register)
    Frames = 1,  // the frame register of the display list
    Stage = 2,   // the main stage and its display objects
    Game = 3,    // the game's singletons: engine, bus, request channel, root node, logger, ...
  };

  struct Service {
    virtual ~Service() = default;
    // Called at teardown while the service is still installed (its accessor still finds it), before it
    // is taken out and destroyed: a service that owns several objects lets them go here, in its order.
    virtual void tearDown() {}
  };

  // A fresh runtime on the given clock (the real one by default); it becomes current.
  explicit Runtime(std::shared_ptr<Clock> clock = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The current runtime; makes the default one when there is none.
  static Runtime& current();

  Loop& loop() { return loop_; }
  Settings& settings() { return settings_; }
  UncaughtErrorHandler& uncaughtErrorHandler() { return uncaught_; }
  std::function<double()>& wallClock() { return wallClock_; }
  std::function<double()>& randomSource() { return randomSource_; }
  bool tearingDown() const { return tearingDown_; }

  // The service of type T (default-constructible, derived from Service), made and installed at rank
  // on first use.
  template <class T>
  T& service(Rank rank) {
    if (T* found = find<T>()) return *found;
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    install(typeid(T), rank, std::move(owned));
    return ref;
  }
  // The service of type T if it is installed, else null.
  template <class T>
  T* find() const {
    return static_cast<T*>(lookup(typeid(T)));
  }

 private:
  struct Entry {
    const std::type_info* type;
    Rank rank;
    std::unique_ptr<Service> service;
  };
  void install(const std::type_info& type, Rank rank, std::unique_ptr<Service> service);
  Service* lookup(const std::type_info& type) const;
  void tearDownServices();

  Runtime* previous_ = nullptr;
  bool tearingDown_ = false;
  UncaughtErrorHandler uncaught_;
  std::function<double()> wallClock_;
  std::function<double()> randomSource_;
  Settings settings_;
  Loop loop_;
  std::vector<Entry> services_;  // in installation order
};

}  // namespace rt
