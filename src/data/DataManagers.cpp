/*
 * Reads and updates player records held by data modules, and looks up level and VIP rows in
 * configuration tables. Record writers follow one path: fetch the whole record through
 * CEngine::getData, change a key, then hand the record back through CEngine::setData. Level rows
 * are searched in a fresh table copy on each call, whereas VIP rows are indexed once in a map kept
 * with the current game slot. The VIP getters all go through valueOf and differ in how they
 * convert the value it returns.
 */
#include "data/DataManagers.h"

#include "assets/JsonManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

// ---- CSystemSettingManager ----

double CSystemSettingManager::getBattleSpeed() {
  rt::Value record = CEngine::getData("CSystemSetting");
  if (!record.isObject()) {
    CToolLog::o()->error("CSystemSettingManager.getBattleSpeed: no \"CSystemSetting\" record; speed 1");
    return 1;
  }
  rt::Value speed = record["battleSpeed"];
  if (speed.isNumber()) {
    // Exact comparison is sound here because 1, 1.5 and 2 have exact binary forms; another number,
    // such as 1.25, falls through to 1.
    for (double s : {1.0, 1.5, 2.0})
      if (speed.asNumber() == s) return s;
  }
  return 1;
}

void CSystemSettingManager::setBattleSpeed(double speed) {
  rt::Value record = CEngine::getData("CSystemSetting");
  if (!record.isObject()) {
    CToolLog::o()->error("CSystemSettingManager.setBattleSpeed: no \"CSystemSetting\" record; nothing written");
    return;
  }
  // The settings module hands out a deep copy, so this change counts only through the setData call
  // below. Starting from the full record keeps the other settings.
  record.set("battleSpeed", speed);
  CEngine::setData("CSystemSetting", record);
}

// ---- CardStatsitcManager ----

void CardStatsitcManager::IncreseCardUsedTimes(const rt::Value& cardOrderIds) {
  rt::Value record = CEngine::getData("CDataCardStatistics");
  if (!record.isObject()) {
    CToolLog::o()->error("CardStatsitcManager.IncreseCardUsedTimes: no \"CDataCardStatistics\" record; nothing written");
    return;
  }
  if (cardOrderIds.isArray()) {
    for (const auto& id : cardOrderIds.items()) {
      std::string key = id.toString();
      // The count is read again for each entry, so a list of 7, 7 takes a stored 4 to 6. An empty
      // count starts at 1.
      rt::Value count = record[key];
      record.set(key, count.truthy() ? count.toNumber() + 1 : 1.0);
    }
  }
  CEngine::setData("CDataCardStatistics", record);
}

// ---- LevelDataManager ----

rt::Value LevelDataManager::GetLevelInfoByLevelID(uint32_t level) {
  if (level == 0) return rt::Value::object({{"exptotal", 0}});
  rt::Value rows = JsonManager::o()->getJson("playerLevelup", true);
  if (!rows.isArray()) {
    // Only an absent table is logged; a table of another shape gives null silently.
    if (rows.isNullish()) CToolLog::o()->error("LevelDataManager: no table \"playerLevelup\"");
    return nullptr;
  }
  rt::Value wanted(level);
  for (const auto& row : rows.items())
    if (rt::Value::looseEquals(row["level"], wanted)) return row;
  return nullptr;
}

uint32_t LevelDataManager::GetNextLevelExp(uint32_t level) {
  // The row searched is that of level itself, not level + 1: for level 5 the answer is the
  // exptotal of row 5.
  rt::Value row = GetLevelInfoByLevelID(level);
  return row.isNullish() ? 99999999u : row["exptotal"].toUint();
}

double LevelDataManager::GetCurrentLevelCost(uint32_t level) {
  rt::Value row = GetLevelInfoByLevelID(level);
  return row.isNullish() ? 99 : row["cost"].toNumber();
}

double LevelDataManager::GetCurrentLevelFriends(uint32_t level) {
  rt::Value row = GetLevelInfoByLevelID(level);
  return row.isNullish() ? 999 : row["friends"].toNumber();
}

int32_t LevelDataManager::getLoginLevel() {
  rt::Value record = CEngine::getData("CDataLoginLevel");
  if (!record.truthy() || !record["userLevel"].truthy()) return 0;
  return record["userLevel"].toInt();
}

