// The quests subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"
#include "services/FeatureServices.h"
#include "services/GameInitServices.h"

class ActiveTaskMain;
class TaskItem;
class TaskMainView;
class VFlashLayerScene;

// The bounty tasks ("CModuleTask"): every request of the bounty system and three lists of task records
// (published since last shown, current as last fetched, completions waiting to be shown). The lists
// share their records: a record appended to both is one object, so its isNew shows in both. Entered
// with no parameters it loads "task.swf", fetches the current list and pushes the task screen (a refused
// list, or a reply that is no list, leaves at once and tells the player); leaving pops only a screen it
// pushed. A reply or load that arrives after the module was left builds nothing.
class CModuleTask : public CModuleBase, public IDailyTaskStarter {
  KESTROVE_CLASS(CModuleTask, CModuleBase, "kestrove.quests")
 public:
  static constexpr const char* NAME = "CModuleTask";
  static constexpr const char* COMPLETE_PUSH = "complete_daily_task";
  // Registers the completion push (for the whole run) and empties the lists.
  CModuleTask();
  ~CModuleTask() override;
  // Empties the three task lists (before every login); the static flags stay.
  void initData();

  void addFirstTask(std::function<void()> cb) override;
  // "main.dailyHandler.getTasks": on success the reply's newTasks (a missing list counts as empty) are
  // appended to the new and the current tasks, not de-duplicated; on failure errmsg goes to the debug
  // log. cb gets the reply either way.
  void getDailyTask(std::function<void(const rt::Value& reply)> cb) override;
  // The new-task dialog for the published tasks, each marked new; the list is emptied. cb runs when the
  // dialog closes, or at once when there is nothing to show.
  void showNewTask(std::function<void()> cb) override;
  // The publish requests: on success the new tasks become the reply's task alone. cb (when given) runs
  // after the reply, also after a failure.
  void giveFirstTask(std::function<void()> cb) override;
  void giveQISHITask(std::function<void()> cb) override;
  // The current tasks become a copy of the reply list without its last task 21; cb after any reply.
  void requireTasks(std::function<void()> cb) override;
  // The new-task dialog for the current tasks (those also among the published ones marked new); the
  // current list is emptied. cb when the dialog closes, or at once when there is nothing to show.
  void showCurrentTaskFromLocal(std::function<void()> cb) override;
  bool hasNewTask() const override { return !_newTasks.empty(); }

  // The published tasks' list object itself (not a copy).
  const rt::Value& newTasks() const { return _newTasks; }
  void newTasks(const rt::Value& list) { _newTasks = list; }
  const rt::Value& currentTasks() const { return _currentTasks; }
  const rt::Value& completeTasks() const { return _completeTasks; }
  const rt::Value& enterParam() const { return _enterParam; }
  // Set once a fetch brought new tasks or the new-task dialog opened; stays set for the run.
  bool mhasNewTask() const override { return _mhasNewTask; }

  // "main.dailyHandler.resetTask" for the row's task: on success the row shows the replacing task's
  // definition; on failure a warning is logged and errmsg (else the general failure text) shown. The
  // row hears resetFinished after any reply.
  void resetTask(const std::shared_ptr<TaskItem>& target, const rt::Value& orderid);
  // A completion push: queued, then the newest waiting completion is shown.
  void onTaskComplete(const rt::Value& data);
  // Shows the newest waiting completion: task 21 enters the hero choice (cb is not called), task 1 its
  // dialog continuing to cb, any other its dialog continuing to the next waiting completion.
  void showCompleteTask(std::function<void()> cb);

  const std::shared_ptr<TaskMainView>& mainView() const { return _mainView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::weak_ptr<CModuleTask> weakSelf();
  void onModuleUILoaded(unsigned entry);
  void onModuleRequestComplete(unsigned entry, const rt::Value& reply);
  void publish(const char* route, std::function<void()> cb);
  void listenForCompletions();
  void popTaskDialog(const rt::Value& list, std::function<void()> cb);

  std::shared_ptr<TaskMainView> _mainView;
  std::shared_ptr<VFlashLayerScene> _mainScence;
  rt::Value _enterParam;
  bool _pushed = false;
  bool _mhasNewTask = false;
  rt::Value _newTasks = rt::Value::array();
  rt::Value _currentTasks = rt::Value::array();
  rt::Value _completeTasks = rt::Value::array();
  CRemoteCall::Action _completePush;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  CRemoteCall* _pushChannel = nullptr;
};

// The daily activity tasks ("CModuleActiveTask"): the game start's preparation of the day's tasks, and,
// entered (optionally with {cb}), the activity panel in a scene of its own over the fetched task list
// (with the free-energy row always in it); a list refused, or without its tasks list or activeInfo object,
// leaves at once and tells the player. The panel's box and free-energy claims go through it. Leaving
// pops only a scene it pushed, then calls the entry's cb. Replies and loads after it was left build
// nothing.
class CModuleActiveTask : public CModuleBase, public IActiveTaskStarter {
  KESTROVE_CLASS(CModuleActiveTask, CModuleBase, "kestrove.quests")
 public:
  static constexpr const char* NAME = "CModuleActiveTask";
  CModuleActiveTask() : CModuleBase(NAME) {}
  // The overlay around "main.activeTaskHandler.initTasks"; the outcome is only logged; cb runs once.
  void initActiveTask(std::function<void()> cb) override;
  // Claims the box of that threshold; cb (when given) after any reply. On success the panel's taken
  // thresholds are updated, one reward box per kind rewarded goes up and "event_check_award" goes out.
  void getAward(int luck, std::function<void()> cb);
  // Claims the free energy; cb only on success.
  void getFreeEnergy(std::function<void()> cb);
  // Completes the first row of taskid locally, adds luck to the points and redraws the panel.
  void updateMainViewonFreeEnergy(const rt::Value& luck, const rt::Value& cmpTime, const rt::Value& taskid);
  const rt::Value& enterParam() const { return _enterParam; }
  const rt::Value& taskData() const { return _taskData; }
  const std::shared_ptr<ActiveTaskMain>& mainView() const { return _mainView; }

  // Puts the free-energy state on the first row of task 16, or appends such a row.
  static void handlerFreeEnergyTask(const rt::Value& tasks, const rt::Value& freeEnergy);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::weak_ptr<CModuleActiveTask> weakSelf();
  void onModuleUILoaded(unsigned entry);
  void onModuleRequestComplete(unsigned entry, const rt::Value& reply);

  std::shared_ptr<ActiveTaskMain> _mainView;
  std::shared_ptr<VFlashLayerScene> _mainScence;
  rt::Value _enterParam;
  rt::Value _taskData;
  bool _pushed = false;
};

// Whether the notice board is open: true from the arrival of the board's banner until the board module
// (board/CModuleBoard.h, which reads it as CBoardFlags::inBoard) starts its exit.
struct CBoardFlags {
  static inline bool inBoard = false;
};

