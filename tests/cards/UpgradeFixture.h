// Test fixture for the card upgrade screen: small card and level tables (type 900: levels 1-4 of rarity 2
// needing 100, 150, 200; type 910 race-less; type 920 missing level 2 below its top 3; type 930 of rarity
// 4), their texts, and a screen over a target with its candidates listed in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "assets/JsonManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "support/ContentTables.h"
#include "support/LogCapture.h"
#include "upgrade/CardUpgradeScreens.h"

// Builds the small content tables that the upgrade rules are tested against, and a fixture that
// installs them before each test. The rows go into the engine's asset manager; an owned card then
// copies rarity, group and type from the base record of its card id, so the tables must be loaded
// before an owned card is built. A screen gets the same target and candidates twice, as its
// constructor data and as list entries it makes itself. The card manager and language tool are
// reset around each test, so state does not carry over.
inline rt::Value upgradeRow(int id, int type, int level, int rarity, int group) {
  return rt::Value::object({{"cardid", id},      {"cardtype", type}, {"level", level},  {"awaken", 0},
                            {"rarity", rarity},  {"groupid", group}, {"groupid2", 0},   {"elementalid", 1},
                            {"leadership", level * 2}, {"power", level * 100}});
}

// Type 900: levels 1-4 of rarity 2. Type 910: race-less. Type 920: level 2 missing below its top (3).
inline void loadUpgradeTables() {
  auto* assets = CEngine::assetManager();
  assets->addObject("cardbase", rt::Value::array({upgradeRow(9001, 900, 1, 2, 1), upgradeRow(9002, 900, 2, 2, 1),
                                                  upgradeRow(9003, 900, 3, 2, 1), upgradeRow(9004, 900, 4, 2, 1),
                                                  upgradeRow(9101, 910, 1, 2, 0), upgradeRow(9102, 910, 2, 2, 0),
                                                  upgradeRow(9201, 920, 1, 2, 1), upgradeRow(9203, 920, 3, 2, 1),
                                                  upgradeRow(9301, 930, 1, 4, 1)}));
  // The first threshold of rarity 2 is a text and the next two are numbers, so code that reads
  // this table meets both forms. Rarity 4 has a threshold for level 1 only.
  assets->addObject("cardLevelup",
                    rt::Value::array({rt::Value::object({{"rarity", 2},
                                                         {"level1", "100"},
                                                         {"level2", 150},
                                                         {"level3", 200},
                                                         {"gain", 30},
                                                         {"coincoeff", 1.5},
                                                         {"awakencoin", 1000}}),
                                      rt::Value::object({{"rarity", 4},
                                                         {"level1", 300},
                                                         {"gain", 50},
                                                         {"coincoeff", 2},
                                                         {"awakencoin", 1000}})}));
  // Id 9101 has two rows, one with the number 25 and one with the text "5", while 9102 has one and
  // the other card ids have none. Id 1 has a row without expAdd.
  assets->addObject("xdata", rt::Value::array({rt::Value::object({{"id", 1}, {"value", 5}}),
                                               rt::Value::object({{"id", 9101}, {"expAdd", 25}}),
                                               rt::Value::object({{"id", 9101}, {"expAdd", "5"}}),
                                               rt::Value::object({{"id", 9102}, {"expAdd", 7}})}));
  // The sample texts, with names for the fixture's card types.
  loadContentTable("lang_cn");
  rt::Value lang = JsonManager::o()->getJson("lang_cn", true);
  if (!lang.isArray()) lang = rt::Value::array();
  // Each name's text is its own key, so a test can write the expected name out directly.
  for (const char* key : {"CARD_NAME_900", "CARD_NAME_910", "CARD_NAME_920", "CARD_NAME_930"})
    lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
  assets->addObject("lang_cn", lang);
}

// The level comes from the caller and not from the base row: owned(1, 9001, 3) has level 3
// although row 9001 is level 1.
inline rt::Value owned(double orderId, double cardId, double level, double exp = 0) {
  auto base = CardDataManager::getCardBaseInfoByCardID(static_cast<uint32_t>(cardId));
  return rt::Value(std::make_shared<UserCardData>(rt::Value::object(
      {{"cardorderid", orderId}, {"cardid", cardId}, {"level", level}, {"exp", exp},
       {"rarity", base.get("rarity")}, {"groupid", base.get("groupid")}, {"cardtype", base.get("cardtype")}})));
}

class UpgradeRulesTest : public LogCaptureTest {
 protected:
  // The tables go in before the card manager is reset and the language tool is set up, so that
  // what either reads afterwards comes from them.
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    loadUpgradeTables();
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    // The first-time tutorial done (its own tests start below it).
    for (int i = 0; i < 2; ++i) GuideService::inst()->updateGuide2(CardUpgradeViewAlt::GUIDE);
  }
  void TearDown() override {
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  // The screen over the target with the candidates listed in their order.
  std::shared_ptr<CardUpgradeViewAlt> screen(const rt::Value& target, std::vector<rt::Value> candidates) {
    rt::Value list = rt::Value::array();
    for (auto& c : candidates) list.push(c);
    auto view = std::make_shared<CardUpgradeViewAlt>(rt::Value::array({target, list}));
    rt::Value provider = rt::Value::array();
    // The view makes the entries itself, so it has to exist before the provider can be filled.
    for (auto& c : candidates) provider.push(view->_makeEntry(c));
    view->dataProvider(provider);
    return view;
  }
  static rt::Value field(const rt::Value& entry, const std::string& key) {
    return entry.as<Card>()->get(key);
  }
  // Stands in for a tap without a row or a stage. The flag is set before the callback runs, so a
  // handler that reads the record sees the new state.
  static void tap(const rt::Value& entry, bool selected) {
    entry.as<Card>()->set("isSelected", selected);
    field(entry, "onSelect").call({selected, entry});
  }
};
