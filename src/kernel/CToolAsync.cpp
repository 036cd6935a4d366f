#include "kernel/CToolAsync.h"

#include "rt/Loop.h"

namespace {

using Args = CToolAsync::Args;
using Callback = CToolAsync::Callback;

bool isError(const Args& args) { return !args.empty() && args[0].truthy(); }

// The final callback of one run; after the first error every later report is dropped.
struct Final {
  Final() = default;
  explicit Final(Callback cb) : callback(std::move(cb)) {}
  void operator()(const Args& args) {
    if (!callback) return;
    Callback cb = std::move(callback);
    callback = nullptr;
    cb(args);
  }
  void fail(const Args& args) { (*this)(args); }
  Callback callback;
};

// One value made of a task's results after err.
rt::Value resultOf(const Args& args) {
  if (args.size() <= 1) return rt::Value();
  if (args.size() == 2) return args[1];
  return rt::Value::array(rt::ValueList(args.begin() + 1, args.end()));
}

}  // namespace

void CToolAsync::each(const rt::Value& arr, Iterator iterator, Callback callback) {
  auto items = arr.items();
  auto final = std::make_shared<Final>(std::move(callback));
  if (items.empty()) {
    (*final)({});
    return;
  }
  auto completed = std::make_shared<size_t>(0);
  size_t length = items.size();
  for (const auto& item : items) {
    iterator(item, [final, completed, length](const Args& args) {
      if (isError(args)) {
        final->fail({args[0]});
        return;
      }
      if (++*completed >= length) (*final)({nullptr});
    });
  }
}

// eachSeries and eachLimit start their items from a loop, never from inside a done: a done that comes at
// once, while its item is being started, only updates the counters, and the loop that started the item
// goes on when the iterator returns. So a list whose steps finish at once runs flat, at any length. The
// items start in the same order as with nested calls, and the final callback still comes from the done
// of the last item.
namespace {

// Marks a run as starting items for the life of one loop, also when an iterator throws.
class StartingGuard {
 public:
  explicit StartingGuard(bool& starting) : starting_(starting) { starting_ = true; }
  ~StartingGuard() { starting_ = false; }
  StartingGuard(const StartingGuard&) = delete;
  StartingGuard& operator=(const StartingGuard&) = delete;

 private:
  bool& starting_;
};

struct SeriesRun {
  rt::ValueList items;
  CToolAsync::Iterator iterator;
  Final final;
  size_t completed = 0, started = 0;
  size_t due = 0;  // items a done asked to start that have not started yet
  bool failed = false, starting = false;
};

void startDue(const std::shared_ptr<SeriesRun>& s) {
  if (s->starting) return;  // the loop further up starts it
  StartingGuard guard(s->starting);
  while (s->due > 0 && !s->failed && s->started < s->items.size()) {
    --s->due;
    size_t index = s->started++;
    s->iterator(s->items[index], [s](const Args& args) {
      if (s->failed) return;  // no new item starts after an error
      if (isError(args)) {
        s->failed = true;
        s->final.fail({args[0]});
        return;
      }
      if (++s->completed >= s->items.size()) {
        s->final({nullptr});
        return;
      }
      ++s->due;
      startDue(s);
    });
  }
}

struct LimitRun {
  rt::ValueList items;
  CToolAsync::Iterator iterator;
  Final final;
  size_t limit = 0, completed = 0, started = 0, running = 0;
  bool failed = false, starting = false;
};

void replenish(const std::shared_ptr<LimitRun>& s) {
  if (s->starting) return;  // the loop further up fills the free places
  if (s->completed >= s->items.size()) {
    s->final({});
    return;
  }
  StartingGuard guard(s->starting);
  while (!s->failed && s->running < s->limit && s->started < s->items.size()) {
    ++s->started;
    ++s->running;
    s->iterator(s->items[s->started - 1], [s](const Args& args) {
      if (s->failed) return;  // no new item starts after an error
      if (isError(args)) {
        s->failed = true;
        s->final.fail({args[0]});
        return;
      }
      ++s->completed;
      --s->running;
      if (s->completed >= s->items.size()) {
        s->final({});
      } else {
        replenish(s);
      }
    });
  }
}

}  // namespace

void CToolAsync::eachSeries(const rt::Value& arr, Iterator iterator, Callback callback) {
  auto run = std::make_shared<SeriesRun>();
  run->items = arr.items();
  run->iterator = std::move(iterator);
  run->final = Final(std::move(callback));
  if (run->items.empty()) {
    run->final({});
    return;
  }
  run->due = 1;
  startDue(run);
}

void CToolAsync::eachLimit(const rt::Value& arr, int limit, Iterator iterator, Callback callback) {
  auto run = std::make_shared<LimitRun>();
  run->items = arr.items();
  run->iterator = std::move(iterator);
  run->final = Final(std::move(callback));
  if (run->items.empty() || limit <= 0) {
    run->final({});
    return;
  }
  run->limit = static_cast<size_t>(limit);
  replenish(run);
}

