// What game initialisation asks of the task modules, which live in a feature above it: the modules
// registered as "CModuleTask" and "CModuleActiveTask" implement these, and game initialisation reaches
// them through the module registry.
#pragma once

#include <functional>

#include "rt/Value.h"

class IDailyTaskStarter {
 public:
  virtual ~IDailyTaskStarter() = default;
  // Calls cb (when given) at once.
  virtual void addFirstTask(std::function<void()> cb) = 0;
  // Fetches the tasks published since the last fetch; cb gets the reply, after a failure too.
  virtual void getDailyTask(std::function<void(const rt::Value& reply)> cb) = 0;
  // Shows the newly published tasks, or calls cb (when given) at once when there are none.
  virtual void showNewTask(std::function<void()> cb) = 0;
  // Whether a fetch has brought new tasks (the home screen's task badge).
  virtual bool mhasNewTask() const { return false; }
};

class IActiveTaskStarter {
 public:
  virtual ~IActiveTaskStarter() = default;
  // Asks the server to prepare the day's activity tasks; cb runs once after the reply, whatever it is.
  virtual void initActiveTask(std::function<void()> cb) = 0;
};
