/*
 * Fills an open card record in two layers: the enhanced table record first, then the given data
 * over it. Both are written key by key through set, so the card gets its own keys and the record
 * shared by CardDataManager's cache is left as it was.
 */
#include "data/Card.h"

#include "data/CardDataManager.h"
#include "rt/Error.h"

const rt::ClassInfo& Card::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Card>("vuxt.game.ui.battle.object.Card", &rt::DynamicObject::cls())
          .prop("power", static_cast<int (Card::*)() const>(&Card::power), static_cast<void (Card::*)(int)>(&Card::power))
          .prop("leadership", static_cast<int (Card::*)() const>(&Card::leadership),
                static_cast<void (Card::*)(int)>(&Card::leadership))
          .prop("used", static_cast<bool (Card::*)() const>(&Card::used), static_cast<void (Card::*)(bool)>(&Card::used));
  return c;
}

namespace {
const bool registered = (rt::registerClass(Card::cls()), true);
}

bool Card::initWithCardid(int32_t cardid) {
  rt::Value record = CardDataManager::getCardEnhancedInfoByCardID(static_cast<uint32_t>(cardid));
  if (!record.truthy()) return false;
  for (const auto& [key, value] : record.entries()) set(key, value);
  return true;
}

bool Card::initWithData(const rt::Value& data) {
  if (data.isNullish()) throw rt::Error("Card.initWithData: the card record is null", 1009, "TypeError");
  // The table lookup runs first so that data's own keys overwrite it: a table level of 1 and a
  // data level of 5 leave 5.
  if (!initWithCardid(data["cardid"].toInt())) return false;
  for (const auto& [key, value] : data.entries()) set(key, value);
  return true;
}