void LevelDataManager::setLoginLevel(int32_t level) {
  rt::Value record = CEngine::getData("CDataLoginLevel");
  // Level 0 cannot clear the remembered level: a stored 12 stays 12, though the record is still
  // handed back.
  if (record.truthy() && level != 0) record.set("userLevel", level);
  CEngine::setData("CDataLoginLevel", record);
}

// ---- VipDataManager ----

namespace {
// The id -> row map of the current run.
struct VipRows {
  rt::Value byId = rt::Value::object();
  bool filled = false;
};
VipRows& vipRows() { return GameSlot::current().single<VipRows>([] { return std::make_shared<VipRows>(); }); }
}  // namespace

void VipDataManager::initData() {
  rt::Value rows = JsonManager::o()->getJson("vip", true);
  if (!rows.isArray()) {
    CToolLog::o()->error("VipDataManager: no table \"vip\"");
    return;
  }
  VipRows& map = vipRows();
  // Entries that are not objects are skipped, and a repeated id keeps the last row.
  for (const auto& row : rows.items())
    if (row.isObject()) map.byId.set(row["id"].toString(), row);
  map.filled = true;
}

rt::Value VipDataManager::getVipInfoByID(const std::string& id) {
  // An empty map is the signal to read the table, so while the table is missing each lookup tries
  // again and logs the error again.
  if (vipRows().byId.empty()) initData();
  rt::Value row = vipRows().byId[id];
  return row.isUndefined() ? rt::Value(nullptr) : row;
}

void VipDataManager::_reset() {
  vipRows().byId = rt::Value::object();
  vipRows().filled = false;
}

rt::Value VipDataManager::valueOf(const char* key, uint32_t viplevel) {
  // The id joins key and level without a separator: "dig_vip" at level 3 looks for "dig_vip3".
  std::string id = std::string(key) + std::to_string(viplevel);
  rt::Value row = getVipInfoByID(id);
  if (!row.isObject()) {
    CToolLog::o()->warn("VipDataManager: no \"vip\" row " + id);
    // Undefined rather than 0 lets CanUserFreeRestHero tell a missing row from a stored value.
    return rt::Value();
  }
  return row["value"];
}

// The level test comes first so that level 0 causes neither a table read nor a warning. A missing
// row converts to NaN, and NaN > 0 is false.
bool VipDataManager::hasUserGodenFrame(uint32_t v) { return v != 0 && valueOf("headpic_vip", v).toNumber() > 0; }
bool VipDataManager::hasUserDogpack(uint32_t v) { return v != 0 && valueOf("dogpack_vip", v).toNumber() > 0; }

namespace {
// Only NaN differs from itself, so this turns a missing or non-numeric value into 0 and passes
// other numbers unchanged.
double orZero(double d) { return d != d ? 0 : d; }
}  // namespace

double VipDataManager::GetUserDigGain(uint32_t v) { return v == 0 ? 0 : orZero(valueOf("dig_vip", v).toNumber()); }
double VipDataManager::GetUserExpCoinGain(uint32_t v) {
  return v == 0 ? 0 : orZero(valueOf("expcoin_vip", v).toNumber());
}
uint32_t VipDataManager::GetUserFreeHamburg(uint32_t v) { return v == 0 ? 0 : valueOf("hamburg_vip", v).toUint(); }
uint32_t VipDataManager::GetUserFreeEnergy(uint32_t v) { return v == 0 ? 0 : valueOf("energy_vip", v).toUint(); }
uint32_t VipDataManager::GetUserFreeDiamond(uint32_t v) { return v == 0 ? 0 : valueOf("diamond_vip", v).toUint(); }
uint32_t VipDataManager::GetUserCostDownLevel(uint32_t v) { return v == 0 ? 0 : valueOf("cost_vip", v).toUint(); }
uint32_t VipDataManager::GetUserCombineCardNum(uint32_t v) {
  return v == 0 ? 0 : valueOf("cardcombine_vip", v).toUint();
}
int32_t VipDataManager::GetUserFreeRestHeroTimes(uint32_t v) { return v == 0 ? 0 : valueOf("hero_vip", v).toInt(); }
bool VipDataManager::CanUserFreeRestHero(uint32_t v) {
  if (v == 0) return false;
  rt::Value value = valueOf("hero_vip", v);
  // The undefined test is needed because undefined does not loosely equal 0 and would otherwise
  // count as permission. A value of 0 or "0" refuses, while 3 or -1 allows.
  return !value.isUndefined() && !rt::Value::looseEquals(value, rt::Value(0));
}
