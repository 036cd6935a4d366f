/*
 * Turns the VIP tables and the player's info record into plain row records for the two VIP lists.
 * Both lists share the diamond and energy rows, the card classes and the tail rows, and differ in
 * names, claims and pictures. A row starts with a name and a frame, gets value1 to value3 from one
 * rule, and may gain claim and picture fields. The renderers read these fields by name, so the
 * field names and value forms are a contract with drawValues.
 */
#include "shop/VipRows.h"

#include "data/DataManagers.h"
#include "kernel/CToolLanguage.h"

namespace {

rt::Value vipText(const char* key) { return rt::Value(CToolLanguage::o()->getLanguageString(key)); }

// A missing key or a record that is no object counts as not yet received.
bool ownTrue(const rt::Value& record, const char* key) {
  return record.isObject() && record.has(key) && record.get(key).truthy();
}

// The three levels' values of a row by one rule.
template <class Rule>
void levels(rt::Value& row, Rule rule) {
  for (uint32_t level = 1; level <= 3; ++level) row.set("value" + std::to_string(level), rule(level));
}

// The frame's type matters: a number is the text frame for the values, while a string tells
// drawValues that the values are frame numbers.
rt::Value textRow(const char* name, rt::Value frame) {
  return rt::Value::object({{"itemName", vipText(name)}, {"frame", std::move(frame)}});
}

// The rows after the card rows (orders 6 to 12), hamburg and exp-coin names given.
void tailRows(rt::Value& rows, rt::Value hamburg, const char* expcoin) {
  // The row comes in from the caller because the privilege list has already put a claim and a card
  // on it.
  levels(hamburg, [](uint32_t l) { return VipRows::count(VipDataManager::GetUserFreeHamburg(l)); });
  rows.push(hamburg);
  rt::Value row = textRow(expcoin, 5);
  levels(row, [](uint32_t l) { return VipRows::percent(VipDataManager::GetUserExpCoinGain(l)); });
  rows.push(row);
  row = textRow("VIP_CONTENT_DIG", 5);
  levels(row, [](uint32_t l) { return VipRows::percent(VipDataManager::GetUserDigGain(l)); });
  rows.push(row);
  // A string, so the values select frames; as it is no class letter, the name gets no colour from
  // it.
  row = textRow("VIP_CONTENT_LOSER", "DIG");
  levels(row, [](uint32_t l) { return VipRows::yesNo(VipDataManager::hasUserDogpack(l)); });
  rows.push(row);
  row = textRow("VIP_CONTENT_HERO", 5);
  levels(row, [](uint32_t l) { return VipRows::resetCount(VipDataManager::GetUserFreeRestHeroTimes(l)); });
  rows.push(row);
  row = textRow("VIP_CONTENT_FRAGMENT", 5);
  levels(row, [](uint32_t l) { return VipRows::plus(VipDataManager::GetUserCombineCardNum(l)); });
  rows.push(row);
  row = textRow("VIP_CONTENT_COST", 5);
  levels(row, [](uint32_t l) { return VipRows::cost(VipDataManager::GetUserCostDownLevel(l)); });
  rows.push(row);
}

rt::Value diamondRow() {
  rt::Value row = textRow("VIP_CONTENT_DIAMOND", 3);
  levels(row, [](uint32_t l) { return VipRows::count(VipDataManager::GetUserFreeDiamond(l)); });
  return row;
}

rt::Value energyRow() {
  rt::Value row = textRow("VIP_CONTENT_ENERGY", 4);
  levels(row, [](uint32_t l) { return VipRows::count(VipDataManager::GetUserFreeEnergy(l)); });
  return row;
}

// x goes into the gift list's keys, frame is the letter that colours the name, and claimKey is
// both the info field and the claim's key.
struct CardClass {
  char x;
  const char* frame;
  const char* claimName;
  const char* briefName;
  const char* claimKey;
};
constexpr CardClass kCardClasses[] = {{'b', "B", "VIP_CONTENT_BCARD2", "VIP_CONTENT_BCARD", "bcardId"},
                                      {'a', "A", "VIP_CONTENT_ACARD2", "VIP_CONTENT_ACARD", "acardId"},
                                      {'s', "S", "VIP_CONTENT_SCARD2", "VIP_CONTENT_SCARD", "scardId"}};

}  // namespace

