// The story map's entry under way, set by the home screen and read by the story map.
#pragma once

// The story map's entry under way (CModuleWorldMap.isEntering): set by the home screen when it sends a
// new player into the map, so its hints wait; the story map clears it once it stands. False at start.
class WorldMapEntry {
 public:
  static bool isEntering();
  static void isEntering(bool value);
};