void CToolAsync::_asyncMap(EachFn eachfn, const rt::Value& arr, Iterator iterator, Callback callback) {
  auto results = rt::Value::array();
  rt::Value records = rt::Value::array();
  size_t i = 0;
  for (const auto& item : arr.items())
    records.push(rt::Value::object({{"index", static_cast<double>(i++)}, {"value", item}}));
  eachfn(
      records,
      [iterator, results](const rt::Value& record, Done done) {
        size_t index = static_cast<size_t>(record["index"].asNumber());
        iterator(record["value"], [results, index, done](const Args& args) {
          results.setAt(index, args.size() > 1 ? args[1] : rt::Value());
          done({args.empty() ? rt::Value() : args[0]});
        });
      },
      [callback, results](const Args& args) {
        if (callback) callback({args.empty() ? rt::Value() : args[0], results});
      });
}

void CToolAsync::map(const rt::Value& arr, Iterator iterator, Callback callback) {
  _asyncMap(&CToolAsync::each, arr, std::move(iterator), std::move(callback));
}

void CToolAsync::mapSeries(const rt::Value& arr, Iterator iterator, Callback callback) {
  _asyncMap(&CToolAsync::eachSeries, arr, std::move(iterator), std::move(callback));
}

void CToolAsync::_parallel(EachFn eachfn, const std::vector<Task>& tasks, Callback callback) {
  // The tasks are the items of the map, by position.
  auto list = std::make_shared<std::vector<Task>>(tasks);
  rt::Value positions = rt::Value::array();
  for (size_t i = 0; i < list->size(); ++i) positions.push(static_cast<double>(i));
  auto final = std::make_shared<Final>(std::move(callback));
  _asyncMap(
      eachfn, positions,
      [list](const rt::Value& position, Done d) {
        const Task& task = (*list)[static_cast<size_t>(position.asNumber())];
        if (!task) return;  // never completes, as an entry that is not a function
        task([d](const Args& args) { d({args.empty() ? rt::Value() : args[0], resultOf(args)}); });
      },
      [final](const Args& args) { (*final)(args); });
}

void CToolAsync::_parallel(EachFn eachfn, const NamedTasks& tasks, Callback callback) {
  auto named = std::make_shared<NamedTasks>(tasks);
  auto results = rt::Value::object();
  rt::Value positions = rt::Value::array();
  for (size_t i = 0; i < named->size(); ++i) positions.push(static_cast<double>(i));
  auto final = std::make_shared<Final>(std::move(callback));
  eachfn(
      positions,
      [named, results](const rt::Value& position, Done d) {
        const auto& [name, task] = (*named)[static_cast<size_t>(position.asNumber())];
        if (!task) return;
        std::string key = name;
        task([d, results, key](const Args& args) {
          results.set(key, resultOf(args));
          d({args.empty() ? rt::Value() : args[0]});
        });
      },
      [final, results](const Args& args) {
        (*final)({args.empty() ? rt::Value() : args[0], results});
      });
}

void CToolAsync::parallel(const std::vector<Task>& tasks, Callback callback) {
  _parallel(&CToolAsync::each, tasks, std::move(callback));
}
void CToolAsync::parallel(const NamedTasks& tasks, Callback callback) {
  _parallel(&CToolAsync::each, tasks, std::move(callback));
}
void CToolAsync::series(const std::vector<Task>& tasks, Callback callback) {
  _parallel(&CToolAsync::eachSeries, tasks, std::move(callback));
}
void CToolAsync::series(const NamedTasks& tasks, Callback callback) {
  _parallel(&CToolAsync::eachSeries, tasks, std::move(callback));
}

void CToolAsync::setImmediate(std::function<void()> callback) {
  rt::setTimeout(rt::Loop::Callback(std::move(callback)), 0);
}

CToolAsync::Stepper CToolAsync::iterator(std::vector<std::function<void(const Args&)>> tasks) {
  Stepper s;
  s.tasks_ = std::make_shared<const std::vector<std::function<void(const Args&)>>>(std::move(tasks));
  return s;
}

CToolAsync::Stepper CToolAsync::Stepper::operator()(const Args& args) const {
  if (!*this) return Stepper();
  const auto& task = (*tasks_)[index_];
  Stepper following = next();
  if (task) task(args);
  return following;
}

CToolAsync::Stepper CToolAsync::Stepper::next() const {
  Stepper s;
  if (tasks_ && index_ + 1 < tasks_->size()) {
    s.tasks_ = tasks_;
    s.index_ = index_ + 1;
  }
  return s;
}

void CToolAsync::waterfall(const std::vector<ChainTask>& tasks, Callback callback) {
  auto final = std::make_shared<Final>(std::move(callback));
  if (tasks.empty()) {
    (*final)({});
    return;
  }
  auto list = std::make_shared<const std::vector<ChainTask>>(tasks);
  // The wrapper around the task at index i: on success, runs that task on a later turn with the
  // results, and a done that is the wrapper of the next task (or the final callback after the last).
  auto wrap = std::make_shared<std::function<Done(size_t)>>();
  std::weak_ptr<std::function<Done(size_t)>> weakWrap = wrap;
  *wrap = [list, final, weakWrap](size_t i) -> Done {
    auto wrapper = weakWrap.lock();
    return [list, final, wrapper, i](const Args& args) {
      if (isError(args)) {
        final->fail(args);
        return;
      }
      Args rest = args.empty() ? Args() : Args(args.begin() + 1, args.end());
      Done next = i + 1 < list->size() ? (*wrapper)(i + 1) : Done([final](const Args& a) { (*final)(a); });
      setImmediate([list, i, rest, next] {
        if ((*list)[i]) (*list)[i](rest, next);
      });
    };
  };
  (*wrap)(0)({});
}
