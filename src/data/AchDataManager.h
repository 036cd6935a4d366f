// The tables behind the achievements ("achievement"), the monthly check-in ("checkin") and the daily
// activity tasks ("dailyActiveTask"). Values compare loosely; a table missing from the asset store is
// logged with its name, answers empty and fills nothing, so it counts once added.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rt/Value.h"

// Rows handed out carry isDone false and dispatched 0. Achievements 124 and 164 are left out while the
// comment-reward switch (BreakFruitManager::isValid) is false, except by GetAchievementInfoById: whichever
// of it and GetAllAchievement fills the achievement map first decides for the run.
class AchDataManager {
 public:
  static constexpr const char* ACH_TYPE_DEV = "0";
  static constexpr const char* ACH_TYPE_CARD = "1";
  static constexpr const char* ACH_TYPE_FIGHT = "2";
  static constexpr const char* ACH_TYPE_SNS = "3";

  static bool hasNewAch();
  static void hasNewAch(bool value);

  static uint32_t GetAchievementTotalNumber();
  static rt::Value GetAllAchievement();
  // [development, card, fight, social], each id -> row; a type other than the texts "0" to "3" is in none.
  static rt::Value GetAchievementInfoByType();
  static rt::Value GetAchievementInfoById(uint32_t id);
  static rt::Value GetAchievementTypeById(uint32_t id);
  // An achievement id as a reply or push gives it (a number, or its text): a whole number of 1 or more
  // that fits an id; nothing for any other value (NaN, a fraction, 1e300, null).
  static std::optional<uint32_t> idOf(const rt::Value& id);
  static void _reset();
};

// Dates are milliseconds since 1970 read in local time; a row's date is "year%month%day", its parts
// compared as values (month part "03" is month 3).
class CheckinDataManager {
 public:
  static constexpr uint32_t MONTH_MAX_DAY_LEN = 31;
  static rt::Value GetAllRewardInfoByDate(double date, uint32_t dayOffset = 0);
  static double GetRewardInfoLength(double date);
  // The last day of the date's month (day 0 of the next one).
  static double GetTotalDaysOfMonth(double date);
  static bool CanOverCheckin(double date);
  static bool IsSameMonth(double dateA, double dateB);
  static std::string GetMonth(double date);
  // The day part with a leading zero for one digit; "EE" when the text has not exactly three parts.
  static std::string GetDay(const std::string& date);
};

// The one instance (inst()) holds the rows of "dailyActiveTask" and a task id -> row map; making a second
// one raises "singleton error".
class ActiveTaskData {
 public:
  static ActiveTaskData& inst();
  ActiveTaskData();

  rt::Value getTaskInfo(const std::string& taskId);
  // Sets each record's index from its task's row and sorts the list on it, in place; records whose task
  // has no row go after the known ones in the order received (warned).
  rt::Value sortByIndex(const rt::Value& remoteData);
  void buildDict();
  int32_t getMaxActive();

 private:
  bool ensureRows();

  rt::Value _data = rt::Value::array();
  rt::Value _dict = rt::Value::object();
  bool _loaded = false;
};
