// A "soldieranim" row as the movie's sprites take it. The table is content an update may replace, so
// a row never writes a sprite's own properties: the fields the movie reads become typed members (look
// names checked: letters, digits and "_"; a bad one takes the first row's, logged), and every other key
// stays a plain named value, the texts "true" and "false" read as Booleans.
#pragma once

#include <map>
#include <string>

#include "rt/Value.h"

struct SoldierLook {
  std::string soldierid;
  std::string animset;
  std::string heroanimset;
  double framecount = 0;
  // Name endings of the soldier's animations; arc and dead may be empty (none).
  std::string stand;
  std::string run;
  std::string comein;
  std::string arc;
  std::string dead;
  // A hero's endings replacing "_jujian", "_stand", "_dead" when the row sets them.
  std::string liftSword;
  bool hasStand = false;
  bool hasDead = false;
  bool hasLiftSword = false;
  int soldiertype = 0;
  int step = 0;
  // The row's other keys; "true"/"false" as Booleans.
  std::map<std::string, rt::Value> extras;

  static constexpr int SoldierType_Fly = 4;
  bool isFlyer() const { return soldiertype == SoldierType_Fly; }

  // The row (an object; anything else gives the defaults) read into a look.
  static SoldierLook fromRow(const rt::Value& row);
  // The row of that id (CSoldierAnimManager's look-up) read into a look.
  static SoldierLook byId(const std::string& id);
};
