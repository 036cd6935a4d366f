/*
 * Turns card tables into lookup maps, completed card records and skill texts. The maps live in one
 * CardCaches object obtained from the current game slot; a lookup that finds its map null builds
 * it from a fresh table copy and assigns it after the last row, so a missing table leaves it null
 * and the next call tries again. A card's base row supplies the type, rarity and level that select
 * rows in the type lists and the level table. The enhanced record joins these with the race's
 * columns. Skill texts read no table, only language keys assembled from the card's columns.
 */
#include "data/CardDataManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/JsonManager.h"
#include "data/Card.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"

namespace {

// The caches of the current run; null until filled.
struct CardCaches {
  rt::Value baseDataDic = nullptr;
  rt::Value levelDataDic = nullptr;
  rt::Value cardTypeDic = nullptr;
  rt::Value restrictDic = nullptr;
  // Starts as an object rather than null because it fills one card at a time and is indexed before
  // anything has been stored.
  rt::Value enhancedDataDic = rt::Value::object();
};
CardCaches& caches() {
  return GameSlot::current().single<CardCaches>([] { return std::make_shared<CardCaches>(); });
}

// A fresh copy of a table, or null (logged) when the asset store has none.
rt::Value table(const char* name) {
  rt::Value rows = JsonManager::o()->getJson(name, true);
  if (!rows.isArray()) {
    CToolLog::o()->error(std::string("CardDataManager: no table \"") + name + "\"");
    return nullptr;
  }
  return rows;
}

// The signed form matches the keys initData writes from toInt: an id passed as 4294967295 becomes
// "-1", the same key as a row whose cardid is -1.
std::string idKey(uint32_t cardid) { return std::to_string(static_cast<int32_t>(cardid)); }

// parseInt(String(v)): NaN without leading digits.
double parseIntOf(const rt::Value& v) {
  // Leading digits are enough: " 12ab" gives 12 and "-7" gives -7, while "" and "ab" give NaN,
  // which callers either test for or let fail a comparison.
  std::string s = v.toString();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double n = 0;
  size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  if (i == start) return std::numeric_limits<double>::quiet_NaN();
  return negative ? -n : n;
}

std::string text(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params.isNullish() ? rt::Value(nullptr) : params);
}

// A key of a record given as an object or as an open record (a Card).
rt::Value field(const rt::Value& record, const std::string& key) {
  if (auto open = record.as<rt::DynamicObject>()) return open->get(key);
  return record[key];
}

rt::Value skillTexts(const std::string& shortText, const std::string& detail) {
  return rt::Value::object({{"short", shortText}, {"detail", detail}});
}

std::string desp(const std::string& cond) { return text("SKILL_COND_" + cond + "_DESP"); }

// The detailed prefix from the two conditions (texts as they enter the keys).
std::string detailPrefix(bool has1, bool is1, const std::string& c1, bool has2, bool is2, const std::string& c2) {
  // With two conditions, both descriptions are joined by the IF, AND and THEN texts whatever is1
  // and is2 say. The flags matter only for a lone condition: condition 1 gives its bare
  // description, condition 4 gives IF, description, THEN.
  if (has1 && has2)
    return text("SKILL_COND_TEXT_IF") + desp(c1) + text("SKILL_COND_TEXT_AND") + desp(c2) + text("SKILL_COND_TEXT_THEN");
  if (has1) return is1 ? desp(c1) : text("SKILL_COND_TEXT_IF") + desp(c1) + text("SKILL_COND_TEXT_THEN");
  if (has2) return is2 ? desp(c2) : text("SKILL_COND_TEXT_IF") + desp(c2) + text("SKILL_COND_TEXT_THEN");
  return "";
}

rt::Value filterItems(const char* tableName, const char* idColumn, const char* textKey, int32_t type) {
  rt::Value items = rt::Value::array();
  rt::Value rows = table(tableName);
  if (rows.isNullish()) return items;
  for (const auto& row : rows.items()) {
    // The parsed number goes into value, while the language key below is built from the column's
    // own text.
    double value = parseIntOf(row[idColumn]);
    items.push(rt::Value::object({{"type", type},
                                  {"value", rt::Value(value).toInt()},
                                  {"text", text(textKey + row[idColumn].toString())},
                                  {"isSelected", false}}));
  }
  return items;
}

}  // namespace

void CardDataManager::_reset() { caches() = CardCaches(); }

void CardDataManager::initData() {
  rt::Value rows = table("cardbase");
  if (rows.isNullish()) return;
  rt::Value map = rt::Value::object();
  // A repeated cardid keeps the last row. The key is the integer form of the id, which idKey must
  // reproduce for lookups to succeed.
  for (const auto& row : rows.items()) map.set(std::to_string(row["cardid"].toInt()), row);
  caches().baseDataDic = map;
}