// 5 becomes "× 5"; zero stays a number, which drawValues turns into the empty frame 1.
rt::Value VipRows::count(uint32_t n) { return n ? rt::Value("× " + std::to_string(n)) : rt::Value(0); }

rt::Value VipRows::percent(double g) {
  // Written as a negation so that NaN gives 0 as well. A gain of 0.5 becomes "50%".
  if (!(g > 0)) return 0;
  return rt::Value(rt::Value(g * 100).toString() + "%");
}

// A negative count means unlimited.
rt::Value VipRows::resetCount(int32_t t) { return t >= 0 ? rt::Value(t) : vipText("CARD_VIP_HERO_UNLIMITED"); }

rt::Value VipRows::cost(uint32_t c) {
  return c ? rt::Value("-" + std::to_string(c)) : vipText("CARD_VIP_COST_UNCHANGED");
}

// Sets each level's cell to 2 for a gift or 1 for none and returns the card of the highest level
// that has one, 0 if none. If just "card_s_vip3" holds a list, the values are 1, 1, 2 and its
// first id is returned.
uint32_t VipRows::cardGift(const rt::Value& vipcardlist, char x, rt::Value& row) {
  uint32_t card = 0;
  for (uint32_t level = 1; level <= 3; ++level) {
    rt::Value gift = vipcardlist.isObject()
                         ? vipcardlist.get(std::string("card_") + x + "_vip" + std::to_string(level))
                         : rt::Value();
    const bool given = gift.isArray() && gift.size() > 0;
    if (given) card = rt::toUint32(gift[0].toNumber());
    row.set("value" + std::to_string(level), given ? 2 : 1);
  }
  return card;
}

rt::Value VipRows::privilegeRows(const rt::Value& info, const ClaimFactory& onClick) {
  rt::Value rows = rt::Value::array();
  auto claim = [&](rt::Value& row, const char* key, bool got) {
    row.set("gotItem", got);
    // Without a factory the row still shows its claim state, but a click finds no handler.
    if (onClick) row.set("onClick", onClick(key));
  };
  rt::Value row = diamondRow();
  row.set("imgFrame", 2);
  claim(row, "diamond", ownTrue(info, "diamond"));
  rows.push(row);
  row = energyRow();
  row.set("imgFrame", 3);
  claim(row, "energy", ownTrue(info, "energy"));
  rows.push(row);
  const rt::Value cardlist = info.isObject() ? info.get("vipcardlist") : rt::Value();
  for (const auto& c : kCardClasses) {
    row = textRow(c.claimName, c.frame);
    const uint32_t card = cardGift(cardlist, c.x, row);
    // A class that gives no card at any level has no row here.
    if (!card) continue;
    const rt::Value received = info.isObject() && info.has(c.claimKey) ? info.get(c.claimKey) : rt::Value();
    const bool got = received.toNumber() > 0;
    // The info field holds the id of the card received, so a claimed row pictures that card;
    // before the claim it shows the one from the gift list.
    row.set("cardId", got ? rt::Value(rt::toUint32(received.toNumber())) : rt::Value(card));
    claim(row, c.claimKey, got);
    rows.push(row);
  }
  row = textRow("VIP_CONTENT_HAMBURG2", 5);
  row.set("cardId", 2001);
  // Name, card and claim must be set before tailRows, which adds the values and pushes the row.
  claim(row, "hamburg", ownTrue(info, "hamburg"));
  tailRows(rows, row, "VIP_CONTENT_EXPCOIN2");
  return rows;
}

rt::Value VipRows::briefRows(const rt::Value& vipcardlist) {
  rt::Value rows = rt::Value::array();
  rows.push(diamondRow());
  rows.push(energyRow());
  for (const auto& c : kCardClasses) {
    rt::Value row = textRow(c.briefName, c.frame);
    cardGift(vipcardlist, c.x, row);
    bool any = false;
    // cardGift writes 2 for a gift, so a class with 1, 1, 1 is left out.
    for (const char* v : {"value1", "value2", "value3"}) any = any || row.get(v).toNumber() > 1;
    if (any) rows.push(row);
  }
  tailRows(rows, textRow("VIP_CONTENT_HAMBURG", 5), "VIP_CONTENT_EXPCOIN");
  return rows;
}
