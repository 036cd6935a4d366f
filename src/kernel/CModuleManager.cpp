/*
 * Keeps three registries, for modules, states and data modules, on one shared template that
 * creates, stores and removes objects by name. A manager is itself a module: its onInit creates
 * the table, so it must be initialised before anything can be registered. The enter calls
 * initialise an object on demand and then run its own lifecycle steps. Refusals are reported by a
 * false or null result, mostly with a debug log line, not by an exception.
 */
#include "kernel/CModuleManager.h"

#include "kernel/CToolLog.h"

namespace {
// The texts are given by position, so their order has to follow the fields of CRegistryTexts. Only
// the module set has different texts for a failed registration and a failed lookup before
// initialisation.
const CRegistryTexts kModuleTexts{"CModuleManagerBase没有初始化", "CModuleManager没有初始化",
                                  "该模块无法被动态创建:",        "该模块已注册:",
                                  "模块名称应该为字符串",         "取消注册失败，该模块不存在:"};
const CRegistryTexts kStateTexts{"CStateManager没有初始化", "CStateManager没有初始化",
                                 "该状态无法被动态创建:",   "该状态已注册:",
                                 "状态名称应该为字符串",    "取消注册失败，该状态不存在:"};
const CRegistryTexts kDataTexts{"CDataManager没有初始化", "CDataManager没有初始化",
                                "该模块无法被动态创建:",  "该模块已注册:",
                                "模块名称应该为字符串",   "取消注册失败，该模块不存在:"};

void log(const std::string& text) { CToolLog::o()->debug(text); }
}  // namespace

// Turns reg into an object in one of three ways: a text is looked up as a class name and
// instantiated, a ClassRef is instantiated, and anything else must already be an object of type T.
// An unknown class or an object of another kind leaves obj null and is refused below.
template <class T>
bool CRegistryBase<T>::doRegister(const rt::Value& reg, const CRegistryTexts& texts) {
  if (!isInit() || !_table) {
    log(texts.notInitRegister);
    return false;
  }
  std::shared_ptr<T> obj;
  if (reg.isString()) {
    if (const rt::ClassInfo* info = rt::findClass(reg.asString()))
      obj = std::dynamic_pointer_cast<T>(info->create());
  } else if (auto cls = reg.as<rt::ClassRef>()) {
    obj = std::dynamic_pointer_cast<T>(cls->info().create());
  } else {
    obj = reg.as<T>();
  }
  if (!obj) {
    log(texts.cannotCreate + reg.toString());
    return false;
  }
  // The key is the object's own name(), not the class name it was made from. A second object with
  // a taken name is refused and the first one stays.
  const std::string name = obj->name();
  if (_table->get(name)) {
    log(texts.alreadyRegistered + name);
    return false;
  }
  _table->put(name, obj);
  // Called after the object is stored, so the hook can already find it in the table.
  onRegistered(obj);
  return true;
}

template <class T>
bool CRegistryBase<T>::doUnregister(const rt::Value& reg, const CRegistryTexts& texts) {
  if (!reg.isString()) {
    log(texts.nameNotText);
    return false;
  }
  if (_table) {
    // obj keeps the object alive through onUnregistered even when the table held the last
    // reference. Neither exit nor destroy is run here; a caller that needs them must call them
    // before unregistering.
    if (auto obj = _table->get(reg.asString())) {
      _table->put(reg.asString(), nullptr);
      onUnregistered(obj);
      return true;
    }
  }
  log(texts.unregisterFailed + reg.asString());
  return false;
}

// The template bodies live in this source file, so a registry for another type needs its own
// instantiation line here.
template class CRegistryBase<CModuleBase>;
template class CRegistryBase<CStateBase>;
template class CRegistryBase<CDataModuleBase>;

// ---- modules --------------------------------------------------------------------------------------------

void CModuleManager::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  // Replaces any existing table, so initialising the manager again after a destroy starts with no
  // registered modules.
  _table.emplace();
}

bool CModuleManager::register_(const rt::Value& reg) { return doRegister(reg, kModuleTexts); }
bool CModuleManager::unregister(const rt::Value& reg) { return doUnregister(reg, kModuleTexts); }

void CModuleManager::onRegistered(const std::shared_ptr<CModuleBase>& m) {
  // The module stores its owner weakly, so manager and module do not keep each other alive.
  m->owner(std::static_pointer_cast<CModuleBase>(shared_from_this()));
}

void CModuleManager::onUnregistered(const std::shared_ptr<CModuleBase>& m) { m->owner(nullptr); }

std::shared_ptr<CModuleBase> CModuleManager::getModule(const std::string& name) const {
  if (!isInit() || !_table) {
    log(kModuleTexts.notInitLookup);
    return nullptr;
  }
  return _table->get(name);
}

std::vector<std::string> CModuleManager::moduleNames() const {
  // Answers an empty list before initialisation, without the log line that getModule writes.
  return isInit() && _table ? _table->names() : std::vector<std::string>{};
}

namespace {
std::shared_ptr<CModuleBase> lookup(const std::optional<CRegistryTable<CModuleBase>>& table,
                                    const std::string& name, const char* failure) {
  auto m = table ? table->get(name) : nullptr;
  if (!m) log(failure + name);
  return m;
}
}  // namespace

