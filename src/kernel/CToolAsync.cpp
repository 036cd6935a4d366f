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

void CToolAsync::eachSeries(const rt::Value& arr, Iterator iterator, Callback callback) {
  struct State {
    rt::ValueList items;
    Iterator iterator;
    Final final;
    size_t completed = 0;
  };
  auto state = std::make_shared<State>();
  state->items = arr.items();
  state->iterator = std::move(iterator);
  state->final = Final(std::move(callback));
  if (state->items.empty()) {
    state->final({});
    return;
  }
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [state, weakStep] {
    auto self = weakStep.lock();
    state->iterator(state->items[state->completed], [state, self](const Args& args) {
      if (isError(args)) {
        state->final.fail({args[0]});
        return;
      }
      if (++state->completed >= state->items.size()) {
        state->final({nullptr});
      } else {
        (*self)();
      }
    });
  };
  (*step)();
}

void CToolAsync::eachLimit(const rt::Value& arr, int limit, Iterator iterator, Callback callback) {
  struct State {
    rt::ValueList items;
    Iterator iterator;
    Final final;
    size_t limit = 0, completed = 0, started = 0, running = 0;
    bool failed = false;
    std::function<void()> replenish;
  };
  auto state = std::make_shared<State>();
  state->items = arr.items();
  state->iterator = std::move(iterator);
  state->final = Final(std::move(callback));
  if (state->items.empty() || limit <= 0) {
    state->final({});
    return;
  }
  state->limit = static_cast<size_t>(limit);
  std::weak_ptr<State> weak = state;
  state->replenish = [weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->completed >= s->items.size()) {
      s->final({});
      return;
    }
    while (s->running < s->limit && s->started < s->items.size()) {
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
          s->replenish();
        }
      });
    }
  };
  state->replenish();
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
