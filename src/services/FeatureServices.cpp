/*
 * Looks up a module by name, giving null while the engine or its module manager is absent.
 */
#include "services/FeatureServices.h"

#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"

std::shared_ptr<CModuleBase> registeredModule(const std::string& name) {
  auto* engine = CEngine::sharedEngine();
  auto modules = engine ? engine->moduleManager() : nullptr;
  return modules ? modules->getModule(name) : nullptr;
}
