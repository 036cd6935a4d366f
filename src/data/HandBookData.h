// The card handbook's pages, made from the server's handbook record ({cards: the JSON text of
// {card type: [owned card ids...]}}) and the card tables.
//
// The record comes from the server: a record without "cards", a text that is not JSON (the JSON reader's
// limits apply), a text that is no object, or an entry that is not a list raises an rt::Error for the
// caller's guard to report.
#pragma once

#include <cstdint>
#include <string>

#include "rt/Value.h"

class HandBookData {
 public:
  explicit HandBookData(const rt::Value& data);

  // Pages of 12 rows: each card type's shown row (the last owned id, else its smallest id; marked isOwn on
  // the card map's shared row), without the hero card and rows with showinbook 0, filtered by rarity and
  // race when those are non-zero, sorted by groupid (rising), rarity (text, falling), cardid (rising). The
  // unfiltered call (both 0) recounts the counters.
  rt::Value getAllCard(int32_t rarity = 0, int32_t force = 0);
  // The smallest card id of the type; 2147483647 when it has none.
  static int32_t getSmallCardIdInOneType(const std::string& cardType);

  static int32_t totalCardInHandBook();
  static int32_t gettedCardInHandBook();
  static void _reset();

 private:
  rt::Value _data;
};
