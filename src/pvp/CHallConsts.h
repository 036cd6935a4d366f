// The hall's mode numbers (not the battle types the battle module reads; matchmaking maps one to the
// other).
#pragma once

struct CHallConsts {
  static constexpr int Type_Free = 1;
  static constexpr int Type_Ladder = 2;
  static constexpr int Type_Arena = 3;
};
