// The arena draft's rules and its pool: which route deals the cards, when an arena reply fails, the
// three ids of an offer, and the pool of picked cards with its summary per card group.
//
// The pool keeps two lists. The strip holds one Card per picked id (by the card tables), each with
// `sNum`, the pick count of its group; it is ordered by `sNum` descending, then `groupid` ascending,
// then `rarity` descending. The summary holds one row {groupid, levelTotal, selectNum} per group,
// ordered by `selectNum` descending, then `groupid` ascending. Every comparison is numeric and ties
// keep their order. A rebuild walks the picks grouped by id and makes no row for a group whose levels
// sum to 0; a single added pick always has its row.
//
// Outside input is bounded: at most kMaxReadIds ids are read from a list (the rest is logged and
// dropped); an id the card tables do not know is logged and left out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/Value.h"

class Card;

namespace ArenaDraft {

constexpr unsigned kMaxCount = 12;
constexpr size_t kMaxReadIds = 64;
constexpr const char* ROUND_ROUTE = "main.arenaHandler.queryCardList";
constexpr const char* ROUND_ROUTE_ELITE = "main.arenaHandler.queryCardListElite";
constexpr const char* DRAW_ROUTE = "main.arenaHandler.draw";

// The elite route when `elite` is an own key of the parameters and true, else the plain one.
std::string roundRoute(const rt::Value& params);
// An arena reply fails when it is no object or has an own key `errcode`, whatever its value.
bool replyFailed(const rt::Value& reply);
// A change of the run (pick, deck, redraw) is accepted when the reply does not fail and its `status`
// equals 200 loosely (200 and "200").
bool changeAccepted(const rt::Value& reply);
// The left, middle and right ids of an offer (uint of elements 0, 1, 2); none, logged, when the list
// is no array or holds fewer than three ids.
std::optional<std::array<uint32_t, 3>> offerIds(const rt::Value& cardlist);

}  // namespace ArenaDraft

class ArenaPool {
 public:
  // Rebuilds the strip and the summary from the ids picked so far, in pick order.
  void rebuild(const rt::Value& drawList);
  // Adds one accepted pick: its group row raised (or made), the group's `sNum` updated, both lists
  // ordered again. Answers the new card's index in the strip, or -1 (logged) for an unknown id.
  int add(uint32_t cardid);

  // Cards of the strip, as an array of Card values.
  const rt::Value& strip() const { return _strip; }
  // Rows of the summary, as an array of objects.
  const rt::Value& rows() const { return _rows; }
  // The row of a group (undefined when there is none).
  rt::Value row(double groupid) const;
  // The sum of the picked cards' levels.
  unsigned drawLevel() const { return _drawLevel; }

 private:
  void sortStrip();
  void sortRows();

  rt::Value _strip = rt::Value::array();
  rt::Value _rows = rt::Value::array();
  rt::Value _groupIdDict = rt::Value::object();
  unsigned _drawLevel = 0;
};
