// For feature fixtures: a module of the shared engine by its registered name, and a stand-in put in the place
// of the module registered under a name.
#pragma once

#include <memory>
#include <string>

#include "kernel/CEngine.h"
#include "kernel/CModuleBase.h"
#include "kernel/CModuleManager.h"

struct RegisteredModules {
  // The module registered under name, as M (null when there is none or it is no M).
  template <class M = CModuleBase>
  static std::shared_ptr<M> module(const std::string& name) {
    return std::dynamic_pointer_cast<M>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  // A new C registered in place of the module registered under name.
  template <class C>
  static void install(const char* name) {
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value(name));
    manager->template register_<C>();
  }
};
