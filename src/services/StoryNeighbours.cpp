/*
 * Keeps the fight-again flag in the current game slot; getter and setter share one holder, whose
 * factory starts it as false.
 */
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
