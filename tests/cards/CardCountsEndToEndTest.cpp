// End to end against the local test server: the player "2001" connects, and the card-capacity check is
// entered the way the home module enters it; the decks resolve against the owned cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/CModuleCardCountsCheck.h"
#include "data/CardCountsCheckService.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "LibraryStandIn.h"
#include "support/ServerEndToEnd.h"

namespace {

constexpr const char* kLibrary = "CModuleCardLib";

class CardCountsEndToEndTest : public ServerEndToEndTest {
 protected:
  explicit CardCountsEndToEndTest(std::vector<std::string> args = {}, bool atRoleCreation = false)
      : ServerEndToEndTest("cards", std::move(args)), atRoleCreation_(atRoleCreation) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    if (HasFatalFailure()) return;
    startEngine(false);
    if (HasFatalFailure()) return;
    LibraryStandIn::install();
    startWithoutLoginScreen();
    server.session("tokens", rt::JSON::parse(R"({"tok-2001": "2001"})"));
    // Kept at role creation the player never reaches the home, whose own capacity check would ask for
    // the cards beside the test's entries.
    if (atRoleCreation_)
      server.session("script", rt::JSON::parse(R"({"route": "main.roleInitHandler.getInitState",
                                                   "reply": {"status": 200, "inited": false}})"));
    AuthManager::setUidAndToken("2001", "tok-2001");
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
  }
  static std::shared_ptr<CModuleCardCountsCheck> check() {
    return std::dynamic_pointer_cast<CModuleCardCountsCheck>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardCountsCheck"));
  }
  static bool entered(const char* name) { return CEngine::sharedEngine()->moduleManager()->getModule(name)->isEnter(); }
  size_t entries(const std::string& module) const {
    size_t n = 0;
    for (const auto& m : messages()) n += m == "进入模块 " + module;
    return n;
  }
  // Enters the check and waits for its card reply.
  void enterCheck() {
    CEngine::enterModule("CModuleCardCountsCheck");
    ASSERT_TRUE(until([] { return check()->cardNums() > 0 && !entered("CModuleNetworkLoading"); }));
  }

 private:
  bool atRoleCreation_;
};

class OverCapacityEndToEndTest : public CardCountsEndToEndTest {
 protected:
  OverCapacityEndToEndTest()
      : CardCountsEndToEndTest({"--scenario", TestServer::sourceDir() + "/testserver/scenarios/over-capacity.json"},
                               true) {}
};

TEST_F(CardCountsEndToEndTest, TheSeededPlayerKeepsTheCapacityAndItsDecksResolveAgainstItsCards) {
  for (const char* name : {"cardbase", "cardLevelup", "group"}) loadContentTable(name);
  enterCheck();
  EXPECT_EQ(check()->cardNums(), 13u);
  EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 200u);
  settle();
  EXPECT_EQ(entries(kLibrary), 0u);

  // The owned cards into "CDataCards", the decks of "CDataDeck" resolved against them.
  CEngine::enterDataModule("CDataCards");
  CEngine::enterDataModule("CDataDeck");
  rt::Value reply;
  CRemoteCall::o()->request("main.cardHandler.getAllCards", rt::Value::object(),
                            [&](const rt::Value& r) { reply = r; });
  ASSERT_TRUE(until([&] { return reply.isObject() && CEngine::getData("CDataDeck").size() == 4; }));
  UserCardsParser parser;
  CEngine::setData("CDataCards", parser.initWithData(reply));
  rt::Value cards = CEngine::getData("CDataCards");
  EXPECT_EQ(cards.size(), 12u);  // the card the table lacks is dropped
  DeckParser decks;
  rt::Value resolved = decks._convertToUserCardWithAllCards(cards, CEngine::getData("CDataDeck"), nullptr);
  ASSERT_EQ(resolved.size(), 4u);
  std::vector<std::vector<double>> contents;
  for (const auto& d : resolved.items()) {
    std::vector<double> ids;
    for (const auto& c : d.as<DeckData>()->deckcontent().items()) ids.push_back(c.as<UserCardData>()->cardOrderId());
    contents.push_back(ids);
  }
  EXPECT_EQ(contents[0], (std::vector<double>{100, 101, 102, 103}));
  EXPECT_EQ(contents[1], (std::vector<double>{104, 105, 104}));  // the unowned id gone, the duplicate twice
  EXPECT_TRUE(contents[2].empty());
  auto hero = resolved[0].as<DeckData>()->deckcontent()[0].as<UserCardData>();
  EXPECT_TRUE(hero->isHeroCard);
  EXPECT_EQ(hero->gskilleffecttype(), 2);  // race 2's skill from the "group" table
  EXPECT_TRUE(resolved[0].as<DeckData>()->isDefault());
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(OverCapacityEndToEndTest, TheCheckSendsThePlayerToTheLibraryOnceThenFollowsThePushes) {
  enterCheck();
  EXPECT_EQ(check()->cardNums(), 160u);
  EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 150u);
  settle();
  EXPECT_EQ(entries(kLibrary), 1u);
  CEngine::exitModule(kLibrary);

  // The server pushes: at once while unblocked; held while a screen deals cards.
  server.control("/__cards", rt::JSON::parse(R"({"uid": "2001", "push": true})"));
  ASSERT_TRUE(until([&] { return entries(kLibrary) == 2; }));
  CEngine::exitModule(kLibrary);
  CardCountsCheckService::toBlock(true);
  server.control("/__cards", rt::JSON::parse(R"({"uid": "2001", "push": true})"));
  settle();
  EXPECT_EQ(entries(kLibrary), 2u);
  CardCountsCheckService::toBlock(false);
  EXPECT_EQ(entries(kLibrary), 3u);

  // Back under the capacity: entering again asks again and stays.
  CEngine::exitModule(kLibrary);
  server.control("/__cards", rt::JSON::parse(R"({"uid": "2001", "count": 120})"));
  CEngine::enterModule("CModuleCardCountsCheck");
  ASSERT_TRUE(until([] { return check()->cardNums() == 120; }));
  settle();
  EXPECT_EQ(entries(kLibrary), 3u);
  EXPECT_EQ(requests("main.cardHandler.getAllCards").size(), 2u);
  EXPECT_EQ(entries("CModuleMainSceneStarling"), 0u);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
