// The quests subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include <functional>

#include "kernel/CModuleBase.h"
#include "startup/FeatureServices.h"
#include "startup/GameInitServices.h"

class CModuleAchListener : public CModuleBase {
  KESTROVE_CLASS(CModuleAchListener, CModuleBase, "kestrove.quests")
 public:
  CModuleAchListener() : CModuleBase("CModuleAchListener") {}
};

class CModuleAchViewerStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleAchViewerStarling, CModuleBase, "kestrove.quests")
 public:
  CModuleAchViewerStarling() : CModuleBase("CModuleAchViewerStarling") {}
};

class CModuleCheckin : public CModuleBase {
  KESTROVE_CLASS(CModuleCheckin, CModuleBase, "kestrove.quests")
 public:
  CModuleCheckin() : CModuleBase("CModuleCheckin") {}
};

// The bounty tasks. So far only what game initialisation asks of it: the published and current task
// lists, filled by getDailyTask. The task screen and the new-task dialog are not built yet: showNewTask
// logs the new tasks, empties the list and calls back.
class CModuleTask : public CModuleBase, public IDailyTaskStarter {
  KESTROVE_CLASS(CModuleTask, CModuleBase, "kestrove.quests")
 public:
  CModuleTask() : CModuleBase("CModuleTask") {}
  // Empties the three task lists (before every login).
  void initData();

  void addFirstTask(std::function<void()> cb) override;
  // The overlay around "main.dailyHandler.getTasks"; on success the reply's newTasks (none when missing)
  // are appended to the new and the current tasks; on failure errmsg goes to the debug log.
  void getDailyTask(std::function<void(const rt::Value& reply)> cb) override;
  void showNewTask(std::function<void()> cb) override;
  // "main.dailyHandler.publishFirstTask", "publishQISHITask" and "requireTasks" behind the overlay.
  void giveFirstTask(std::function<void()> cb) override;
  void giveQISHITask(std::function<void()> cb) override;
  void requireTasks(std::function<void()> cb) override;
  // Logs the current tasks (their panel is not built yet), then cb.
  void showCurrentTaskFromLocal(std::function<void()> cb) override;

  const rt::Value& newTasks() const { return _newTasks; }
  void newTasks(const rt::Value& list) { _newTasks = list; }
  const rt::Value& currentTasks() const { return _currentTasks; }
  // Set once a fetch brought new tasks; stays set for the run.
  bool mhasNewTask() const override { return _mhasNewTask; }

 private:
  bool _mhasNewTask = false;
  rt::Value _newTasks = rt::Value::array();
  rt::Value _currentTasks = rt::Value::array();
  rt::Value _completeTasks = rt::Value::array();
};

// The daily activity tasks. So far only the game start's preparation of the day's tasks.
class CModuleActiveTask : public CModuleBase, public IActiveTaskStarter {
  KESTROVE_CLASS(CModuleActiveTask, CModuleBase, "kestrove.quests")
 public:
  CModuleActiveTask() : CModuleBase("CModuleActiveTask") {}
  // The overlay around "main.activeTaskHandler.initTasks"; the outcome is only logged; cb runs once.
  void initActiveTask(std::function<void()> cb) override;
};

class CModuleBoard : public CModuleBase {
  KESTROVE_CLASS(CModuleBoard, CModuleBase, "kestrove.quests")
 public:
  CModuleBoard() : CModuleBase("CModuleBoard") {}
};

// The event card selection, not built yet: records each entry ({bf, af, adv}).
class CModuleEventCardSelect : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleEventCardSelect, CModuleBase, "kestrove.quests")
 public:
  CModuleEventCardSelect() : CModuleRecordingPlaceholder("CModuleEventCardSelect") {}
};
