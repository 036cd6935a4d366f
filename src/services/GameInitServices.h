// What game initialisation asks of the task modules, which live in a feature above it: the modules
// registered as "CModuleTask" and "CModuleActiveTask" implement these, and game initialisation reaches
// them through the module registry; and what the check-in asks of game initialisation.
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
  // Whether a fetch has brought new tasks (the home screen's task badge; stays set for the run).
  virtual bool mhasNewTask() const { return false; }
  // Whether published tasks wait to be shown now (none once the new-task dialog has shown them).
  virtual bool hasNewTask() const { return false; }

  // The tutorial's task hand-outs. Each sends its request behind the wait overlay and calls cb (when
  // given) once when the answer is in, also after a failure.
  virtual void giveFirstTask(std::function<void()> cb) = 0;
  // The reply's task becomes the only newly published task.
  virtual void giveQISHITask(std::function<void()> cb) = 0;
  // The reply is the task list itself; it becomes the current task list, then cb.
  virtual void requireTasks(std::function<void()> cb) = 0;
  // Shows the locally kept current tasks, then cb (at once when there is nothing to show).
  virtual void showCurrentTaskFromLocal(std::function<void()> cb) = 0;
  // Set by the story tutorial once the first task has been shown.
  static inline bool isTaskShowed = false;
};

// Game initialisation's daily refresh, offered by the module registered as "CModuleGameInit" (the
// check-in map asks for it when a new day begins).
class IGameDataRefresh {
 public:
  virtual ~IGameDataRefresh() = default;
  // Resends the daily award, the task chain and the activity tasks.
  virtual void reInitGameData() = 0;
};

class IActiveTaskStarter {
 public:
  virtual ~IActiveTaskStarter() = default;
  // Asks the server to prepare the day's activity tasks; cb runs once after the reply, whatever it is.
  virtual void initActiveTask(std::function<void()> cb) = 0;
};
