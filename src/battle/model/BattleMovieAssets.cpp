#include "model/BattleMovieAssets.h"

#include "assets/AssetGroupManager.h"
#include "assets/JsonManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {
struct LoaderSlot {
  BattleMovieLoadController loader;
};
}  // namespace

BattleMovieLoadController* BattleMovieLoadController::o() {
  return &GameSlot::current().single<LoaderSlot>([] { return std::make_shared<LoaderSlot>(); }).loader;
}

void BattleMovieLoadController::loadAssets(std::function<void()> callback) {
  uint64_t load = ++_load;
  std::vector<rt::Value> paths;
  for (const auto& a : _assets.items())
    if (a.isString()) paths.push_back(a);
  auto finish = [this, load, callback] {
    if (load != _load) return;
    _hasLoaded = true;
    if (callback) callback();
  };
  if (paths.empty()) {
    finish();
    return;
  }
  AssetGroupManager::o()->enqueueInGroup(GROUP, paths);
  auto done = std::make_shared<bool>(false);
  AssetGroupManager::o()->loadQueue([finish, done](double ratio) {
    if (ratio < 1 || *done) return;
    *done = true;
    finish();
  });
}

void BattleMovieLoadController::disposeAssets() {
  ++_load;
  AssetGroupManager::o()->disposeAssetsByGroup(GROUP);
  _hasLoaded = false;
}

rt::Value CSoldierAnimManager::getSoldierAnimByID(const std::string& soldierId) {
  rt::Value table = JsonManager::o()->getJson("soldieranim", false);
  if (!table.isArray() || table.size() == 0) {
    CToolLog::o()->debug("soldieranim: no rows");
    return nullptr;
  }
  for (const auto& row : table.items())
    if (row.isObject() && row["id"].toString() == soldierId) return row;
  return table[0];
}
