/*
 * Answers lookups over three JSON tables: achievements, monthly check-in rewards and daily tasks.
 * Rows come in through table(), and a null from it becomes an empty result in the callers. The
 * achievement map and the task instance are held by the current GameSlot and filled on first use,
 * so a load that failed is tried again by a later lookup. The check-in functions keep no state:
 * they filter the rows afresh for the date they are given.
 */
#include "data/AchDataManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/JsonManager.h"
#include "common/BreakFruitManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/System.h"

namespace {
// Null stands for a missing table, which callers can tell apart from a table that is present but
// has no rows.
rt::Value table(const char* owner, const char* name) {
  rt::Value rows = JsonManager::o()->getJson(name, true);
  if (!rows.isArray()) {
    CToolLog::o()->error(std::string(owner) + ": no table \"" + name + "\"");
    return nullptr;
  }
  return rows;
}

struct AchState {
  rt::Value achDataDic = rt::Value::object();
  bool hasNewAch = false;
};
AchState& ach() { return GameSlot::current().single<AchState>([] { return std::make_shared<AchState>(); }); }

bool hidden(const rt::Value& row) {
  uint32_t id = row["achievementid"].toUint();
  return !BreakFruitManager::isValid && (id == 124 || id == 164);
}

void mark(const rt::Value& row) {
  row.set("isDone", false);
  row.set("dispatched", 0);
}

// Builds the new map aside and stores it at the end, so a missing table leaves the state as it
// was. Of two rows with the same id the later one wins.
void fill(bool skipHidden) {
  rt::Value rows = table("AchDataManager", "achievement");
  if (rows.isNullish()) return;
  rt::Value map = rt::Value::object();
  for (const auto& row : rows.items()) {
    if (skipHidden && hidden(row)) continue;
    mark(row);
    map.set(std::to_string(row["achievementid"].toUint()), row);
  }
  ach().achDataDic = map;
}
}  // namespace

bool AchDataManager::hasNewAch() { return ach().hasNewAch; }
void AchDataManager::hasNewAch(bool value) { ach().hasNewAch = value; }
// Drops the map along with the flag, so the next getter refills it and decides anew whether hidden
// rows are in.
void AchDataManager::_reset() { ach() = AchState(); }

// Counts table rows, hidden ones included, so the total can exceed the size of GetAllAchievement's
// map.
uint32_t AchDataManager::GetAchievementTotalNumber() {
  rt::Value rows = table("AchDataManager", "achievement");
  return rows.isNullish() ? 0 : static_cast<uint32_t>(rows.size());
}

rt::Value AchDataManager::GetAllAchievement() {
  if (ach().achDataDic.empty()) fill(true);
  return ach().achDataDic;
}

rt::Value AchDataManager::GetAchievementInfoById(uint32_t id) {
  if (ach().achDataDic.empty()) fill(false);
  rt::Value row = ach().achDataDic[std::to_string(id)];
  return row.isNullish() ? rt::Value(nullptr) : row;
}

std::optional<uint32_t> AchDataManager::idOf(const rt::Value& id) {
  // Refuses the empty text before toNumber can turn it into a number.
  if (!id.isNumber() && !(id.isString() && !id.asString().empty())) return std::nullopt;
  const double n = id.toNumber();
  // The negated range test also catches NaN, which fails both comparisons. It has to come before
  // the cast, since converting a double outside the uint32_t range is undefined.
  if (!(n >= 1 && n <= 4294967295.0) || n != std::floor(n)) return std::nullopt;
  return static_cast<uint32_t>(n);
}

rt::Value AchDataManager::GetAchievementTypeById(uint32_t id) {
  rt::Value row = GetAchievementInfoById(id);
  return row.isNullish() ? rt::Value(nullptr) : rt::Value(row["type"].toString());
}

// Reads the table on each call and bypasses the stored map. The four maps are returned even
// without a table, so callers can index them regardless.
rt::Value AchDataManager::GetAchievementInfoByType() {
  rt::Value maps = rt::Value::array({rt::Value::object(), rt::Value::object(), rt::Value::object(), rt::Value::object()});
  rt::Value rows = table("AchDataManager", "achievement");
  if (rows.isNullish()) return maps;
  const char* types[] = {ACH_TYPE_DEV, ACH_TYPE_CARD, ACH_TYPE_FIGHT, ACH_TYPE_SNS};
  for (const auto& row : rows.items()) {
    if (hidden(row)) continue;
    mark(row);
    // The type must be a text: a row holding the number 1 lands in no map, though
    // GetAchievementTypeById would report it as "1".
    rt::Value type = row["type"];
    for (size_t i = 0; i < 4; ++i)
      if (type.isString() && type.asString() == types[i]) maps[i].set(std::to_string(row["achievementid"].toUint()), row);
  }
  return maps;
}

// ---- CheckinDataManager ----

