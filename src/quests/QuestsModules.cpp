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
