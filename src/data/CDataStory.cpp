/*
 * Answers questions about story stages from the "story" table and keeps the player's progress rows
 * in groups. CDataStory indexes the table by id on init, and its lookups build the same id from
 * chapter, level and difficulty. CDataStoryProgress keeps the flat rows as its source and rebuilds
 * the groups from them after each change, so the groups are never edited on their own.
 */
#include "data/CDataStory.h"

#include <cmath>

#include "assets/JsonManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/RegExp.h"

namespace {
std::string stageId(int chapter, int level, int diffculty) {
  return std::to_string(chapter) + "_" + std::to_string(level) + "_" + std::to_string(diffculty);
}

// parseInt: leading blanks, a sign and digits; NaN without digits.
double parseInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  bool negative = false;
  // The sign is consumed even when no digit follows, so "-" alone ends in the NaN case below.
  // Parsing stops at the first character that is no digit: "12ab" gives 12.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double v = 0;
  size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  if (i == start) return std::nan("");
  return negative ? -v : v;
}
}  // namespace

void CDataStory::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  rt::Value rows = JsonManager::o()->getJson("story", true);
  if (!rows.isArray()) {
    CToolLog::o()->error("CDataStory: no table \"story\"");
    // With an empty array the module still works: getConfig raises for every id, isBossLevel
    // answers false and the counts are 0.
    rows = rt::Value::array();
  }
  _storyConfigArr = rows;
  initConfig();
}

void CDataStory::initConfig() {
  _storyConfigObj = rt::Value::object();
  // A later row with the same id replaces the earlier one in the index. Entries that are no
  // objects stay in the array but can't be looked up.
  for (const auto& row : _storyConfigArr.items())
    if (row.isObject()) _storyConfigObj.set(row["id"].toString(), row);
}

rt::Value CDataStory::getConfig(const std::string& id) const {
  rt::Value row = _storyConfigObj[id];
  if (!row.truthy()) throw rt::Error("找不到关卡配置:" + id);
  return row;
}

bool CDataStory::isBossLevel(const std::string& id) const {
  rt::Value row = _storyConfigObj[id];
  if (!row.isObject()) {
    CToolLog::o()->error("CDataStory.isBossLevel: no stage " + id);
    return false;
  }
  return rt::Value::looseEquals(row["boss"], rt::Value(1));
}

std::string CDataStory::getBgid(int chapter, int level, int diffculty) const {
  return getConfig(stageId(chapter, level, diffculty))["bgid"].toString();
}