rt::Value CardDataManager::getCardBaseInfoByCardID(uint32_t cardid) {
  if (caches().baseDataDic.isNullish()) initData();
  rt::Value row = caches().baseDataDic[idKey(cardid)];
  return row.isNullish() ? rt::Value(nullptr) : row;
}

rt::Value CardDataManager::getCardListByType(const std::string& type) {
  CardCaches& c = caches();
  if (c.cardTypeDic.isNullish()) {
    // This reads a second copy of the table instead of reusing the card map, so changing a row
    // here does not change the one getCardBaseInfoByCardID returns.
    rt::Value rows = table("cardbase");
    if (rows.isNullish()) return rt::Value::array();
    rt::Value dict = rt::Value::object();
    for (const auto& row : rows.items()) {
      std::string key = row["cardtype"].toString();
      if (!dict.has(key)) dict.set(key, rt::Value::array());
      dict[key].push(row);
    }
    c.cardTypeDic = dict;
  }
  rt::Value list = c.cardTypeDic[type];
  // A known type gets the cached list itself, so a caller that alters it alters what later callers
  // see.
  return list.isArray() ? list : rt::Value::array();
}

std::vector<int32_t> CardDataManager::getAllCardIdWithType(const std::string& type) {
  std::vector<int32_t> ids;
  rt::Value list = getCardListByType(type);
  for (const auto& row : list.items()) ids.push_back(row["cardid"].toInt());
  std::stable_sort(ids.begin(), ids.end(), [](int32_t a, int32_t b) { return std::to_string(a) < std::to_string(b); });
  return ids;
}

uint32_t CardDataManager::getCardMaxReachableLevel(const std::string& type) {
  // Starting from 0 makes an unknown type, whose list is empty, answer 0.
  int32_t best = 0;
  rt::Value list = getCardListByType(type);
  for (const auto& row : list.items()) best = std::max(best, row["level"].toInt());
  return static_cast<uint32_t>(best);
}

int32_t CardDataManager::getAwakendCardId(uint32_t cardid) {
  rt::Value base = getCardBaseInfoByCardID(cardid);
  if (base.isNullish()) return -1;
  rt::Value list = getCardListByType(base["cardtype"].toString());
  for (const auto& row : list.items()) {
    // The column is parsed rather than tested for truth because the text "0" is not empty, yet
    // must count as not awakened. NaN covers a missing or non-numeric column.
    double awaken = parseIntOf(row["awaken"]);
    if (!std::isnan(awaken) && awaken != 0) return row["cardid"].toInt();
  }
  return -1;
}

rt::Value CardDataManager::getCardInfoWithNextLevel(uint32_t cardid) {
  rt::Value base = getCardBaseInfoByCardID(cardid);
  if (base.isNullish()) throw rt::Error("CardDataManager.getCardInfoWithNextLevel: no card " + idKey(cardid), 1009, "TypeError");
  // Level "3" becomes 4, which loosely equals a row level of 4 or "4". A level without digits
  // becomes NaN, which equals nothing, so the search ends in null.
  rt::Value next(parseIntOf(base["level"]) + 1);
  rt::Value list = getCardListByType(base["cardtype"].toString());
  for (const auto& row : list.items()) {
    double awaken = parseIntOf(row["awaken"]);
    if ((std::isnan(awaken) || awaken == 0) && rt::Value::looseEquals(row["level"], next)) return row;
  }
  return nullptr;
}

std::vector<int32_t> CardDataManager::getAllType() {
  if (caches().baseDataDic.isNullish()) initData();
  std::vector<int32_t> types;
  for (const auto& [id, row] : caches().baseDataDic.entries()) {
    int32_t type = row["cardtype"].toInt();
    // The linear search keeps the types in first-met order, which a sorted set would lose.
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }
  return types;
}

rt::Value CardDataManager::getCardLevelInfo() {
  CardCaches& c = caches();
  if (c.levelDataDic.isNullish()) {
    rt::Value rows = table("cardLevelup");
    if (rows.isNullish()) return rt::Value::object();
    rt::Value map = rt::Value::object();
    // Keys are text, so a rarity of 3 and one of "3" reach the same row; a repeated rarity keeps
    // the last row.
    for (const auto& row : rows.items()) map.set(row["rarity"].toString(), row);
    c.levelDataDic = map;
  }
  return c.levelDataDic;
}

