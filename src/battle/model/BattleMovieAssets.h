// What the battle takes of the battle movie before the movie itself is built: the loader of its assets
// (BattleMovieLoadController) and the soldier animation rows (CSoldierAnimManager).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/Value.h"

class BattleMovieLoadController {
 public:
  static constexpr const char* GROUP = "BattleMC_battleMovie2";
  // The current game's loader.
  static BattleMovieLoadController* o();

  bool hasLoaded() const { return _hasLoaded; }
  void hasLoaded(bool v) { _hasLoaded = v; }
  // Asset paths (texts; anything else is skipped when loading).
  const rt::Value& assets() const { return _assets; }
  void assets(const rt::Value& v) { _assets = v.isArray() ? v : rt::Value::array(); }
  // Loads every asset of assets into the group, sets hasLoaded and calls callback once. An earlier
  // load still running is forgotten: only the latest call's callback runs.
  void loadAssets(std::function<void()> callback);
  // Releases the group and clears hasLoaded; a load still running calls back no more.
  void disposeAssets();

 private:
  bool _hasLoaded = false;
  rt::Value _assets = rt::Value::array();
  uint64_t _load = 0;
};

class CSoldierAnimManager {
 public:
  // The "soldieranim" row whose id is soldierId (as text), else the table's first row; null when the
  // table is missing or empty.
  static rt::Value getSoldierAnimByID(const std::string& soldierId);
};
