/*
 * Answers questions about the hero card from JSON tables, mostly through lookups that are built on
 * first use and kept in the game slot. Skills get a map by id and an ordered id list, built
 * together by buildSkills; the level tables share levelMap, which fills whichever cache it is
 * handed. _reset drops them all, so the next call builds them anew. A missing table or row becomes
 * a fallback such as null, 0, -1 or NaN.
 */
#include "data/HeroCardDataManager.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "assets/JsonManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {
// A null map means not built yet. skillAry has no mark of its own and is valid only once
// skillDataDic is set.
struct HeroCaches {
  rt::Value skillDataDic = nullptr;
  std::vector<int32_t> skillAry;
  rt::Value powerDataDic = nullptr, leadershipDataDic = nullptr, starLevelDataDic = nullptr;
};
HeroCaches& caches() { return GameSlot::current().single<HeroCaches>([] { return std::make_shared<HeroCaches>(); }); }

rt::Value table(const char* name) {
  rt::Value rows = JsonManager::o()->getJson(name, true);
  if (!rows.isArray()) {
    CToolLog::o()->error(std::string("HeroCardDataManager: no table \"") + name + "\"");
    return nullptr;
  }
  return rows;
}

bool buildSkills() {
  HeroCaches& c = caches();
  if (!c.skillDataDic.isNullish()) return true;
  rt::Value rows = table("heroCardSkillActive");
  // Returning before either cache is assigned lets a later call try the table again.
  if (rows.isNullish()) return false;
  rt::Value map = rt::Value::object();
  std::vector<int32_t> ids;
  for (const auto& row : rows.items()) {
    int32_t id = row["id"].toInt();
    // For an id repeated in the table the map keeps the last row, while the id list holds it
    // twice.
    map.set(std::to_string(id), row);
    ids.push_back(id);
  }
  // This order defines the index that the two skill-tree lookups translate to and from, so both
  // depend on it.
  std::stable_sort(ids.begin(), ids.end(), [](int32_t a, int32_t b) { return std::to_string(a) < std::to_string(b); });
  c.skillDataDic = map;
  c.skillAry = std::move(ids);
  return true;
}

// The map of a level table, keyed by the integer of its key column; null when the table is missing.
rt::Value levelMap(rt::Value& cache, const char* name, const char* keyColumn) {
  // cache refers to a member of HeroCaches, so the assignment below fills the slot's own map.
  if (cache.isNullish()) {
    rt::Value rows = table(name);
    if (rows.isNullish()) return nullptr;
    rt::Value map = rt::Value::object();
    for (const auto& row : rows.items()) map.set(std::to_string(row[keyColumn].toInt()), row);
    cache = map;
  }
  return cache;
}

double levelExp(rt::Value& cache, const char* name, uint32_t level) {
  // The level passes through int32 to match the way levelMap writes its keys.
  rt::Value row = levelMap(cache, name, "level")[std::to_string(static_cast<int32_t>(level))];
  if (!row.isObject()) {
    CToolLog::o()->warn(std::string("HeroCardDataManager: no \"") + name + "\" row for level " + std::to_string(level));
    return std::numeric_limits<double>::quiet_NaN();
  }
  return row["exptotal"].toNumber();
}
}  // namespace

void HeroCardDataManager::_reset() { caches() = HeroCaches(); }

int32_t HeroCardDataManager::resetHeoCardCost() {
  rt::Value rows = table("xdata");
  if (!rows.isNullish())
    for (const auto& row : rows.items())
      if (rt::Value::looseEquals(row["id"], rt::Value(9))) return row["heroDiamondCost"].toInt();
  return 200;
}

std::string HeroCardDataManager::_getSkillNameById(uint32_t id) {
  return CToolLanguage::o()->getLanguageString("HEROCARD_SKILL_" + std::to_string(id));
}

rt::Value HeroCardDataManager::getSkillUpgradeInfoByID(uint32_t id) {
  if (!buildSkills()) return nullptr;
  // An id without a row is answered as null, the same as a missing table, so callers test for one
  // empty value.
  rt::Value row = caches().skillDataDic[std::to_string(static_cast<int32_t>(id))];
  return row.isNullish() ? rt::Value(nullptr) : row;
}

int32_t HeroCardDataManager::getSkillIdByIndexInSkillTree(int32_t index) {
  if (!buildSkills()) return 0;
  const auto& ids = caches().skillAry;
  return index >= 0 && static_cast<size_t>(index) < ids.size() ? ids[index] : 0;
}

int32_t HeroCardDataManager::getIndexBySkillIdInSkillTree(int32_t id) {
  if (!buildSkills()) return -1;
  const auto& ids = caches().skillAry;
  auto it = std::find(ids.begin(), ids.end(), id);
  // Not found is -1 here, since 0 is the index of the first skill.
  return it == ids.end() ? -1 : static_cast<int32_t>(it - ids.begin());
}

double HeroCardDataManager::getPowerUpgradeExpInfoByLevel(uint32_t level) {
  return levelExp(caches().powerDataDic, "heroCardPower", level);
}

double HeroCardDataManager::getLeadershipUpgradeExpInfoByLevel(uint32_t level) {
  return levelExp(caches().leadershipDataDic, "heroCardLeaderShip", level);
}

int32_t HeroCardDataManager::getStarCutNeedExpByCurStarNum(int32_t curStar) {
  // The key is one below the star number: curStar 5 reads the row whose maxlevel is 4.
  rt::Value row = levelMap(caches().starLevelDataDic, "heroCardMaxLevel", "maxlevel")[std::to_string(curStar - 1)];
  return row.isObject() ? row["exptotal"].toInt() : 0;
}
