/*
 * Loads and releases the battle movie's asset group, and looks up soldier animation rows and the
 * names taken from them. The loader and the row dictionary each live in a slot of the current
 * game. A generation number ties a running load to the time before or after a release, so a load
 * overtaken by disposeAssets() cannot mark the assets as loaded.
 */
#include "model/BattleMovieAssets.h"

#include <cctype>
#include <map>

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
  std::vector<rt::Value> paths;
  for (const auto& a : _assets.items())
    if (a.isString()) paths.push_back(a);
  // An empty list counts as loaded, so the callback still comes and a caller waiting for it does
  // not hang.
  if (_hasLoaded || paths.empty()) {
    _hasLoaded = true;
    if (callback) callback();
    return;
  }
  // A load begun at generation 0 finds 1 after a disposeAssets(); the mismatch makes it end
  // silently.
  uint64_t generation = _generation;
  AssetGroupManager::o()->enqueueInGroup(GROUP, paths);
  // Shared by all progress calls of this load, so a ratio of 1 reported twice still calls back
  // once.
  auto done = std::make_shared<bool>(false);
  AssetGroupManager::o()->loadQueue([this, generation, callback, done](double ratio) {
    if (ratio < 1 || *done) return;
    *done = true;
    if (generation != _generation) return;
    _hasLoaded = true;
    if (callback) callback();
  });
}

void BattleMovieLoadController::disposeAssets() {
  ++_generation;
  AssetGroupManager::o()->disposeAssetsByGroup(GROUP);
  _hasLoaded = false;
}

namespace {
struct SoldierAnimSlot {
  bool built = false;
  std::map<std::string, rt::Value> rows;
};
}  // namespace

rt::Value CSoldierAnimManager::getSoldierAnimByID(const std::string& soldierId) {
  auto& slot = GameSlot::current().single<SoldierAnimSlot>([] { return std::make_shared<SoldierAnimSlot>(); });
  // built is set only when the table is really there, so a look-up made too early does not fix an
  // empty dictionary for good.
  if (!slot.built) {
    rt::Value table = JsonManager::o()->getJson("soldieranim");
    if (table.isArray()) {
      slot.built = true;
      for (const auto& row : table.items())
        if (row.isObject() && !row["soldierid"].isNullish()) slot.rows[row["soldierid"].toString()] = row;
    }
  }
  if (!soldierId.empty()) {
    auto found = slot.rows.find(soldierId);
    if (found != slot.rows.end()) return found->second;
  }
  rt::Value fresh = JsonManager::o()->getJson("soldieranim");
  if (!fresh.isArray() || fresh.size() == 0) {
    CToolLog::o()->debug("soldieranim: no rows");
    return nullptr;
  }
  return fresh[0];
}

bool CSoldierAnimManager::isLookName(const std::string& text) {
  if (text.size() > 64) return false;
  // The characters are taken as unsigned because std::isalnum is undefined for negative values,
  // which the bytes of UTF-8 text may be.
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

std::string CSoldierAnimManager::lookName(const rt::Value& row, const std::string& key) {
  // A missing or null key becomes the empty text, which passes isLookName() and is returned as it
  // is. Only a text that is too long or holds another character, such as "a/b", goes on to the
  // first row.
  std::string text = row.isObject() && !row[key].isNullish() ? row[key].toString() : std::string();
  if (isLookName(text)) return text;
  CToolLog::o()->error("soldieranim: " + key + " \"" + text + "\" is not a look name, the first row's is used");
  rt::Value first = getSoldierAnimByID("");
  std::string fallback = first.isObject() && !first[key].isNullish() ? first[key].toString() : std::string();
  return isLookName(fallback) ? fallback : std::string();
}
