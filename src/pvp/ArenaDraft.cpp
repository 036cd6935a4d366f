/*
 * Checks arena replies and offers, and turns picked card ids into a sorted strip of cards plus a
 * totals row per group. rebuild makes both lists from scratch and add grows them by one pick; both
 * go through newCard, groupKey and the same sort helpers, so they agree on order and lookup. A row
 * object sits in the row list and in the group dictionary at once, so a change made through the
 * dictionary shows in the list.
 */
#include "pvp/ArenaDraft.h"

#include <algorithm>

#include "data/Card.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace {

void warnDraft(const std::string& what) { CToolLog::o()->warn("ArenaDraft: " + what); }

double draftNumber(const rt::Value& card, const char* key) {
  auto c = card.as<Card>();
  return c ? c->get(key).toNumber() : 0;
}

// The integer value of a level as the tables write it (a number or a decimal text); 0 when it is none.
unsigned levelOf(const rt::Value& level) {
  // A text without leading digits parses to NaN, which fails v > 0 and so ends as 0, as a negative
  // level does; "12" gives 12.
  double v = level.isString() ? rt::parseInt(level.asString(), 10) : level.toNumber();
  return v > 0 ? static_cast<unsigned>(v) : 0;
}

unsigned cardLevel(const rt::Value& card) {
  auto c = card.as<Card>();
  return c ? levelOf(c->get("level")) : 0;
}

// Keys are made from the numeric form, so group 7 is stored and found as "7" whether the card
// holds a number or a text.
std::string groupKey(double groupid) { return rt::Value(groupid).toString(); }

// One ordering field: its name and whether it runs high to low.
struct Field {
  const char* name;
  bool descending;
};

// Sorts arr in place. A later field decides only where all earlier ones are equal, and get
// supplies the number to compare.
template <class Get>
void sortOn(const rt::Value& arr, std::initializer_list<Field> fields, Get get) {
  // The items are copied out first because arr is emptied before the sorted ones go back in.
  rt::ValueList items = arr.items();
  std::stable_sort(items.begin(), items.end(), [&](const rt::Value& a, const rt::Value& b) {
    for (const Field& f : fields) {
      double x = get(a, f.name), y = get(b, f.name);
      if (x == y) continue;
      return f.descending ? x > y : x < y;
    }
    return false;
  });
  arr.clear();
  for (auto& v : items) arr.push(std::move(v));
}

rt::Value newCard(uint32_t cardid) {
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(static_cast<int32_t>(cardid))) {
    warnDraft("card " + std::to_string(cardid) + " is not in the card tables; left out of the pool");
    return rt::Value();
  }
  return rt::Value(card);
}

}  // namespace

namespace ArenaDraft {

std::string roundRoute(const rt::Value& params) {
  return params.isObject() && params.has("elite") && params.get("elite").truthy() ? ROUND_ROUTE_ELITE
                                                                                   : ROUND_ROUTE;
}

bool replyFailed(const rt::Value& reply) { return !reply.isObject() || reply.has("errcode"); }

// The failure test comes first, so a status of 200 beside an errcode still counts as refused.
bool changeAccepted(const rt::Value& reply) {
  return !replyFailed(reply) && rt::Value::looseEquals(reply.get("status"), rt::Value(200));
}

std::optional<std::array<uint32_t, 3>> offerIds(const rt::Value& cardlist) {
  if (!cardlist.isArray() || cardlist.size() < 3) {
    warnDraft("an offer needs three card ids, got " + rt::JSON::stringify(cardlist));
    return std::nullopt;
  }
  return std::array<uint32_t, 3>{cardlist[0].toUint(), cardlist[1].toUint(), cardlist[2].toUint()};
}

}  // namespace ArenaDraft