// An unknown card raises here, and so in the cost, gain, coefficient and experience getters built
// on it. A known card whose rarity has no row only logs a warning and gets null.
rt::Value CardDataManager::getSingleCardLevelInfo(uint32_t cardid) {
  rt::Value base = getCardBaseInfoByCardID(cardid);
  if (base.isNullish()) throw rt::Error("CardDataManager.getSingleCardLevelInfo: no card " + idKey(cardid), 1009, "TypeError");
  rt::Value row = getCardLevelInfo()[base["rarity"].toString()];
  if (row.isNullish()) {
    CToolLog::o()->warn("CardDataManager: no \"cardLevelup\" row for rarity " + base["rarity"].toString());
    return nullptr;
  }
  return row;
}

uint32_t CardDataManager::getAwakenCoinCost(uint32_t cardid) { return getSingleCardLevelInfo(cardid)["awakencoin"].toUint(); }
uint32_t CardDataManager::getLevelupGainInfo(uint32_t cardid) { return getSingleCardLevelInfo(cardid)["gain"].toUint(); }
double CardDataManager::getLevelupCoinCoeff(uint32_t cardid) {
  rt::Value row = getSingleCardLevelInfo(cardid);
  return row.isNullish() ? 0 : row["coincoeff"].toNumber();
}

uint32_t CardDataManager::getSingleCardExpTotal(uint32_t cardid) {
  rt::Value row = getSingleCardLevelInfo(cardid);
  if (row.isNullish()) return 0;
  double level = parseIntOf(getCardBaseInfoByCardID(cardid)["level"]);
  double sum = 0;
  // Adds the columns below the card's level: a level 4 card sums level1, level2 and level3, and a
  // level 1 card gets 0. The cap of 1000 bounds the loop for an oversized level, and a NaN level
  // fails the first comparison, leaving 0.
  for (int i = 1; i < level && i <= 1000; ++i) sum += parseIntOf(row["level" + std::to_string(i)]);
  return rt::Value(sum).toUint();
}

rt::Value CardDataManager::getElementalInfo() {
  // Read anew on each call, so callers may alter the rows without touching a cache.
  rt::Value rows = table("elemental");
  return rows.isNullish() ? rt::Value::array() : rows;
}

rt::Value CardDataManager::getGroupInfo() {
  rt::Value rows = table("group");
  return rows.isNullish() ? rt::Value::array() : rows;
}

rt::Value CardDataManager::getCardEnhancedInfoByCardID(uint32_t cardid) {
  CardCaches& c = caches();
  std::string key = idKey(cardid);
  rt::Value cached = c.enhancedDataDic[key];
  if (cached.truthy()) return cached;
  // Work happens on a clone because the steps below add columns, and the base row belongs to the
  // card map that other lookups read.
  rt::Value record = CToolClone::clone(getCardBaseInfoByCardID(cardid));
  if (!record.truthy()) return nullptr;
  // Stays true only if both the level table and the group table could be read. A record built
  // without one of them is still returned but not cached, so a later call can build it in full.
  bool complete = true;
  uint32_t maxLevel = getCardMaxReachableLevel(record["cardtype"].toString());
  record.set("cardmaxlevel", maxLevel);
  rt::Value levels = table("cardLevelup");
  complete = complete && !levels.isNullish();
  if (!levels.isNullish()) {
    for (const auto& row : levels.items()) {
      if (!rt::Value::looseEquals(row["rarity"], record["rarity"])) continue;
      if (record["level"].toNumber() < maxLevel) {
        for (const auto& name : row.keys()) {
          // The name from its sixth character on is compared with the card's level: at level 3,
          // "level3" leaves "3", and that column's value becomes needexp. The length test must
          // come first because substr throws when the start lies past the end.
          if (name.size() >= 5 && rt::Value::looseEquals(rt::Value(name.substr(5)), record["level"])) {
            record.set("needexp", row[name]);
            break;
          }
        }
      } else {
        // A card at its type's highest level has no further step, which -1 marks.
        record.set("needexp", -1);
      }
    }
  }
  record.set("cardname", text("CARD_NAME_" + record["cardtype"].toString()));
  rt::Value groups = table("group");
  complete = complete && !groups.isNullish();
  if (!groups.isNullish()) CToolDic::merge2to1(record, CToolArray::findSingleByAttr(groups, "groupid", record["groupid"]));
  if (complete) c.enhancedDataDic.set(key, record);
  return record;
}

bool CardDataManager::isCardElementalRestrict(const std::shared_ptr<Card>& card1, const std::shared_ptr<Card>& card2) {
  if (!card1 || !card2) throw rt::Error("CardDataManager.isCardElementalRestrict: a card is null", 1009, "TypeError");
  // The order of the cards matters: elements 2 and 3 look for "2_3", while swapping the cards
  // looks for "3_2".
  std::string key = card1->get("elementalid").toString() + "_" + card2->get("elementalid").toString();
  CardCaches& c = caches();
  if (c.restrictDic.isNullish()) {
    rt::Value rows = table("elemrestrict");
    if (rows.isNullish()) return false;
    rt::Value map = rt::Value::object();
    for (const auto& row : rows.items()) map.set(row["restrictid"].toString(), row);
    c.restrictDic = map;
  }
  // Only the row's presence counts; its columns are not read.
  return c.restrictDic[key].truthy();
}