std::string CDataStory::getBarrierCond(int chapter, int level, int diffculty) const {
  rt::Value row = getConfig(stageId(chapter, level, diffculty));
  std::string conditions = row["conditions"].toString();
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    // Splits conditions at each colon. Empty parts are kept, so the positions of type, value1 and
    // value2 don't shift.
    size_t at = conditions.find(':', from);
    parts.push_back(conditions.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // A missing part counts as -1, the mark for "not given" in the tests below. "2:15" gives type 2,
  // value1 15 and value2 -1, and so the text with value1 alone.
  auto part = [&](size_t i) { return i < parts.size() ? parseInt(parts[i]) : -1.0; };
  double type = part(0), value1 = part(1), value2 = part(2);
  if (type == -1) return "";
  auto* language = CToolLanguage::o();
  std::string key = "PASS_BARRIER_COND_" + rt::Value(type).toString();
  std::string text;
  if (value1 == -1 || value2 == -1) {
    text = value1 != -1 ? language->getLanguageString(key, rt::Value::object({{"value1", value1}}))
                        : language->getLanguageString(key);
  } else if (type != 4) {
    text = language->getLanguageString(key, rt::Value::object({{"value1", value1}, {"value2", value2}}));
  } else {
    // For type 4 value1 is not shown as a number: it picks a group name from the text table, and
    // that name is filled in instead.
    std::string group = language->getLanguageString("GROUP_NAME_" + rt::Value(value1).toString());
    text = language->getLanguageString(key, rt::Value::object({{"value1", group}, {"value2", value2}}));
  }
  const std::string prefix = "过关条件：";
  // Cuts out the first occurrence of the prefix wherever it stands; a text without it is returned
  // unchanged.
  size_t at = text.find(prefix);
  if (at != std::string::npos) text.erase(at, prefix.size());
  return text;
}

int CDataStory::getNumOfTowerLevel(int chaptId) const {
  std::string needle = std::to_string(chaptId) + "_0_";
  int n = 0;
  for (const auto& id : _storyConfigObj.keys())
    if (id.find(needle) != std::string::npos) ++n;
  return n;
}

int CDataStory::getNumOfChaptLevel(int chaptId) const {
  rt::RegExp pattern("^" + std::to_string(chaptId) + "_\\d{1,2}_\\d$");
  int n = 0;
  for (const auto& id : _storyConfigObj.keys())
    if (pattern.test(id)) ++n;
  // The pattern also matches ids whose level is 0, so the tower count is taken off first. The rest
  // is divided by 3 and rounded up: 33 matches less 3 tower ids give 10 levels, and 31 less 3 give
  // 10 as well, because 28 / 3 is rounded up.
  return static_cast<int>(std::ceil((n - getNumOfTowerLevel(chaptId)) / 3.0));
}

rt::Value CDataStory::getChapterName(int chapterId) const {
  static const char* keys[] = {"CHAPTER_NAME_ONE",  "CHAPTER_NAME_TWO", "CHAPTER_NAME_TRI",   "CHAPTER_NAME_FOUR",
                               "CHAPTER_NAME_FIVE", "CHAPTER_NAME_SIX", "CHAPTER_NAME_SEVEN", "CHAPTER_NAME_EIGHT"};
  // This check keeps chapterId - 1 within the eight entries of keys.
  if (!isChapterValid(chapterId)) return nullptr;
  return CToolLanguage::o()->getLanguageString(keys[chapterId - 1]);
}

// ---- CDataStoryProgress ----

void CDataStoryProgress::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _progressOrgData = rt::Value::array();
  _progressFormatData = rt::Value::array();
}

void CDataStoryProgress::onDestroy(const rt::Value& params) {
  _progressOrgData = nullptr;
  _progressFormatData = nullptr;
  CDataModuleBase::onDestroy(params);
}

void CDataStoryProgress::setData(const rt::Value& data, const rt::Value&) {
  if (!data.isArray()) {
    CToolLog::o()->error(std::string("CDataStoryProgress.setData: the progress is no array but ") + data.typeName() +
                         "; the rows stay");
    return;
  }
  _progressOrgData = data;
  formatProgressData();
}

void CDataStoryProgress::formatProgressData() {
  _progressFormatData = rt::Value::array();
  rt::Value group;
  for (const auto& row : _progressOrgData.items()) {
    // Only neighbouring rows are compared, so the order of the rows decides the groups: mapStageId
    // 1, 1, 2, 1 gives three groups, of two, one and one rows. An undefined group marks the first
    // row.
    if (group.isUndefined() || !rt::Value::looseEquals(row["mapStageId"], group[0]["mapStageId"])) {
      group = rt::Value::array();
      // The group is pushed while still empty and filled afterwards, which relies on the array
      // being shared and not copied by push.
      _progressFormatData.push(group);
    }
    group.push(row);
  }
}

void CDataStoryProgress::updateProgress(const rt::Value& oneNewProgress) {
  if (!_progressOrgData.isArray()) {
    CToolLog::o()->error("CDataStoryProgress.updateProgress: the module holds no progress");
    return;
  }
  bool replaced = false;
  // While the loop uses this reference, rows are only overwritten in place; the append waits until
  // the loop is done.
  const auto& rows = _progressOrgData.items();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rt::Value::looseEquals(rows[i]["stageLevelId"], oneNewProgress["stageLevelId"]) &&
        rt::Value::looseEquals(rows[i]["mapStageId"], oneNewProgress["mapStageId"])) {
      _progressOrgData.setAt(i, oneNewProgress);
      replaced = true;
    }
  }
  if (!replaced) _progressOrgData.push(oneNewProgress);
  // The old groups still hold the replaced row, so they are rebuilt. An appended row is last and
  // joins the last group only if its mapStageId matches.
  formatProgressData();
}
