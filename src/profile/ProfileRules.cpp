/*
 * Turns raw account, server and table values into what the profile views can show, reading cards,
 * levels and texts through their managers and keeping no changing state of its own. Loose numbers
 * pass through intOf, so a malformed one ends as 0 instead of reaching a cast it would break.
 * offeredHeads collects the head pictures by asking portraitOf about each card type and checking
 * the answer with isHeadPicName, and headRows can cut such a list into rows.
 */
#include "profile/ProfileRules.h"

#include <algorithm>
#include <cmath>

#include "data/CardDataManager.h"
#include "data/DataManagers.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rt/Json.h"
#include "ui/common/HeadImageLoader.h"

namespace profile {

namespace {
constexpr const char* kHeadPrefix = "card_head_";
constexpr const char* kHeadSuffix = ".png";

double exptotalOf(const rt::Value& row) { return row.isObject() ? row.get("exptotal").toNumber() : 0; }

// The portrait one card type offers, or "".
std::string portraitOf(const std::string& type, const rt::Value& ids) {
  if (!ids.isArray() || ids.size() == 0) return "";
  // The last id of the list alone decides. A negative one is refused before the casts to uint32_t
  // below could turn it into a huge id.
  int last = intOf(ids.at(ids.size() - 1));
  if (last < 0) return "";
  auto top = static_cast<int>(CardDataManager::getCardMaxReachableLevel(type));
  rt::Value row = CardDataManager::getCardBaseInfoByCardID(static_cast<uint32_t>(last));
  if (!row.isObject()) return "";
  int awakened = CardDataManager::getAwakendCardId(static_cast<uint32_t>(last));
  rt::Value pic;
  // An awakened card offers the picture of the lowest id of its type, not its own. Another card
  // must stand at the type's highest level to offer its picture; below that pic stays unset and
  // the result is "".
  if (awakened != -1 && intOf(row.get("awaken")) == 1) {
    std::vector<int32_t> all = CardDataManager::getAllCardIdWithType(type);
    if (all.empty()) return "";
    std::sort(all.begin(), all.end());
    rt::Value lowest = CardDataManager::getCardBaseInfoByCardID(static_cast<uint32_t>(all.front()));
    pic = lowest.isObject() ? lowest.get("headpic") : rt::Value();
  } else if (intOf(row.get("level")) == top) {
    pic = row.get("headpic");
  }
  return pic.isString() ? pic.toString() : "";
}
}  // namespace

int intOf(const rt::Value& v) {
  double d = v.toNumber();
  // clamp would let NaN through, and casting NaN or a number beyond int's range is undefined, so
  // both are settled before the cast: 3e9 gives 2147483647 and -2.7 gives -2.
  if (!std::isfinite(d)) return 0;
  return static_cast<int>(std::trunc(std::clamp(d, -2147483648.0, 2147483647.0)));
}

std::string textOf(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

bool isHeadPicName(const std::string& name) {
  const std::string prefix = kHeadPrefix, suffix = kHeadSuffix;
  // The prefix takes 10 characters and the suffix 4, so "card_head_.png" is refused for having
  // nothing between them. This also keeps the two from overlapping in the comparisons below.
  if (name.size() <= prefix.size() + suffix.size() || name.size() > 64) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
    char c = name[i];
    // isalnum is undefined for negative values, which a plain char may hold, hence the cast. Dots
    // and slashes fail here.
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

std::vector<std::string> offeredHeads(const rt::Value& gender, const rt::Value& cardsText) {
  std::vector<std::string> out{HeadImageLoader::defaultPortrait(gender)};
  if (!cardsText.isString()) {
    if (!cardsText.isNullish()) CToolLog::o()->warn("ChangeHeadPicView: the handbook's cards are no text; the default portrait alone");
    return out;
  }
  rt::Value cards;
  std::string error;
  if (!rt::JSON::tryParse(cardsText.asString(), cards, &error) || !cards.isObject()) {
    CToolLog::o()->warn("ChangeHeadPicView: the handbook's cards cannot be read (" + error +
                        "); the default portrait alone");
    return out;
  }
  for (const auto& [type, ids] : cards.entries()) {
    std::string pic = portraitOf(type, ids);
    if (pic.empty()) continue;
    // A refused name costs only its own card type; the loop goes on with the rest.
    if (!isHeadPicName(pic)) {
      CToolLog::o()->warn("ChangeHeadPicView: the head picture of type " + type + " is refused: " + pic);
      continue;
    }
    out.push_back(pic);
  }
  return out;
}

rt::Value headRows(const std::vector<std::string>& names) {
  rt::Value rows = rt::Value::array();
  rt::Value row;
  for (size_t i = 0; i < names.size(); ++i) {
    // A new row starts at index 0, 4, 8 and so on: six names give a row of four and a row of two.
    if (i % 4 == 0) {
      row = rt::Value::array();
      rows.push(row);
    }
    row.push(rt::Value(names[i]));
  }
  return rows;
}

ExpLine expLine(double level, double exp) {
  ExpLine out;
  // Checked before the cast, which is undefined for a number outside uint32_t.
  if (!std::isfinite(level) || level < 0 || level > 4294967295.0) return out;
  auto lv = static_cast<uint32_t>(std::trunc(level));
  rt::Value row = LevelDataManager::GetLevelInfoByLevelID(lv);
  if (!row.isObject()) return out;
  if (!std::isfinite(exp)) exp = 0;
  double total = exptotalOf(row);
  out.text = std::string("距下级:") +
             CToolNumberChange::numberToString(rt::Value(std::max(0.0, total - exp)), CToolNumberChange::EXP_CHANGE_MIN);
  // Level 0 has no predecessor, and lv - 1 would wrap around to 4294967295.
  double previous = lv > 0 ? exptotalOf(LevelDataManager::GetLevelInfoByLevelID(lv - 1)) : 0;
  double span = total - previous;
  if (span <= 0) {
    out.barWidth = EXP_BAR_WIDTH;
    return out;
  }
  // With 300 as the previous total, 500 as this one and 350 experience, the bar is 50 * 204 / 200
  // = 51 wide and the text counts 150. Experience outside the span is held at an empty or full
  // bar.
  out.barWidth = std::min(std::max(0.0, exp - previous), span) * EXP_BAR_WIDTH / span;
  return out;
}

std::string winRate(double win, double total) {
  if (!std::isfinite(total) || total == 0 || !std::isfinite(win)) return "0%";
  return rt::Value(std::floor(win / total * 100)).toString() + "%";
}

std::vector<rt::Value> titleOrder(const rt::Value& titles, const rt::Value& current) {
  std::vector<rt::Value> ids{rt::Value(0)};
  for (size_t i = 0; titles.isArray() && i < titles.size(); ++i) ids.push_back(titles.at(i));
  for (auto it = ids.begin(); it != ids.end(); ++it)
    if (rt::Value::looseEquals(*it, current)) {
      // erase invalidates the iterator, so the loop must stop here. Titles 3 and 5 with 5 current
      // go from 0, 3, 5 to 0, 3 and end as 5, 0, 3.
      ids.erase(it);
      break;
    }
  ids.insert(ids.begin(), current);
  return ids;
}

std::string langText(const std::string& key, const rt::Value& params) {
  return CToolLanguage::o()->checkedText("profile", key, params);
}

std::string trimBlanks(const std::string& s) {
  static const std::string ideographic = "\xE3\x80\x80";
  size_t b = 0, e = s.size();
  for (;;) {
    // b never passes e, so e - b cannot wrap, and the test for 3 bytes keeps the comparison inside
    // the untrimmed part. A text of blanks alone ends with b equal to e and gives "".
    if (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    else if (e - b >= 3 && s.compare(b, 3, ideographic) == 0) b += 3;
    else break;
  }
  for (;;) {
    if (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    else if (e - b >= 3 && s.compare(e - 3, 3, ideographic) == 0) e -= 3;
    else break;
  }
  return s.substr(b, e - b);
}

size_t utf16Length(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    n += c >= 0xF0 ? 2 : 1;            // four-byte sequences are surrogate pairs
  }
  return n;
}

}  // namespace profile
