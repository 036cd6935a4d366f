/*
 * Keeps the registered levels in a map that hangs on the current GameSlot, so entries added under
 * one slot are not seen under another.
 */
#include "views/BattleGuideLevels.h"

#include <map>

#include "kernel/GameSlot.h"

namespace {
struct LevelsSlot {
  std::map<std::string, BattleGuideLevel> levels;
};
LevelsSlot& slot() {
  return GameSlot::current().single<LevelsSlot>([] { return std::make_shared<LevelsSlot>(); });
}
}  // namespace

void BattleGuideLevels::add(const std::string& package, BattleGuideLevel level) {
  slot().levels[package] = std::move(level);
}
void BattleGuideLevels::clear() { slot().levels.clear(); }
// An entry without a view factory counts as not registered. The pointer leads into the map, so
// don't keep it across clear().
const BattleGuideLevel* BattleGuideLevels::find(const std::string& package) {
  auto& levels = slot().levels;
  auto it = levels.find(package);
  return it == levels.end() || !it->second.view ? nullptr : &it->second;
}
