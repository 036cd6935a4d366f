/*
 * Loads the dailytask table into a dictionary and answers lookups from it. The instance sits in a
 * holder taken from the current GameSlot; the holder's flag is raised by inst() alone, so a
 * construction elsewhere fails the constructor's check.
 */
#include "quests/TaskConfigHelper.h"

#include <memory>

#include "assets/JsonManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"

namespace {
struct TaskConfigHolder {
  std::shared_ptr<TaskConfigHelper> inst;
  bool making = false;
};
TaskConfigHolder& taskConfigHolder() {
  return GameSlot::current().single<TaskConfigHolder>([] { return std::make_shared<TaskConfigHolder>(); });
}
}  // namespace

TaskConfigHelper& TaskConfigHelper::inst() {
  TaskConfigHolder& h = taskConfigHolder();
  if (!h.inst) {
    h.making = true;
    try {
      h.inst = std::make_shared<TaskConfigHelper>();
    } catch (...) {
      // Lowers the flag before the error goes on; left raised, it would let a direct construction
      // pass.
      h.making = false;
      throw;
    }
    h.making = false;
  }
  return *h.inst;
}

void TaskConfigHelper::resetInstance() { taskConfigHolder().inst = nullptr; }

TaskConfigHelper::TaskConfigHelper() {
  if (!taskConfigHolder().making || taskConfigHolder().inst) throw rt::Error("s error");
  init();
}

void TaskConfigHelper::init() {
  rt::Value rows = JsonManager::o()->getJson("dailytask");
  _dict = rt::Value::object();
  if (!rows.isArray()) {
    CToolLog::o()->warn("TaskConfigHelper: the table dailytask is missing or no list");
    // The dictionary stays empty here, so lookups answer null instead of failing.
    return;
  }
  for (const rt::Value& row : rows.items())
    if (row.isObject()) _dict.set(row.get("taskid").toString(), row);
}

rt::Value TaskConfigHelper::getTaskByid(const std::string& taskid) const {
  rt::Value row = _dict.get(taskid);
  return row.isObject() ? row : rt::Value(nullptr);
}
