// The three registries: modules, states (which also know the current state) and data modules.
// Each keys its objects by the name the object's constructor gives; failures are logged and answered
// with false, never thrown.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"

// Name table shared by the registries: keeps registration order; an unregistered name keeps its key
// with a null entry.
template <class T>
class CRegistryTable {
 public:
  std::shared_ptr<T> get(const std::string& name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second;
  }
  bool contains(const std::string& name) const { return map_.count(name) != 0; }
  void put(const std::string& name, std::shared_ptr<T> obj) {
    if (!map_.count(name)) order_.push_back(name);
    map_[name] = std::move(obj);
  }
  // Names with a live entry, in registration order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& n : order_)
      if (get(n)) out.push_back(n);
    return out;
  }

 private:
  std::map<std::string, std::shared_ptr<T>> map_;
  std::vector<std::string> order_;
};

// The texts a registry logs.
struct CRegistryTexts {
  const char* notInitRegister;
  const char* notInitLookup;
  const char* cannotCreate;
  const char* alreadyRegistered;
  const char* nameNotText;
  const char* unregisterFailed;
};

// Registration common to the three registries.
template <class T>
class CRegistryBase : public CModuleBase {
 public:
  using CModuleBase::CModuleBase;
  std::vector<std::string> registeredNames() const {
    return _table ? _table->names() : std::vector<std::string>{};
  }

 protected:
  bool doRegister(const rt::Value& reg, const CRegistryTexts& texts);
  bool doUnregister(const rt::Value& reg, const CRegistryTexts& texts);
  // Called with each newly registered object (the module registry sets the owner).
  virtual void onRegistered(const std::shared_ptr<T>&) {}
  virtual void onUnregistered(const std::shared_ptr<T>&) {}

  std::optional<CRegistryTable<T>> _table;
};

class CModuleManager : public CRegistryBase<CModuleBase>, public IGameModuleManager {
  KESTROVE_CLASS(CModuleManager, CModuleBase, "vuxt.engine.module")
 public:
  CModuleManager() : CRegistryBase("CModuleManagerBase") {}

  bool initModule(const std::string& moduleName, const rt::Value& params = nullptr) override;
  bool enterModule(const std::string& moduleName, const rt::Value& params = nullptr) override;
  bool exitModule(const std::string& moduleName, const rt::Value& params = nullptr) override;
  bool destroyModule(const std::string& moduleName, const rt::Value& params = nullptr) override;
  bool register_(const rt::Value& reg) override;
  bool unregister(const rt::Value& reg) override;
  std::shared_ptr<CModuleBase> getModule(const std::string& name) const;
  // The registered modules' names, in registration order (none before init).
  std::vector<std::string> moduleNames() const;
  // Registers a class by its class table.
  template <class C>
  bool register_() {
    return register_(rt::ClassRef::of(C::cls()));
  }

 protected:
  void onInit(const rt::Value& params) override;
  void onRegistered(const std::shared_ptr<CModuleBase>& m) override;
  void onUnregistered(const std::shared_ptr<CModuleBase>& m) override;
};

class CStateManager : public CRegistryBase<CStateBase>, public IRegister {
  KESTROVE_CLASS(CStateManager, CModuleBase, "vuxt.engine.state")
 public:
  CStateManager() : CRegistryBase("CStateManager") {}

  bool register_(const rt::Value& reg) override;
  bool unregister(const rt::Value& reg) override;
  template <class C>
  bool register_() {
    return register_(rt::ClassRef::of(C::cls()));
  }
  bool enterState(const std::string& name, const rt::Value& params = nullptr);
  bool exitState(const std::string& name, const rt::Value& params = nullptr);
  bool changeState(const std::string& name, const rt::Value& params = nullptr);
  bool hasState(const std::string& name) const;
  std::shared_ptr<CStateBase> getState(const std::string& name) const;
  std::string currentStateName() const { return _currentStateName; }
  std::shared_ptr<CStateBase> currentState() const { return getState(_currentStateName); }

 protected:
  void onInit(const rt::Value& params) override;

 private:
  std::string _currentStateName;
};

class CDataManager : public CRegistryBase<CDataModuleBase>, public IRegister {
  KESTROVE_CLASS(CDataManager, CModuleBase, "vuxt.engine.data")
 public:
  CDataManager() : CRegistryBase("CDataManager") {}

  bool register_(const rt::Value& reg) override;
  bool unregister(const rt::Value& reg) override;
  template <class C>
  bool register_() {
    return register_(rt::ClassRef::of(C::cls()));
  }
  bool enterDataModule(const std::string& name, const rt::Value& params = nullptr);
  bool exitDataModule(const std::string& name, const rt::Value& params = nullptr);
  bool hasDataModule(const std::string& name) const;
  std::shared_ptr<CDataModuleBase> getDataModule(const std::string& name) const;

 protected:
  void onInit(const rt::Value& params) override;
};
