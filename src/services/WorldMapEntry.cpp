/*
 * Keeps the map-entry flag in the current game slot; both accessors reach the same holder, whose
 * factory starts it as false.
 */
#include "services/WorldMapEntry.h"

#include <memory>

#include "kernel/GameSlot.h"

namespace {
struct WorldMapEntryState {
  bool entering = false;
};
WorldMapEntryState& worldMapEntry() {
  return GameSlot::current().single<WorldMapEntryState>([] { return std::make_shared<WorldMapEntryState>(); });
}
}  // namespace

bool WorldMapEntry::isEntering() { return worldMapEntry().entering; }
void WorldMapEntry::isEntering(bool value) { worldMapEntry().entering = value; }
