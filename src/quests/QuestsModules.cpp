#include "quests/QuestsModules.h"

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"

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
