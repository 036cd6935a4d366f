// Names the story screens share with the battle's result screen.
#pragma once

// The result screen's fight-again choice (BattleAccountView._isChallengeAgine): set by its fight-again
// button before the result module leaves, cleared when a result screen is built. While it is set the
// chapter map plays no queued stage update on "back_to_map". False at start; one per game slot.
class BattleAccountFlags {
 public:
  static bool isChallengeAgine();
  static void isChallengeAgine(bool value);
};
