// Runs lists of asynchronous steps: over a list's items all at once, one after another or a few at a
// time; sets of tasks in parallel or in order; and chains that pass their results on.
//
// Every step gets a completion function and calls it once as done({err, results...}). err is an error
// when it tests true (not null, false, 0 or ""); anything else, or no argument at all, is success.
// Final callbacks get {err} or {err, results}, and a few get {} (no argument) as noted. The first
// error ends a run for its caller: the final callback gets it at once and later completions are
// dropped, and eachSeries and eachLimit start no item after it. A null final callback is allowed
// everywhere. Steps that finish at once (inside the iterator) do not nest calls: a list of any length
// runs in constant stack depth, its items starting in the same order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/Value.h"

class CToolAsync {
 public:
  using Args = rt::ValueList;
  using Done = std::function<void(const Args& args)>;
  using Callback = std::function<void(const Args& args)>;
  using Iterator = std::function<void(const rt::Value& item, Done done)>;
  using Task = std::function<void(Done done)>;
  using NamedTasks = std::vector<std::pair<std::string, Task>>;
  // A waterfall task gets the results of the task before it (none for the first) and its done.
  using ChainTask = std::function<void(const Args& args, Done done)>;

  // All items at once; callback() for an empty list, else callback(null) or callback(err).
  static void each(const rt::Value& arr, Iterator iterator, Callback callback = nullptr);
  // One item after another; the next starts from the done of the one before.
  static void eachSeries(const rt::Value& arr, Iterator iterator, Callback callback = nullptr);
  // At most limit items at a time, started in index order; callback() (no argument) at the end.
  static void eachLimit(const rt::Value& arr, int limit, Iterator iterator, Callback callback = nullptr);
  // Values in item order: callback(err, values). On an error, the values stored so far.
  static void map(const rt::Value& arr, Iterator iterator, Callback callback);
  static void mapSeries(const rt::Value& arr, Iterator iterator, Callback callback);
  // A task's result is undefined for no result, the result itself for one, a list for more.
  // Lists of tasks give a list of results in task order; named tasks an object with the same keys.
  static void parallel(const std::vector<Task>& tasks, Callback callback = nullptr);
  static void parallel(const NamedTasks& tasks, Callback callback = nullptr);
  static void series(const std::vector<Task>& tasks, Callback callback = nullptr);
  static void series(const NamedTasks& tasks, Callback callback = nullptr);
  // Each task on a later turn of the main loop, with the results of the one before; the callback
  // gets exactly what the last task passes (or the first error with its other arguments).
  static void waterfall(const std::vector<ChainTask>& tasks, Callback callback = nullptr);
  // The callback on a later turn of the main loop.
  static void setImmediate(std::function<void()> callback);

  // A stepping function over a list of tasks: calling it runs its task with the given arguments and
  // answers the stepping function of the next task (an empty one after the last).
  class Stepper {
   public:
    Stepper() = default;
    explicit operator bool() const { return tasks_ && index_ < tasks_->size(); }
    Stepper operator()(const Args& args) const;
    Stepper next() const;

   private:
    friend class CToolAsync;
    std::shared_ptr<const std::vector<std::function<void(const Args&)>>> tasks_;
    size_t index_ = 0;
  };
  static Stepper iterator(std::vector<std::function<void(const Args&)>> tasks);

 private:
  using EachFn = void (*)(const rt::Value&, Iterator, Callback);
  static void _asyncMap(EachFn eachfn, const rt::Value& arr, Iterator iterator, Callback callback);
  static void _parallel(EachFn eachfn, const std::vector<Task>& tasks, Callback callback);
  static void _parallel(EachFn eachfn, const NamedTasks& tasks, Callback callback);
};
