// Copies, sorts and the combined filter over arrays of owned-card records (UserCardData handles).
//
// The eight sorts answer a new array of copies (clone), ordered on the sort's key and then the card
// type, both high to low (HL) or both low to high (LH); records equal on both keys come out in no
// defined order. A key that is NaN (a record whose level cannot be read) goes last in both directions,
// so the order stays a strict weak order. A null array gives null.
#pragma once

#include "rt/Value.h"

class UserCardUtil {
 public:
  // clone of every record, in order (null for null).
  static rt::Value _generateDupCards(const rt::Value& userCards);

  static rt::Value _sortLevelHL(const rt::Value& userCards);
  static rt::Value _sortLevelLH(const rt::Value& userCards);
  static rt::Value _sortRarityHL(const rt::Value& userCards);
  static rt::Value _sortRarityLH(const rt::Value& userCards);
  static rt::Value _sortLeaderShipHL(const rt::Value& userCards);
  static rt::Value _sortLeaderShipLH(const rt::Value& userCards);
  static rt::Value _sortPowerHL(const rt::Value& userCards);
  static rt::Value _sortPowerLH(const rt::Value& userCards);

  // A new array of the same records (not copies), in order, that pass every active test; a value of 0
  // switches its test off. Equality is loose; the race test passes groupid or groupid2. Null for null.
  static rt::Value _selectByAllValue(const rt::Value& userCards, double level, double rarity, double elementalid,
                                     double groupid);

  // Sorts the array itself by card order id, highest first (NaN ids last).
  static void sortByOrderIdHL(const rt::Value& userCards);
};