rt::Value CardDataManager::getSkillInfo(int32_t skillType, int32_t skillCond1, int32_t skillCond2, int32_t skillVal1,
                                        const rt::Value& skillVal2) {
  // Type 0 stands for no skill: both texts are the same placeholder, and conditions and values are
  // ignored.
  if (skillType == 0) return skillTexts(text("NONE_TEXT"), text("NONE_TEXT"));
  std::string c1 = std::to_string(skillCond1), c2 = std::to_string(skillCond2);
  std::string prefix = detailPrefix(skillCond1 != 0, skillCond1 == 1, c1, skillCond2 != 0, skillCond2 == 1, c2);
  // The short text strings the condition labels together without a separator, while prefix carries
  // the longer wording used only in the detail.
  std::string shortCond;
  if (skillCond1 != 0) shortCond += text("SKILL_COND_" + c1);
  if (skillCond2 != 0) shortCond += text("SKILL_COND_" + c2);
  // Called once for each text, so the two language lookups receive separate parameter objects.
  auto params = [&] { return rt::Value::object({{"value1", skillVal1}, {"value2", skillVal2}}); };
  std::string type = std::to_string(skillType);
  return skillTexts(shortCond + text("SKILL_EFFECT_SHORT_" + type, params()), prefix + text("SKILL_EFFECT_" + type, params()));
}

rt::Value CardDataManager::getCardSkillText(const std::shared_ptr<Card>& cardInfo) {
  if (!cardInfo) throw rt::Error("CardDataManager.getCardSkillText: the card is null", 1009, "TypeError");
  // Types, conditions and the first value are converted to integers, since a card may hold them as
  // text; the second value is passed on as stored.
  return getSkillInfo(cardInfo->get("skilleffecttype").toInt(), cardInfo->get("skillcond_1").toInt(),
                      cardInfo->get("skillcond_2").toInt(), cardInfo->get("skilleffectvalue_1").toInt(),
                      cardInfo->get("skilleffectvalue_2"));
}

rt::Value CardDataManager::getCardGroupSkillText(const rt::Value& cardInfo) {
  if (cardInfo.isNullish()) throw rt::Error("CardDataManager.getCardGroupSkillText: the record is null", 1009, "TypeError");
  rt::Value type = field(cardInfo, "gskilleffecttype");
  if (!type.truthy()) return skillTexts(text("NONE_TEXT"), text("NONE_TEXT"));
  rt::Value c1 = field(cardInfo, "gskillcond_1"), c2 = field(cardInfo, "gskillcond_2");
  rt::Value one(1);
  // The detail wording covers the first two conditions only. Loose comparison lets a condition
  // stored as "1" take the bare form just as the number 1 does.
  std::string prefix = detailPrefix(c1.truthy(), rt::Value::looseEquals(c1, one), c1.toString(), c2.truthy(),
                                    rt::Value::looseEquals(c2, one), c2.toString());
  std::string shortCond;
  // The short text takes up to 20 conditions and stops at the first empty one: 4, 7, empty, 9
  // yields the labels of 4 and 7.
  for (int j = 1; j <= 20; ++j) {
    rt::Value cond = field(cardInfo, "gskillcond_" + std::to_string(j));
    if (!cond.truthy()) break;
    shortCond += text("SKILL_COND_" + cond.toString());
  }
  auto params = [&] {
    rt::Value p = rt::Value::object();
    // Parameters are named value1, value2 and so on up to the first empty value. Since 0 counts as
    // empty, the values 5, 0, 7 pass only value1.
    for (int j = 1; j <= 20; ++j) {
      rt::Value v = field(cardInfo, "gskilleffectvalue_" + std::to_string(j));
      if (!v.truthy()) break;
      p.set("value" + std::to_string(j), v);
    }
    return p;
  };
  return skillTexts(shortCond + text("SKILL_EFFECT_SHORT_" + type.toString(), params()),
                    prefix + text("SKILL_EFFECT_" + type.toString(), params()));
}

rt::Value CardDataManager::InitGroupListContent() {
  // The items are built anew on each call, so marking one as selected does not carry over to the
  // next list.
  return filterItems("group", "groupid", "GROUP_NAME_", CSelectListItemTypeConsts::SSLIST_FILTER_RACE);
}

rt::Value CardDataManager::InitElementListContent() {
  return filterItems("elemental", "elementalid", "CARD_ATTR_NAME_", CSelectListItemTypeConsts::SSLIST_FILTER_ELEMENT);
}
