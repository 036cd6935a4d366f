// Names the story screens share with the battle's result screen and the home screen.
#pragma once

// The result screen's fight-again choice (BattleAccountView._isChallengeAgine): set by its fight-again
// button before the result module leaves, cleared when a result screen is built. While it is set the
// chapter map plays no queued stage update on "back_to_map". False at start; one per game slot.
class BattleAccountFlags {
 public:
  static bool isChallengeAgine();
  static void isChallengeAgine(bool value);
};

// The story map's entry under way (CModuleWorldMap.isEntering): set by the home screen when it sends a
// new player into the map, so its hints wait; the story map clears it once it stands. False at start.
class WorldMapEntry {
 public:
  static bool isEntering();
  static void isEntering(bool value);
};
