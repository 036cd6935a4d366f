/*
 * Builds the handbook's pages by walking the card types of the card tables and matching each
 * against the owned ids parsed in the constructor. getAllCard picks one row per type, drops what
 * the filters reject, sorts the rest and cuts it into pages. The counters live in the game slot,
 * so handbooks within one slot share them.
 */
#include "data/HandBookData.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "data/CardDataManager.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/Json.h"

namespace {
struct Counters {
  int32_t total = 0, getted = 0;
};
Counters& counters() { return GameSlot::current().single<Counters>([] { return std::make_shared<Counters>(); }); }
constexpr size_t kPage = 12;
}  // namespace

int32_t HandBookData::totalCardInHandBook() { return counters().total; }
int32_t HandBookData::gettedCardInHandBook() { return counters().getted; }
void HandBookData::_reset() { counters() = Counters(); }

HandBookData::HandBookData(const rt::Value& data) {
  if (!data.isObject() || !data.has("cards")) throw rt::Error("HandBookData: the handbook record has no cards", 1009, "TypeError");
  rt::Value parsed;
  std::string why;
  if (!rt::JSON::tryParse(data["cards"].toString(), parsed, &why))
    throw rt::Error("HandBookData: cards is not JSON: " + why, 1132, "SyntaxError");
  if (!parsed.isObject()) throw rt::Error("HandBookData: cards is no object", 1034, "TypeError");
  // Checked once here so that getAllCard can take the last element of an entry without testing its
  // type.
  for (const auto& [type, ids] : parsed.entries())
    if (!ids.isArray()) throw rt::Error("HandBookData: the entry of card type " + type + " is not a list", 1034, "TypeError");
  _data = parsed;
}

int32_t HandBookData::getSmallCardIdInOneType(const std::string& cardType) {
  int32_t smallest = 2147483647;
  for (int32_t id : CardDataManager::getAllCardIdWithType(cardType)) smallest = std::min(smallest, id);
  return smallest;
}

rt::Value HandBookData::getAllCard(int32_t rarity, int32_t force) {
  bool unfiltered = rarity == 0 && force == 0;
  // Starting from zero keeps repeated unfiltered calls from adding up. Filtered calls leave the
  // counters alone.
  if (unfiltered) counters() = Counters();
  std::vector<rt::Value> kept;
  for (int32_t type : CardDataManager::getAllType()) {
    std::string key = std::to_string(type);
    bool own = _data.has(key);
    int32_t shown = 0;
    if (own) {
      rt::Value ids = _data[key];
      // An empty list gives id 0, yet the type still counts as owned.
      shown = ids.empty() ? 0 : ids[ids.size() - 1].toInt();
    } else {
      shown = getSmallCardIdInOneType(key);
    }
    rt::Value row = CardDataManager::getCardBaseInfoByCardID(static_cast<uint32_t>(shown));
    if (!row.isObject()) continue;
    // Written on each pass, true or false, because the shared row may still carry the mark of an
    // earlier pass.
    row.set("isOwn", own);
    if (rarity != 0 && rarity != row["rarity"].toInt()) continue;
    if (force != 0 && !rt::Value::looseEquals(row["groupid"], rt::Value(force)) &&
        !rt::Value::looseEquals(row["groupid2"], rt::Value(force)))
      continue;
    // Tested before counting, so these rows are missing from the totals too.
    if (row["cardid"].toInt() == 1011 || rt::Value::looseEquals(row["showinbook"], rt::Value(0))) continue;
    if (unfiltered) {
      ++counters().total;
      if (own) ++counters().getted;
    }
    kept.push_back(row);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const rt::Value& a, const rt::Value& b) {
    double ga = a["groupid"].toNumber(), gb = b["groupid"].toNumber();
    if (ga != gb) return ga < gb;
    // Compared as text, so "9" is placed before "10" in the falling order.
    std::string ra = a["rarity"].toString(), rb = b["rarity"].toString();
    if (ra != rb) return ra > rb;
    return a["cardid"].toNumber() < b["cardid"].toNumber();
  });
  rt::Value pages = rt::Value::array();
  for (size_t i = 0; i < kept.size(); ++i) {
    // A page opens at rows 0, 12, 24 and so on: 25 rows give pages of 12, 12 and 1, and no rows
    // give no page.
    if (i % kPage == 0) pages.push(rt::Value::array());
    pages[pages.size() - 1].push(kept[i]);
  }
  return pages;
}
