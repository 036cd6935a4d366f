// The card definitions of the tables "cardbase", "cardLevelup", "elemental", "elemrestrict" and "group".
//
// Five caches, each filled from its own copy of its table on first use and kept for the run: the card map
// (card id -> row), the type lists (card type text -> rows, distinct objects from the card map's), the
// rarity map, the restriction map and the enhanced records (card id -> one shared record). Values compare
// loosely (a number equals its decimal text); "empty" is missing, null, false, 0, NaN or "".
//
// A table missing from the asset store is logged with its name; the operation then gives its empty answer
// (null, an empty list, 0, -1, no texts) and no cache is filled from it, so the table counts once added.
// An unknown card id raises an rt::Error where the rules say so (the next level, the rarity look-ups), as
// do a null card or record given to the restriction and skill texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rt/Value.h"

class Card;

// The item-type codes of the pop-up selector lists: sort orders (HL high to low, LH low to high), filter
// entries, deck entries, and the filter kinds of the other card pickers.
struct CSelectListItemTypeConsts {
  static constexpr int32_t SSLIST_DECK = 10;
  static constexpr int32_t SSLIST_SORT_ORDERID_HL = 11;
  static constexpr int32_t SSLIST_SORT_ORDERID_LH = 12;  // declared; nothing offers or handles it
  static constexpr int32_t SSLIST_SORT_LEVEL_HL = 21;
  static constexpr int32_t SSLIST_SORT_LEVEL_LH = 22;
  static constexpr int32_t SSLIST_SORT_RARITY_HL = 23;
  static constexpr int32_t SSLIST_SORT_RARITY_LH = 24;
  static constexpr int32_t SSLIST_SORT_LEADERSHIP_HL = 25;
  static constexpr int32_t SSLIST_SORT_LEADERSHIP_LH = 26;
  static constexpr int32_t SSLIST_SORT_POWER_HL = 27;
  static constexpr int32_t SSLIST_SORT_POWER_LH = 29;  // 29, not 28
  static constexpr int32_t SSLIST_RACE = 30;
  static constexpr int32_t SSLIST_LEVEL = 40;
  static constexpr int32_t SSLIST_ATTR = 50;
  static constexpr int32_t SSLIST_RARITY = 60;
  static constexpr int32_t SSLIST_HEROCARD_SKILL = 80;
  static constexpr int32_t SSLIST_FILTER_RACE = 0;
  static constexpr int32_t SSLIST_FILTER_LEVEL = 1;
  static constexpr int32_t SSLIST_FILTER_ELEMENT = 2;
  static constexpr int32_t SSLIST_FILTER_RARITY = 3;
};

class CardDataManager {
 public:
  static void initData();
  // The card map's row itself; null for an unknown id.
  static rt::Value getCardBaseInfoByCardID(uint32_t cardid);
  // The row completed with cardmaxlevel, needexp, cardname and its race's columns; built once per id and
  // shared by every caller. Null for an unknown id.
  static rt::Value getCardEnhancedInfoByCardID(uint32_t cardid);
  // The rows of a type in table order (a new empty list for an unknown type).
  static rt::Value getCardListByType(const std::string& type);
  // The type's card ids sorted by their decimal text (1010 before 102).
  static std::vector<int32_t> getAllCardIdWithType(const std::string& type);
  static uint32_t getCardMaxReachableLevel(const std::string& type);
  // The first awakened row of the card's type; -1 for an unknown id or a type without one.
  static int32_t getAwakendCardId(uint32_t cardid);
  // The type's first unawakened row one level up; null when there is none.
  static rt::Value getCardInfoWithNextLevel(uint32_t cardid);
  // Every card type once, in the order the card map first met them.
  static std::vector<int32_t> getAllType();
  static int32_t getNumOfType() { return static_cast<int32_t>(getAllType().size()); }
  // The rarity map (rarity text -> "cardLevelup" row).
  static rt::Value getCardLevelInfo();
  static rt::Value getSingleCardLevelInfo(uint32_t cardid);
  static uint32_t getAwakenCoinCost(uint32_t cardid);
  static uint32_t getLevelupGainInfo(uint32_t cardid);
  static double getLevelupCoinCoeff(uint32_t cardid);
  // The experience from level 1 to the card's level.
  static uint32_t getSingleCardExpTotal(uint32_t cardid);
  static rt::Value getElementalInfo();
  static rt::Value getGroupInfo();
  // Whether card1's element restricts card2's (a row "<element 1>_<element 2>" of "elemrestrict").
  static bool isCardElementalRestrict(const std::shared_ptr<Card>& card1, const std::shared_ptr<Card>& card2);
  // {short, detail} of a card skill.
  static rt::Value getSkillInfo(int32_t skillType, int32_t skillCond1, int32_t skillCond2, int32_t skillVal1,
                                const rt::Value& skillVal2);
  static rt::Value getCardSkillText(const std::shared_ptr<Card>& cardInfo);
  // {short, detail} of a race skill, from a "group" row or a Card (or any record with its columns).
  static rt::Value getCardGroupSkillText(const rt::Value& cardInfo);
  // The race and element filters' items {type, value, text, isSelected}.
  static rt::Value InitGroupListContent();
  static rt::Value InitElementListContent();
  // Drops every cache (tests).
  static void _reset();
};
