// Test fixture for the event card chooser: a small card table (three cards of powers 95, 120 and 1000, one
// with a second race, and the hero 1011), the sample race, element and text tables, and owned-card
// records as the server sends them.
#pragma once

#include <string>
#include <vector>

#include "data/CardDataManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rt/Value.h"
#include "support/ContentTables.h"

inline rt::Value eventCardRow(int id, int type, int level, int rarity, int group, int group2, int element,
                              int power) {
  return rt::Value::object({{"cardid", id},
                            {"cardtype", type},
                            {"level", level},
                            {"rarity", rarity},
                            {"groupid", group},
                            {"groupid2", group2},
                            {"elementalid", element},
                            {"leadership", level * 3},
                            {"power", power}});
}

inline void loadEventCardTables() {
  CEngine::assetManager()->addObject(
      "cardbase",
      rt::Value::array(
          {eventCardRow(7001, 700, 1, 3, 1, 2, 1, 95), eventCardRow(7002, 710, 2, 5, 2, 0, 2, 120),
           eventCardRow(7003, 720, 3, 4, 3, 0, 1, 1000), eventCardRow(1011, 101, 1, 5, 1, 0, 1, 500)}));
  for (const char* t : {"lang_cn", "group", "elemental"}) loadContentTable(t);
  rt::Value lang = CEngine::assetManager()->getObject("lang_cn");
  for (const char* key : {"CARD_NAME_700", "CARD_NAME_710", "CARD_NAME_720", "CARD_NAME_101"})
    lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
  CardDataManager::_reset();
  CToolLanguage::resetInstance();
  CToolLanguage::o()->init();
}

inline rt::Value ownedRecord(int orderId, const rt::Value& cardId, rt::Value extra = rt::Value::object()) {
  rt::Value r = rt::Value::object({{"uid", 2844}, {"cardorderid", orderId}, {"cardid", cardId}, {"exp", 0}});
  for (const auto& [k, v] : extra.entries()) r.set(k, v);
  return r;
}

// Order ids 1 (7001: rarity 3, races 1 and 2, power 95), 2 (7002: rarity 5, race 2, power 120), 3 (7003:
// rarity 4, race 3, power 1000), 4 (the hero, its own level 7), 5 (card 99999, not in the table).
inline rt::Value sampleOwnedCards() {
  return rt::Value::array(
      {ownedRecord(1, 7001), ownedRecord(2, 7002, rt::Value::object({{"vipcard", 1}})), ownedRecord(3, 7003),
       ownedRecord(4, 1011, rt::Value::object({{"level", 7}, {"exp", 40}})), ownedRecord(5, 99999)});
}
