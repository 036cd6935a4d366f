#include "quests/QuestsModules.h"

#include <memory>

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace {

// A reply fails when it has an errcode other than 0.
bool failed(const rt::Value& reply) {
  rt::Value code = reply.get("errcode");
  return !code.isUndefined() && !rt::Value::looseEquals(code, 0);
}

}  // namespace

void CModuleTask::initData() {
  CToolLog::o()->debug("CModuleTask initData");
  _newTasks = rt::Value::array();
  _currentTasks = rt::Value::array();
  _completeTasks = rt::Value::array();
}

void CModuleTask::addFirstTask(std::function<void()> cb) {
  if (cb) cb();
}

void CModuleTask::getDailyTask(std::function<void(const rt::Value& reply)> cb) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleTask> weak = std::static_pointer_cast<CModuleTask>(shared_from_this());
  CRemoteCall::o()->request("main.dailyHandler.getTasks", rt::Value::object(),
                            CRemoteCall::Action([weak, cb](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = weak.lock();
                              if (self && !failed(reply)) {
                                rt::Value added = reply.get("newTasks");
                                if (!added.isArray()) {
                                  if (!added.isNullish())
                                    CToolLog::o()->warn("CModuleTask.getDailyTask: newTasks is no list");
                                  added = rt::Value::array();
                                }
                                for (const rt::Value& task : added.items()) self->_newTasks.push(task);
                                if (!self->_newTasks.empty()) self->_mhasNewTask = true;
                                for (const rt::Value& task : added.items()) self->_currentTasks.push(task);
                              } else if (self) {
                                CToolLog::o()->debug(reply.get("errmsg"), true);
                              }
                              if (cb) cb(reply);
                            }));
}

void CModuleTask::showNewTask(std::function<void()> cb) {
  if (!_newTasks.empty()) {
    CToolLog::o()->info("CModuleTask: new tasks (their dialog is not built yet): " +
                        rt::JSON::stringify(_newTasks));
    _newTasks = rt::Value::array();
  }
  if (cb) cb();
}

namespace {

// Sends route behind the overlay; then takes the overlay down, gives the reply to onReply and calls cb,
// once, whatever the reply is.
void taskRequest(const char* route, std::function<void(const rt::Value&)> onReply, std::function<void()> cb) {
  CEngine::enterModule("CModuleNetworkLoading");
  CRemoteCall::o()->request(route, rt::Value::object(),
                            CRemoteCall::Action([onReply = std::move(onReply), cb = std::move(cb)](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (onReply) onReply(reply);
                              if (cb) cb();
                            }));
}

}  // namespace

void CModuleTask::giveFirstTask(std::function<void()> cb) {
  taskRequest("main.dailyHandler.publishFirstTask", nullptr, std::move(cb));
}

void CModuleTask::giveQISHITask(std::function<void()> cb) {
  std::weak_ptr<CModuleTask> weak = std::static_pointer_cast<CModuleTask>(shared_from_this());
  taskRequest(
      "main.dailyHandler.publishQISHITask",
      [weak](const rt::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (failed(reply)) {
          CToolLog::o()->debug(reply.get("errmsg"), true);
          return;
        }
        rt::Value task = reply.get("task");
        if (task.isArray()) {
          self->_currentTasks = task;
        } else {
          CToolLog::o()->warn("CModuleTask.giveQISHITask: task is no list; the current tasks stay");
        }
      },
      std::move(cb));
}

void CModuleTask::requireTasks(std::function<void()> cb) {
  std::weak_ptr<CModuleTask> weak = std::static_pointer_cast<CModuleTask>(shared_from_this());
  taskRequest(
      "main.dailyHandler.requireTasks",
      [weak](const rt::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (!reply.isArray()) {
          CToolLog::o()->warn("CModuleTask.requireTasks: the reply is no task list");
          return;
        }
        for (const rt::Value& task : reply.items()) self->_newTasks.push(task);
        self->showNewTask(nullptr);
      },
      std::move(cb));
}

void CModuleTask::showCurrentTaskFromLocal(std::function<void()> cb) {
  if (!_currentTasks.empty())
    CToolLog::o()->info("CModuleTask: current tasks (their panel is not built yet): " +
                        rt::JSON::stringify(_currentTasks));
  if (cb) cb();
}

void CModuleActiveTask::initActiveTask(std::function<void()> cb) {
  CEngine::enterModule("CModuleNetworkLoading");
  CRemoteCall::o()->request(
      "main.activeTaskHandler.initTasks", rt::Value::object(),
      CRemoteCall::Action([cb](const rt::Value& reply) {
        if (rt::Value::looseEquals(reply.get("errcode"), 0)) {
          CToolLog::o()->debug("初始化活跃人物成功");
        } else {
          CToolLog::o()->debug("初始化活跃任务失败. err:" + reply.get("err").toString());
        }
        CEngine::exitModule("CModuleNetworkLoading");
        if (cb) cb();
      }));
}
