#include "services/StoryNeighbours.h"

#include <memory>

#include "kernel/GameSlot.h"

namespace {
struct ChallengeAgain {
  bool value = false;
};
ChallengeAgain& challengeAgain() {
  return GameSlot::current().single<ChallengeAgain>([] { return std::make_shared<ChallengeAgain>(); });
}
}  // namespace

bool BattleAccountFlags::isChallengeAgine() { return challengeAgain().value; }
void BattleAccountFlags::isChallengeAgine(bool value) { challengeAgain().value = value; }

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
