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
  // Not loaded and a list set: enqueues every path of the list, in order, into the group and loads it;
  // at the queue's 1 sets hasLoaded and calls callback once. Otherwise sets hasLoaded and calls back at
  // once. A call while a load runs queues the paths again and is called back in its turn, as is the
  // first.
  void loadAssets(std::function<void()> callback);
  // Releases the group and clears hasLoaded (the list stays); loads still running call back no more,
  // so released atlases are never reported loaded.
  void disposeAssets();

 private:
  bool _hasLoaded = false;
  rt::Value _assets = rt::Value::array();
  uint64_t _generation = 0;
};

class CSoldierAnimManager {
 public:
  // The "soldieranim" row whose soldierid, as text, is soldierId: one dictionary, built from a copy of
  // the table on the first look-up that finds it (a later row of the same id wins), answers the same
  // row object each time. An unknown or empty id answers the first row of a fresh copy; null when the
  // table is missing or empty. Callers only read the rows.
  static rt::Value getSoldierAnimByID(const std::string& soldierId);
  // Whether a look's name (an animation set, an ending) may make an atlas or animation name: letters,
  // digits and "_" only, at most 64 characters. The empty name passes (no ending).
  static bool isLookName(const std::string& text);
  // The row's text under key when it is a look name, else (logged) the first row's, else "".
  static std::string lookName(const rt::Value& row, const std::string& key);
};
