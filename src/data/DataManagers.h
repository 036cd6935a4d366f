// Static managers over the data modules' records and the configuration tables. None is instantiated;
// table reads go through JsonManager with a fresh copy each time.
#pragma once

#include <cstdint>
#include <string>

#include "rt/Value.h"

// The battle speed in the settings record "CSystemSetting".
class CSystemSettingManager {
 public:
  // 1, 1.5 or 2 when the stored battleSpeed is that number (a text never matches); 1 otherwise, and
  // when there is no settings record (logged).
  static double getBattleSpeed();
  // Stores speed unchecked and hands the record back; without a record nothing is written (logged).
  static void setBattleSpeed(double speed);
};

// Card uses in the record "CDataCardStatistics".
class CardStatsitcManager {
 public:
  // One use more for each listed card instance id (a card listed twice gains two); without a record
  // nothing is written (logged).
  static void IncreseCardUsedTimes(const rt::Value& cardOrderIds);
};

// The player level table "playerLevelup" (read afresh on every call) and the level remembered in
// "CDataLoginLevel".
class LevelDataManager {
 public:
  // Level 0: a new record {exptotal: 0}; otherwise the first row whose level equals it, or null.
  static rt::Value GetLevelInfoByLevelID(uint32_t level);
  static uint32_t GetNextLevelExp(uint32_t level);       // 99999999 without a row
  static double GetCurrentLevelCost(uint32_t level);     // 99 without a row
  static double GetCurrentLevelFriends(uint32_t level);  // 999 without a row
  // The record's userLevel as an integer; 0 when the record or userLevel is empty.
  static int32_t getLoginLevel();
  // Writes userLevel when the record and level are non-empty, then always hands the record back.
  static void setLoginLevel(int32_t level);
};

// The VIP privileges of the table "vip" (rows {id: key text + VIP level, value}), by id from a map built
// on first use and kept for the run. VIP level 0 answers false or 0 without reading the table; a level
// without a row for the privilege answers false or 0 too, with a warning.
class VipDataManager {
 public:
  static void initData();
  static rt::Value getVipInfoByID(const std::string& id);
  static bool hasUserGodenFrame(uint32_t viplevel);
  static bool hasUserDogpack(uint32_t viplevel);
  static double GetUserDigGain(uint32_t viplevel);
  static double GetUserExpCoinGain(uint32_t viplevel);
  static uint32_t GetUserFreeHamburg(uint32_t viplevel);
  static uint32_t GetUserFreeEnergy(uint32_t viplevel);
  static uint32_t GetUserFreeDiamond(uint32_t viplevel);
  static uint32_t GetUserCostDownLevel(uint32_t viplevel);
  static uint32_t GetUserCombineCardNum(uint32_t viplevel);
  static int32_t GetUserFreeRestHeroTimes(uint32_t viplevel);
  static bool CanUserFreeRestHero(uint32_t viplevel);
  // Drops the map (tests).
  static void _reset();

 private:
  // The value of the privilege's row at that level; undefined (logged) without a row.
  static rt::Value valueOf(const char* key, uint32_t viplevel);
};

class AccountDataManager {
 public:
  static inline int32_t Rechange_Max_Energy = 200;
  static int32_t Max_Energy() { return 50; }
  // A new record {diamond: 50, energy: 20} on each read.
  static rt::Value Buy_Energy_Info() { return rt::Value::object({{"diamond", 50}, {"energy", 20}}); }
};
