/*
 * Works on script arrays whose elements must all be UserCardData; recordAt throws a TypeError at
 * the first that is not. The eight public sorts differ just in the key and direction they hand to
 * sortBy, which clones the records, reads their keys into Entry values, sorts those and moves the
 * clones into a new array. _selectByAllValue and sortByOrderIdHL work on the caller's own records
 * instead, so a change made through their results reaches the originals.
 */
#include "cards/UserCardUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "data/UserCardData.h"
#include "rt/Error.h"

namespace {

enum class Key { Level, Rarity, Leadership, Power };

std::shared_ptr<UserCardData> recordAt(const rt::Value& v) {
  auto card = v.as<UserCardData>();
  if (!card) throw rt::Error("UserCardUtil: an element is no owned-card record", 1034, "TypeError");
  return card;
}

double keyOf(UserCardData& c, Key key) {
  switch (key) {
    case Key::Level:
      return c.level();
    case Key::Rarity:
      return c.rarity();
    case Key::Leadership:
      return c.leadership();
    case Key::Power:
      return c.power();
  }
  return 0;
}

// -1 when a comes first, 1 when b does, 0 when equal; NaN last in both directions.
int compare(double a, double b, bool highFirst) {
  bool na = std::isnan(a), nb = std::isnan(b);
  // Two NaNs count as equal, so the next key decides between them; a single NaN loses whatever the
  // direction. Without this, NaN comparisons would break the ordering std::sort requires.
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  if (a == b) return 0;
  // With 5 and 3, high first gives true == true, so -1 and 5 leads; low first gives true == false,
  // so 1 and 3 leads.
  return (a > b) == highFirst ? -1 : 1;
}

// Both keys are read once per record before sorting, so the comparator handles plain numbers and
// doesn't go back to the records.
struct Entry {
  double key;
  double type;
  rt::Value record;
};

rt::Value sortBy(const rt::Value& userCards, Key key, bool highFirst) {
  if (userCards.isNullish()) return nullptr;
  rt::Value copies = UserCardUtil::_generateDupCards(userCards);
  std::vector<Entry> entries;
  entries.reserve(copies.size());
  for (const auto& v : copies.items()) {
    auto c = recordAt(v);
    entries.push_back({keyOf(*c, key), c->cardType(), v});
  }
  // The type decides only when the keys tie, in the same direction. High first, the key/type pairs
  // 5/1, 7/2, 5/3 come out as 7/2, 5/3, 5/1.
  std::sort(entries.begin(), entries.end(), [highFirst](const Entry& a, const Entry& b) {
    int k = compare(a.key, b.key, highFirst);
    return k != 0 ? k < 0 : compare(a.type, b.type, highFirst) < 0;
  });
  rt::Value out = rt::Value::array();
  for (auto& e : entries) out.push(std::move(e.record));
  return out;
}

bool matches(double value, double wanted) { return rt::Value::looseEquals(rt::Value(value), rt::Value(wanted)); }

}  // namespace

rt::Value UserCardUtil::_generateDupCards(const rt::Value& userCards) {
  if (userCards.isNullish()) return nullptr;
  rt::Value out = rt::Value::array();
  // An element of the wrong kind throws here, so no partial array of copies is returned.
  for (const auto& v : userCards.items()) out.push(rt::Value(recordAt(v)->clone()));
  return out;
}

rt::Value UserCardUtil::_sortLevelHL(const rt::Value& c) { return sortBy(c, Key::Level, true); }
rt::Value UserCardUtil::_sortLevelLH(const rt::Value& c) { return sortBy(c, Key::Level, false); }
rt::Value UserCardUtil::_sortRarityHL(const rt::Value& c) { return sortBy(c, Key::Rarity, true); }
rt::Value UserCardUtil::_sortRarityLH(const rt::Value& c) { return sortBy(c, Key::Rarity, false); }
rt::Value UserCardUtil::_sortLeaderShipHL(const rt::Value& c) { return sortBy(c, Key::Leadership, true); }
rt::Value UserCardUtil::_sortLeaderShipLH(const rt::Value& c) { return sortBy(c, Key::Leadership, false); }
rt::Value UserCardUtil::_sortPowerHL(const rt::Value& c) { return sortBy(c, Key::Power, true); }
rt::Value UserCardUtil::_sortPowerLH(const rt::Value& c) { return sortBy(c, Key::Power, false); }

rt::Value UserCardUtil::_selectByAllValue(const rt::Value& userCards, double level, double rarity, double elementalid,
                                          double groupid) {
  if (userCards.isNullish()) return nullptr;
  rt::Value out = rt::Value::array();
  for (const auto& v : userCards.items()) {
    auto c = recordAt(v);
    if (level != 0 && !matches(c->level(), level)) continue;
    if (rarity != 0 && !matches(c->rarity(), rarity)) continue;
    if (elementalid != 0 && !matches(c->elementalid(), elementalid)) continue;
    // A record is dropped only when neither group matches. For groupid 2, a record with groups 1
    // and 2 passes and one with groups 1 and 3 does not.
    if (groupid != 0 && !matches(c->groupid(), groupid) && !matches(c->groupid2(), groupid)) continue;
    out.push(v);
  }
  return out;
}

void UserCardUtil::sortByOrderIdHL(const rt::Value& userCards) {
  // Null is refused here as well, unlike in the other functions, which answer null for it.
  if (!userCards.isArray()) throw rt::Error("UserCardUtil: the cards to sort are not an array", 1009, "TypeError");
  std::vector<std::pair<double, rt::Value>> entries;
  entries.reserve(userCards.size());
  // All order ids are read before anything is written back, so a bad element throws while the
  // array is still in its old order.
  for (const auto& v : userCards.items()) entries.emplace_back(recordAt(v)->cardOrderId(), v);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return compare(a.first, b.first, true) < 0; });
  // The const reference protects the handle, not the elements: setAt rewrites the caller's array
  // slot by slot.
  for (size_t i = 0; i < entries.size(); ++i) userCards.setAt(i, entries[i].second);
}