bool CModuleManager::initModule(const std::string& moduleName, const rt::Value& params) {
  auto m = lookup(_table, moduleName, "初始化模块失败，该模块不存在:");
  if (!m) return false;
  // The result is true even if the module was already initialised; init() then returns without
  // running onInit.
  m->init(params);
  return true;
}

bool CModuleManager::enterModule(const std::string& moduleName, const rt::Value& params) {
  auto m = lookup(_table, moduleName, "进入模块失败，该模块不存在:");
  if (!m) return false;
  // The same params reach both onInit and onEnter on a first entry; later entries pass them to
  // onEnter only, until a destroy clears the init flag.
  if (!m->isInit()) m->init(params);
  m->enter(params);
  return true;
}

bool CModuleManager::exitModule(const std::string& moduleName, const rt::Value& params) {
  auto m = lookup(_table, moduleName, "退出模块失败，该模块不存在:");
  if (!m) return false;
  m->exit(params);
  return true;
}

bool CModuleManager::destroyModule(const std::string& moduleName, const rt::Value& params) {
  auto m = lookup(_table, moduleName, "销毁模块失败，该模块不存在:");
  if (!m) return false;
  // The module stays in the table and is not exited first. A later enterModule finds isInit()
  // false and initialises it again.
  m->destroy(params);
  return true;
}

// ---- states -----------------------------------------------------------------------------------------------

void CStateManager::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  _table.emplace();
  _currentStateName.clear();
}

bool CStateManager::register_(const rt::Value& reg) { return doRegister(reg, kStateTexts); }
bool CStateManager::unregister(const rt::Value& reg) { return doUnregister(reg, kStateTexts); }

// Enters a state without leaving the current one; changeState is the call that does both.
bool CStateManager::enterState(const std::string& name, const rt::Value& params) {
  auto s = _table ? _table->get(name) : nullptr;
  if (!s) {
    log("进入状态失败，该状态不存在:" + name);
    return false;
  }
  if (!s->isInit()) s->init(params);
  // Recorded before the hook runs. If onEnter of A itself changes to B, the inner call records B,
  // and the return to A's entry does not overwrite it.
  _currentStateName = name;
  s->enter(params);
  return true;
}

bool CStateManager::exitState(const std::string& name, const rt::Value& params) {
  auto s = _table ? _table->get(name) : nullptr;
  if (!s) return false;
  s->exit(params);
  _currentStateName.clear();
  return true;
}

// Checks the target first, so an unknown name leaves the current state untouched. Both steps
// receive null, whatever params the caller passes. Changing to the current state exits and enters
// it again without another init, since exit does not clear the init flag.
bool CStateManager::changeState(const std::string& name, const rt::Value&) {
  if (!(_table && _table->get(name))) {
    log("切换状态失败，该状态不存在:" + name);
    return false;
  }
  // The result is ignored on purpose of the flow: when there is no state to leave, the new one is
  // still entered.
  exitState(_currentStateName, nullptr);
  enterState(name, nullptr);
  return true;
}

bool CStateManager::hasState(const std::string& name) const {
  if (!isInit() || !_table) {
    log(kStateTexts.notInitLookup);
    return false;
  }
  return _table->get(name) != nullptr;
}

std::shared_ptr<CStateBase> CStateManager::getState(const std::string& name) const {
  if (!isInit() || !_table) {
    log(kStateTexts.notInitLookup);
    return nullptr;
  }
  return _table->get(name);
}

// ---- data modules -----------------------------------------------------------------------------------------

void CDataManager::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  _table.emplace();
}

bool CDataManager::register_(const rt::Value& reg) { return doRegister(reg, kDataTexts); }
bool CDataManager::unregister(const rt::Value& reg) { return doUnregister(reg, kDataTexts); }

bool CDataManager::enterDataModule(const std::string& name, const rt::Value& params) {
  auto d = _table ? _table->get(name) : nullptr;
  if (!d) {
    log("进入模块失败，该模块不存在:" + name);
    return false;
  }
  if (!d->isInit()) d->init(params);
  d->enter(params);
  return true;
}

// Unlike exitModule and exitState, this also destroys, so the next enterDataModule runs onInit
// again. The data module itself stays registered. An unknown name answers false without a log
// line.
bool CDataManager::exitDataModule(const std::string& name, const rt::Value& params) {
  auto d = _table ? _table->get(name) : nullptr;
  if (!d) return false;
  d->exit(params);
  // Must follow exit, so that onExit still runs while isInit() is true.
  d->destroy(params);
  return true;
}

bool CDataManager::hasDataModule(const std::string& name) const {
  if (!isInit() || !_table) {
    log(kDataTexts.notInitLookup);
    return false;
  }
  return _table->get(name) != nullptr;
}

// Returns the registered object whether or not it has been initialised or entered; only the
// manager's own state is checked.
std::shared_ptr<CDataModuleBase> CDataManager::getDataModule(const std::string& name) const {
  if (!isInit() || !_table) {
    log(kDataTexts.notInitLookup);
    return nullptr;
  }
  return _table->get(name);
}
