/*
 * Turns the raw "drama" and "dramaMap" tables into lookups by line id and by drama name. The first
 * lookup runs initDramas, which gives each line its speaker name and head picture from its card
 * id, replaces language keys by text and stores the row. The result is kept per game slot until
 * _reset or another initDramas clears it.
 */
#include "guide/DramasHelper.h"

#include <cctype>
#include <cmath>
#include <map>

#include "assets/JsonManager.h"
#include "data/CardDataManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {

struct DramaTables {
  bool inited = false;
  std::map<std::string, rt::Value> byId, byName;
};

DramaTables& tables() {
  return GameSlot::current().single<DramaTables>([] { return std::make_shared<DramaTables>(); });
}

std::string text(const std::string& key, rt::Value params = nullptr) {
  if (key.empty()) return "";
  return CToolLanguage::o()->getLanguageString(key, std::move(params));
}

std::string textOf(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// The first "101" followed by a digit in the text: that digit, or 0 when there is none.
char hero101Digit(const std::string& s) {
  for (size_t i = 0; i + 3 < s.size(); ++i)
    if (s.compare(i, 3, "101") == 0 && std::isdigit(static_cast<unsigned char>(s[i + 3]))) return s[i + 3];
  return 0;
}

void setSpeaker(const rt::Value& row) {
  double id = row.get("cardid").toNumber();
  // A card id that is no number becomes 0 and ends in the branch without a speaker.
  if (std::isnan(id)) id = 0;
  // Ids 1 to 3 set only the name and leave the row's "headpic" as the table has it.
  if (id == 1) {
    row.set("speakername", text(textOf(row.get("title"))));
  } else if (id == 2) {
    row.set("speakername", text("DRAMA_000"));
  } else if (id == 3) {
    row.set("speakername", text("DRAMA_037"));
  } else if (id == 4) {
    row.set("speakername", text("DRAMA_BOSSNAME"));
    row.set("headpic", "drama/boss.png");
  } else if (std::trunc(id) < 101) {
    row.set("headpic", "");
    row.set("speakername", "");
  } else {
    // Clamped to the largest 32-bit value first, because converting a larger double to uint32_t is
    // undefined.
    auto cardid = static_cast<uint32_t>(std::min(std::trunc(id), 4294967295.0));
    rt::Value base = CardDataManager::getCardBaseInfoByCardID(cardid);
    if (!base.isObject()) {
      CToolLog::o()->warn("DramasHelper: line " + textOf(row.get("id")) + " names card " + std::to_string(cardid) +
                          ", which has no base row; no speaker");
      row.set("headpic", "");
      row.set("speakername", "");
      return;
    }
    std::string cardtype = textOf(base.get("cardtype"));
    char d = hero101Digit(std::to_string(cardid));
    // Card 1013 gets "drama/101_3.png"; a card without such a digit and with cardtype 205 gets
    // "drama/205.png".
    row.set("headpic", d ? std::string("drama/101_") + d + ".png" : "drama/" + cardtype + ".png");
    row.set("speakername", text("CARD_SHORTNAME_" + cardtype));
  }
}

}  // namespace

bool DramasHelper::inited() { return tables().inited; }

void DramasHelper::_reset() {
  DramaTables& t = tables();
  t.inited = false;
  t.byId.clear();
  t.byName.clear();
}

void DramasHelper::initDramas() {
  DramaTables& t = tables();
  t.byId.clear();
  t.byName.clear();
  rt::Value lines = JsonManager::o()->getJson("drama", true);
  if (lines.isArray()) {
    for (const auto& row : lines.items()) {
      if (!row.isObject()) continue;
      // Must run before "title" is translated below, since card id 1 uses the title as a language
      // key, and before "cardid" is removed.
      setSpeaker(row);
      std::string key = textOf(row.get("text"));
      row.set("text", key == "DRAMA_039" ? text(key, rt::Value::object({{"value1", "9999"}})) : text(key));
      if (std::string title = textOf(row.get("title")); !title.empty()) row.set("title", text(title));
      row.remove("cardid");
      // When two rows share an id, the later one wins.
      t.byId[textOf(row.get("id"))] = row;
    }
  }
  rt::Value names = JsonManager::o()->getJson("dramaMap", true);
  if (names.isArray())
    for (const auto& row : names.items())
      if (row.isObject()) t.byName[textOf(row.get("dramaname"))] = row;
  // Set even if a table was no array, so lookups then find nothing instead of loading again each
  // time.
  t.inited = true;
}

rt::Value DramasHelper::getDramaById(const std::string& dramaID) {
  if (!tables().inited) initDramas();
  auto& m = tables().byId;
  auto it = m.find(dramaID);
  // An unknown id gives an empty value, which showDrama detects with isObject().
  return it == m.end() ? rt::Value() : it->second;
}

rt::Value DramasHelper::getDramaByName(const std::string& dramaName) {
  if (!tables().inited) initDramas();
  auto& m = tables().byName;
  auto it = m.find(dramaName);
  return it == m.end() ? rt::Value() : it->second;
}
