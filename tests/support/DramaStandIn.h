// For feature fixtures: a stand-in for the dialogue module ("CModuleDRAMA") that keeps each entry's
// {dramaID} and calls the entry's callback standInMs() of loop time later.
#pragma once

#include <memory>
#include <vector>

#include "kernel/CEngine.h"
#include "kernel/CModuleBase.h"
#include "kernel/CModuleManager.h"
#include "rt/Loop.h"
#include "rt/Value.h"

class DramaStandIn : public CModuleBase {
 public:
  DramaStandIn() : CModuleBase("CModuleDRAMA") {}
  static double standInMs() { return 1000; }
  // A new stand-in registered in place of the module registered as "CModuleDRAMA".
  static std::shared_ptr<DramaStandIn> install() {
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleDRAMA"));
    auto drama = std::make_shared<DramaStandIn>();
    manager->register_(rt::Value(drama));
    return drama;
  }
  const std::vector<rt::Value>& entries() const { return _entries; }

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    _entries.push_back(rt::Value::object({{"dramaID", params.isObject() ? params.get("dramaID") : rt::Value()}}));
    rt::Value callback = params.isObject() ? params.get("callback") : rt::Value();
    if (callback.isFunction())
      _timers.push_back(rt::TimerHandle::timeout(rt::Loop::Callback([callback] { callback.call(); }), standInMs()));
  }

 private:
  std::vector<rt::Value> _entries;
  std::vector<rt::TimerHandle> _timers;
};