void ArenaPool::rebuild(const rt::Value& drawList) {
  _strip = rt::Value::array();
  _rows = rt::Value::array();
  _groupIdDict = rt::Value::object();
  _drawLevel = 0;
  if (!drawList.isArray()) {
    if (!drawList.isNullish()) warnDraft("the picked ids are no list: " + rt::JSON::stringify(drawList));
    return;
  }
  size_t n = drawList.size();
  if (n > ArenaDraft::kMaxReadIds) {
    warnDraft("the picked ids hold " + std::to_string(n) + " entries; only the first " +
              std::to_string(ArenaDraft::kMaxReadIds) + " are read");
    n = ArenaDraft::kMaxReadIds;
  }
  for (size_t i = 0; i < n; ++i) {
    rt::Value card = newCard(drawList[i].toUint());
    if (card.isUndefined()) continue;
    _drawLevel += cardLevel(card);
    _strip.push(card);
  }
  // Sorting by groupid brings a group's cards together. The walk below relies on this: a split
  // group would give two rows.
  sortOn(_strip, {{"groupid", false}, {"rarity", true}}, draftNumber);

  // The walk: each run of one group becomes a row, unless its levels sum to 0.
  double group = 4294967295.0;
  // total starts at 0, so the first emit, run before a group has been gathered, writes nothing.
  unsigned total = 0, count = 0;
  auto emit = [&] {
    if (total == 0) return;
    rt::Value r = rt::Value::object({{"groupid", group}, {"levelTotal", total}, {"selectNum", count}});
    _rows.push(r);
    _groupIdDict.set(groupKey(group), r);
  };
  for (const auto& card : _strip.items()) {
    double g = draftNumber(card, "groupid");
    if (g == group) {
      total += cardLevel(card);
      ++count;
      continue;
    }
    emit();
    group = g;
    total = cardLevel(card);
    count = 1;
  }
  // The loop emits a group when it meets the next one, so the last group needs its own emit.
  // Groups 7, 3, 7 with levels 2, 1, 3 sort to 3, 7, 7 and give levelTotal 1 and 5.
  emit();
  sortRows();
  // sNum has to wait until whole groups are counted. A card whose group has no row gets 0 and
  // sorts behind the counted ones.
  for (const auto& card : _strip.items()) {
    rt::Value r = row(draftNumber(card, "groupid"));
    card.as<Card>()->set("sNum", r.isObject() ? r.get("selectNum") : rt::Value(0));
  }
  sortStrip();
}

int ArenaPool::add(uint32_t cardid) {
  rt::Value card = newCard(cardid);
  if (card.isUndefined()) return -1;
  _strip.push(card);
  auto c = card.as<Card>();
  const rt::Value groupid = c->get("groupid");
  const std::string key = groupKey(groupid.toNumber());
  const unsigned level = cardLevel(card);
  rt::Value r;
  if (_groupIdDict.has(key)) {
    r = _groupIdDict.get(key);
    r.set("selectNum", r.get("selectNum").toNumber() + 1);
    r.set("levelTotal", r.get("levelTotal").toNumber() + level);
  } else {
    r = rt::Value::object({{"groupid", groupid.toNumber()}, {"levelTotal", level}, {"selectNum", 1}});
    _groupIdDict.set(key, r);
    _rows.push(r);
  }
  // The new card is already in the strip, so it gets its sNum here too. This must precede
  // sortStrip, which orders by sNum first.
  for (const auto& other : _strip.items())
    if (auto o = other.as<Card>(); o && rt::Value::looseEquals(o->get("groupid"), groupid))
      o->set("sNum", r.get("selectNum"));
  sortStrip();
  _drawLevel += level;
  sortRows();
  const auto& items = _strip.items();
  // Sorting has moved the new card, and the strip may hold another with the same id, so it is
  // found by reference.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].sameReference(card)) return static_cast<int>(i);
  return -1;
}

rt::Value ArenaPool::row(double groupid) const { return _groupIdDict.get(groupKey(groupid)); }

void ArenaPool::sortStrip() {
  sortOn(_strip, {{"sNum", true}, {"groupid", false}, {"rarity", true}}, draftNumber);
}

void ArenaPool::sortRows() {
  sortOn(_rows, {{"selectNum", true}, {"groupid", false}},
         [](const rt::Value& r, const char* key) { return r.get(key).toNumber(); });
}
