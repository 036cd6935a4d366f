// Test fixture for the card library's helpers and modules: the game registrations, the sample card,
// level, VIP and text tables, the log collected, and a connected request channel on the scripted
// session client.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/UserCardData.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LogCapture.h"
#include "support/ScriptedSession.h"

class CardsTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    session = connectScriptedSession();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "playerLevelup", "vip", "lang_cn"})
      loadContentTable(name);
    CToolLanguage::o()->init();
  }
  // How many times the log says the module was entered.
  size_t entries(const std::string& module) const {
    size_t n = 0;
    for (const auto& m : messages()) n += m == "进入模块 " + module;
    return n;
  }
  // The requests of a route, oldest first.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    return requestsTo(*session, route);
  }

  std::shared_ptr<FakeSessionClient> session;
};

// A record from the "awaken" path with every sort key set to key.
inline rt::Value card(double orderId, double cardId, double key, double groupid = 1, double groupid2 = 0) {
  return rt::Value(std::make_shared<UserCardData>(rt::Value::object(
      {{"cardorderid", orderId}, {"cardid", cardId}, {"level", key}, {"rarity", key}, {"leadership", key},
       {"power", key}, {"groupid", groupid}, {"groupid2", groupid2}, {"elementalid", 1}, {"awaken", 0}})));
}
inline std::shared_ptr<UserCardData> at(const rt::Value& cards, size_t i) { return cards[i].as<UserCardData>(); }
inline std::vector<double> orderIds(const rt::Value& cards) {
  std::vector<double> out;
  for (const auto& v : cards.items()) out.push_back(v.as<UserCardData>()->cardOrderId());
  return out;
}
