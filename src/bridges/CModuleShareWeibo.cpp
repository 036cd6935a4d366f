#include "bridges/CModuleShareWeibo.h"

#include <utility>

#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"

void CModuleShareWeibo::onEnter(const rt::Value& params) {
  _entries.push_back(params);
  _callback = params.isObject() ? params.get("callback") : rt::Value();
  CToolLog::o()->info("share: " + (params.isObject() ? params.get("defaultTxt").toString() : std::string()));
  _leave = rt::TimerHandle::timeout([] { CEngine::exitModule("CModuleShareWeibo"); }, 0);
}

void CModuleShareWeibo::onExit(const rt::Value&) {
  _leave.cancel();
  rt::Value callback = std::exchange(_callback, rt::Value());
  if (callback.isFunction()) callback.call();
}
