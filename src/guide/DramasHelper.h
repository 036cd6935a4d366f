// The dialogue scenes' tables, built once per run at the first look-up: the lines of the table "drama"
// by id (speaker name, head picture and texts resolved, `cardid` dropped) and the rows of "dramaMap" by
// `dramaname` (whose `dramaid` callers pass on as the first line's id).
//
// The speaker comes from `cardid`: 1 the line's own `title` text, 2 and 3 the narrators ("DRAMA_000",
// "DRAMA_037"), 4 the boss ("DRAMA_BOSSNAME", "drama/boss.png"), any other value below 101 no speaker and
// no picture; a card id of 101 or more the card's short name and picture ("drama/101_<d>.png" for ids
// containing 101 and a digit, else "drama/<cardtype>.png"). A card id that names no card gets no speaker
// and no picture (logged).
#pragma once

#include <string>

#include "rt/Value.h"

class DramasHelper {
 public:
  // The line of that id, or undefined.
  static rt::Value getDramaById(const std::string& dramaID);
  // The "dramaMap" row of that name, or undefined.
  static rt::Value getDramaByName(const std::string& dramaName);
  static void initDramas();
  static bool inited();
  // Forgets the built tables, so the next look-up reads the tables again (tests that swap tables).
  static void _reset();
};
