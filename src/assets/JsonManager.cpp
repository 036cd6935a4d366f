#include "assets/JsonManager.h"

#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolClone.h"

JsonManager* JsonManager::o() {
  static JsonManager instance;
  return &instance;
}

rt::Value JsonManager::getJson(const std::string& name, bool withClone) const {
  rt::Value table = CEngine::assetManager()->getObject(name);
  if (table.isNullish()) return nullptr;
  return withClone ? CToolClone::clone(table) : table;
}
