// The rows of the VIP privilege tables: one plain record per privilege with its name (itemName), its
// value-cell frame (a number for text rows, a class letter or "DIG" for yes/no rows) and its values
// at VIP levels 1 to 3 (value1 .. value3), read from the VIP table and the info record's card gifts.
// The privilege list adds the claim keys (imgFrame, cardId, gotItem, onClick); the overview uses the
// unsuffixed names and none of those keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rt/Value.h"

class VipRows {
 public:
  // The claim handler of a claim row, by the info record's key of that claim ("diamond", "energy",
  // "bcardId", "acardId", "scardId", "hamburg").
  using ClaimFactory = std::function<rt::Value(const std::string& claimKey)>;

  // "× " + n, or 0 for none.
  static rt::Value count(uint32_t n);
  // g × 100 as the runtime prints numbers, + "%"; 0 when g is not above 0.
  static rt::Value percent(double g);
  static rt::Value yesNo(bool yes) { return yes ? 2 : 1; }
  // t, or the "unlimited" text for a negative t.
  static rt::Value resetCount(int32_t t);
  static rt::Value plus(uint32_t n) { return "+" + std::to_string(n); }
  // "-" + c, or the "unchanged" text for 0.
  static rt::Value cost(uint32_t c);
  // Writes value1 .. value3 of a card row of class x ('b', 'a' or 's') and answers the class's card: the
  // first card of the highest level that gives one (0 for none).
  static uint32_t cardGift(const rt::Value& vipcardlist, char x, rt::Value& row);

  // The privilege list of the VIP screen, from its info record.
  static rt::Value privilegeRows(const rt::Value& userVipInfo, const ClaimFactory& onClick);
  // The overview's rows, from the card gifts alone.
  static rt::Value briefRows(const rt::Value& vipcardlist);
};
