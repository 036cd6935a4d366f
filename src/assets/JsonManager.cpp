/*
 * Looks a table up in the default asset manager and returns it, cloned unless the caller declines.
 */
#include "assets/JsonManager.h"

#include "assets/AssetGroupManager.h"
#include "kernel/CToolClone.h"

JsonManager* JsonManager::o() {
  static JsonManager instance;
  return &instance;
}

rt::Value JsonManager::getJson(const std::string& name, bool withClone) const {
  rt::Value table = AssetGroupManager::o()->defaultStarlingAsset()->getObject(name);
  if (table.isNullish()) return nullptr;
  // Without the clone, a caller's changes would reach the shared table.
  return withClone ? CToolClone::clone(table) : table;
}
