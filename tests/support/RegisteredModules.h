// For feature fixtures: a module of the shared engine by its registered name, a stand-in put in the place
// of the module registered under a name, and a recording stand-in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CEngine.h"
#include "kernel/CModuleBase.h"
#include "kernel/CModuleManager.h"

// Stands in for a module by name: keeps the parameters of each entry and counts the exits.
class RecordingModule : public CModuleBase {
 public:
  explicit RecordingModule(std::string name) : CModuleBase(std::move(name)) {}
  std::vector<rt::Value> entered;
  int exits = 0;

 protected:
  void onEnter(const rt::Value& params) override { entered.push_back(params); }
  void onExit(const rt::Value&) override { ++exits; }
};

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
  // A recording stand-in registered in place of the module registered under name.
  static std::shared_ptr<RecordingModule> record(const std::string& name) {
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value(name));
    auto m = std::make_shared<RecordingModule>(name);
    manager->register_(rt::Value(m));
    return m;
  }
};