namespace {
// Keeps empty parts, so "a%%b" gives three; a text without the separator gives one part, itself.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// The rows of the date's month whose day is at least dayOffset.
rt::Value monthRows(double date, double dayOffset) {
  rt::Value out = rt::Value::array();
  rt::Value rows = table("CheckinDataManager", "checkin");
  if (rows.isNullish()) return out;
  rt::LocalDate d = rt::localDate(date);
  // LocalDate months count from 0 while the table's count from 1.
  rt::Value year(d.year), month(d.month + 1);
  for (const auto& row : rows.items()) {
    auto parts = split(row["date"].toString(), '%');
    if (parts.size() < 2 || !rt::Value::looseEquals(rt::Value(parts[0]), year) ||
        !rt::Value::looseEquals(rt::Value(parts[1]), month))
      continue;
    // With offset 10, day 9 is dropped and day 10 kept; a row without a readable day is dropped
    // too. Offset 0 skips this test, so such a row still counts for the month.
    if (dayOffset > 0 && !(parts.size() > 2 && rt::Value(parts[2]).toNumber() >= dayOffset)) continue;
    out.push(row);
  }
  return out;
}
}  // namespace

rt::Value CheckinDataManager::GetAllRewardInfoByDate(double date, uint32_t dayOffset) { return monthRows(date, dayOffset); }

double CheckinDataManager::GetRewardInfoLength(double date) { return static_cast<double>(monthRows(date, 0).size()); }

double CheckinDataManager::GetTotalDaysOfMonth(double date) {
  rt::LocalDate d = rt::localDate(date);
  // December passes month 12, so this relies on localTimeMs rolling over into the next year.
  return rt::localDate(rt::localTimeMs(d.year, d.month + 1, 0)).date;
}

// True while the day is no later than the month's days minus its reward rows: with 30 days and 10
// rows, day 20 passes and day 21 does not.
bool CheckinDataManager::CanOverCheckin(double date) {
  return rt::localDate(date).date <= GetTotalDaysOfMonth(date) - GetRewardInfoLength(date);
}

bool CheckinDataManager::IsSameMonth(double dateA, double dateB) {
  rt::LocalDate a = rt::localDate(dateA), b = rt::localDate(dateB);
  return a.year == b.year && a.month == b.month;
}

std::string CheckinDataManager::GetMonth(double date) { return std::to_string(rt::localDate(date).month + 1); }

std::string CheckinDataManager::GetDay(const std::string& date) {
  auto parts = split(date, '%');
  if (parts.size() != 3) return "EE";
  // "5" becomes "05", while "12" becomes "012" and is cut back to "12".
  std::string day = "0" + parts[2];
  return day.substr(day.size() - 2);
}

// ---- ActiveTaskData ----

namespace {
struct TaskHolder {
  std::shared_ptr<ActiveTaskData> inst;
  bool making = false;
};
TaskHolder& holder() { return GameSlot::current().single<TaskHolder>([] { return std::make_shared<TaskHolder>(); }); }
}  // namespace

ActiveTaskData& ActiveTaskData::inst() {
  TaskHolder& h = holder();
  if (!h.inst) {
    // The constructor throws unless this flag is set, which is how it tells this call from a
    // direct construction.
    h.making = true;
    h.inst = std::make_shared<ActiveTaskData>();
    h.making = false;
  }
  return *h.inst;
}

ActiveTaskData::ActiveTaskData() {
  if (!holder().making || holder().inst) throw rt::Error("singleton error");
  ensureRows();
}

bool ActiveTaskData::ensureRows() {
  if (_loaded) return true;
  rt::Value rows = table("ActiveTaskData", "dailyActiveTask");
  if (rows.isNullish()) return false;
  _data = rows;
  // Set only after a successful read, so a missing table is looked for again on the next
  // getTaskInfo.
  _loaded = true;
  buildDict();
  return true;
}

// Keys are the ids as text, so a numeric id and its text find the same row; a repeated id keeps
// its last row.
void ActiveTaskData::buildDict() {
  _dict = rt::Value::object();
  for (const auto& row : _data.items()) _dict.set(row["taskid"].toString(), row);
}

rt::Value ActiveTaskData::getTaskInfo(const std::string& taskId) {
  ensureRows();
  rt::Value row = _dict[taskId];
  return row.isNullish() ? rt::Value(nullptr) : row;
}

// Anything but an array is returned untouched.
rt::Value ActiveTaskData::sortByIndex(const rt::Value& remoteData) {
  if (!remoteData.isArray()) return remoteData;
  struct Item {
    rt::Value record;
    bool known;
    double index;
  };
  std::vector<Item> items;
  for (const auto& record : remoteData.items()) {
    rt::Value row = getTaskInfo(record["taskid"].toString());
    if (row.isNullish()) {
      CToolLog::o()->warn("ActiveTaskData.sortByIndex: no \"dailyActiveTask\" row for task " + record["taskid"].toString());
      items.push_back({record, false, 0});
      continue;
    }
    double index = row["index"].toNumber();
    record.set("index", index);
    items.push_back({record, true, index});
  }
  // Two unknown records compare as equal, and the stable sort then keeps their received order.
  // Indexes 3, none, 1 come out as 1, 3, none.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.known != b.known) return a.known;
    return a.known && a.index < b.index;
  });
  // Writing back slot by slot reorders the caller's own list; its length stays the same because
  // each record gave one item.
  for (size_t i = 0; i < items.size(); ++i) remoteData.setAt(i, items[i].record);
  return remoteData;
}

int32_t ActiveTaskData::getMaxActive() {
  (void)CEngine::getData("CDataUserInfo");
  return 0;
}
