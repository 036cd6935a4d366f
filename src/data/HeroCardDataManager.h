// The hero card's tables: the skill tree ("heroCardSkillActive"), the power and leadership levels
// ("heroCardPower", "heroCardLeaderShip"), the level caps ("heroCardMaxLevel") and the reset price (row 9
// of "xdata", read on every call). The maps are filled on first use and kept for the run; a table missing
// from the asset store is logged, answers empty and fills nothing.
#pragma once

#include <cstdint>
#include <string>

#include "rt/Value.h"

class HeroCardDataManager {
 public:
  static constexpr int32_t HERO_CARD_ID = 1011;

  // heroDiamondCost of the first "xdata" row with id 9; 200 without one.
  static int32_t resetHeoCardCost();
  static std::string _getSkillNameById(uint32_t id);
  static rt::Value getSkillUpgradeInfoByID(uint32_t id);
  // Skill ids in skill-tree order: sorted as decimal texts (10, 101, 9). 0 past the end.
  static int32_t getSkillIdByIndexInSkillTree(int32_t index);
  static int32_t getIndexBySkillIdInSkillTree(int32_t id);
  // exptotal of the level's row; NaN, with a warning, for a level without a row (no experience compares
  // as enough for it).
  static double getPowerUpgradeExpInfoByLevel(uint32_t level);
  static double getLeadershipUpgradeExpInfoByLevel(uint32_t level);
  // exptotal of the "heroCardMaxLevel" row of maxlevel curStar - 1; 0 without one.
  static int32_t getStarCutNeedExpByCurStarNum(int32_t curStar);
  static void _reset();
};
