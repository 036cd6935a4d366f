// One player as the friend routes return him: an open record that starts with the three red-packet
// defaults and then takes every key of the server object (the server's values win). Lists of players
// hold these records by reference, so a row and the cached list see the same record.
#pragma once

#include <memory>
#include <string>

#include "rt/DynamicObject.h"

class FriendItemBaseData : public rt::DynamicObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  static constexpr int STATUS_OFFLINE = 0;
  static constexpr int STATUS_FREE = 1;
  static constexpr int STATUS_BUSY = 2;

  explicit FriendItemBaseData(const rt::Value& server);

  // The signature as text, or the default line when it is empty or missing.
  std::string signatureTxt() const;
  // The text of "TITLE_" + titleid (as int); "" for a title the text table lacks.
  std::string titleName() const;
  // battlewin / battletotal in percent, rounded; 0 without battles.
  int battleWinRate() const;

  // The record held by a list element, or null.
  static std::shared_ptr<FriendItemBaseData> of(const rt::Value& element);
  // An array of records made from a player map: keys in the map's order, each record's uid set to its
  // key (over any uid inside). Only object values become records; an empty or missing map gives [].
  static rt::Value changeObjToArr(const rt::Value& map);
  // An array of records made from a server list (an array of player objects); anything else gives [].
  static rt::Value fromList(const rt::Value& list);
};
