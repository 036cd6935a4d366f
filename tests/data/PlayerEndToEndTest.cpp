// End to end against the local test server's "player" scenario: the connection as the login makes it,
// then the user data modules entered the way the game initialisation will enter them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "data/CDataDigInfo.h"
#include "data/DeckData.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "session/CDataAuth.h"
#include "session/SessionClient.h"
#include "support/ContentTables.h"
#include "support/LibraryBundle.h"
#include "support/LogCapture.h"
#include "support/ServerEndToEnd.h"
#include "support/TestServer.h"
#include "ui/VFlashRootNode.h"

namespace {

// Runs the engine against a live server process, so answers arrive in their own time. The tests
// therefore poll with until() for a condition instead of reading a value straight after a request,
// and look at the server's list of received requests to see what the client really sent.
class PlayerEndToEndTest : public ServerEndToEndTest {
 protected:
  PlayerEndToEndTest()
      : ServerEndToEndTest("player", {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/player.json"}) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    // A failed assertion in the base SetUp only returns from that function. Without this check the
    // engine would be started with no server to talk to.
    if (HasFatalFailure()) return;
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    // Kept as a member so that the fixture holds the listener for as long as the test runs.
    listener = gpu::EventListener([this](gpu::Event& e) { events.push_back(e.type()); });
    for (const char* name : {CEventConsts::KReconnectedToServer, CDataEventConsts::KDataUserInfo_RemoteData})
      CEventBus::sharedBus()->addEventListener(name, listener);
  }
  // The list is not cleared during a test, so the result is a running total: the test below waits
  // for 1 after the first load and for 3 at the end.
  size_t count(const std::string& event) const {
    size_t n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
  // What the game initialisation does with the user data modules and its start-up requests.
  void enterUserData() {
    // CDataBoard is not in this list, so a test that wants the board reply kept has to enter that
    // module itself.
    for (const char* name : {"CDataUserInfo", "CDataUserVipInfo", "CDataDeck", "CDataCardStatistics", "CDataCards",
                             "CDataStory", "CDataStoryProgress", "CDataDigInfo"})
      CEngine::enterDataModule(name);
    CEngine::getRemoteData("CDataUserInfo");
    CEngine::getRemoteData("CDataDigInfo");
    CRemoteCall::o()->request("main.guideHandler.hasBoardNewEvent", rt::Value::object(), [](const rt::Value& reply) {
      // A reply that is no object, or that carries an errcode, must not reach the module, because
      // a set replaces the flags whole.
      if (reply.isObject() && !reply.has("errcode")) CEngine::setData("CDataBoard", reply);
    });
    CRemoteCall::o()->request("main.shopHandler.getMainMenuTip", rt::Value::object(),
                              [](const rt::Value& reply) { ShopMainMenuTip::storeReply(reply); });
  }

  gpu::EventListener listener;
  std::vector<std::string> events;
};

TEST_F(PlayerEndToEndTest, TheUserDataModulesFillFollowTheServerAndRefetchAfterAReconnection) {
  CEngine::enterModule("CModuleConnectServer");
  // Waits for the connecting module to have been left as well, so that the data modules are
  // entered after the connection step has finished.
  ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected() && !CEngine::sharedEngine()->moduleManager()->getModule("CModuleConnectServer")->isEnter(); }));
  CEngine::enterDataModule("CDataBoard");
  // A record a day old waits for this player.
  CToolDataStore::o()->saveData(
      rt::Value::object({{"lastUploadTime", rt::wallTimeMs() - 86400000.0}, {"512", 3}, {"977", 1}}),
      "user_card_statistics_1001");
  // Must come after the record has been saved, because the statistics module looks at the stored
  // record when it is entered.
  enterUserData();
  // The requests are answered one by one, so there is one condition for each kind of data; going
  // on after the first would read modules that are still empty.
  ASSERT_TRUE(until([&] {
    return count(CDataEventConsts::KDataUserInfo_RemoteData) == 1 && CEngine::getData("CDataDeck").size() == 4 &&
           CEngine::getData("CDataDigInfo")["status"].toNumber() == 1 && ShopMainMenuTip::data().truthy() &&
           CEngine::getData("CDataBoard")["hasNewActivity"].truthy();
  }));
  rt::Value account = CEngine::getData("CDataUserInfo");
  EXPECT_EQ(account["nickname"], rt::Value("测试玩家"));
  EXPECT_EQ(account["energy"], rt::Value(0));
  rt::Value decks = CEngine::getData("CDataDeck");
  EXPECT_EQ(rt::JSON::stringify(decks[0].as<DeckData>()->deckcontent()), "[512,977,1204]");
  EXPECT_TRUE(decks[0].as<DeckData>()->isDefault());
  // The old statistics went up at entry.
  ASSERT_TRUE(until([&] { return requests("main.cardHandler.updateCardStatsticInfo").size() == 1; }));
  // The two arrays run in parallel: card 512 was used 3 times and card 977 once. The upload time
  // stored beside them is not sent as a card.
  EXPECT_EQ(rt::JSON::stringify(requests("main.cardHandler.updateCardStatsticInfo")[0]),
            R"({"cardorderids":["512","977"],"usedtimes":[3,1]})");
  // Once uploaded, the counts are dropped locally, or the same uses would be sent again with the
  // next upload.
  ASSERT_TRUE(until([&] { return CEngine::getData("CDataCardStatistics")["512"].isUndefined(); }));

  // Pushes: a change of the account merges, a binary deck push replaces the decks.
  server.session("push", rt::JSON::parse(R"({"route": "onRemoteUserAccountChanged", "body": {"accountInfo": {"coin": 3500}}})"));
  ASSERT_TRUE(until([&] { return CEngine::getData("CDataUserInfo")["coin"].toNumber() == 3500; }));
  // The push carried only the coin, so a surviving nickname shows that it was merged into the
  // record.
  EXPECT_EQ(CEngine::getData("CDataUserInfo")["nickname"], rt::Value("测试玩家"));
  server.session("push", rt::JSON::parse(R"({"route": "onRemoteUserDeckChanged",
      "body": {"alldecks": [{"uid": 1001, "deckid": 1, "isdefault": 1, "deckcontent": [977]}]}})"));
  // Four decks become one: the deck push replaces the list, unlike the account push before it.
  ASSERT_TRUE(until([&] { return CEngine::getData("CDataDeck").size() == 1; }));
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataDeck")[0].as<DeckData>()->deckcontent()), "[977]");

  // The module must be entered before the push, since ladder pushes are ignored while it is not.
  CEngine::enterDataModule("CDataLadderMyScore");
  server.session("push", rt::JSON::parse(R"({"route": "hall.ladderIntroChange", "body": {"score": 1200}})"));
  ASSERT_TRUE(until([&] { return CEngine::getData("CDataLadderMyScore")["score"].toNumber() == 1200; }));

  // The server closes the connection: the client reconnects by itself and fetches the account again.
  size_t fetched = requests("main.userAccountHandler.getMyAccountAndEx").size();
  server.session("close");
  ASSERT_TRUE(until([&] { return count(CEventConsts::KReconnectedToServer) == 1; }));
  ASSERT_TRUE(until([&] { return requests("main.userAccountHandler.getMyAccountAndEx").size() == fetched + 1; }));
  // The three arrivals are the first load, the account push and the fetch after the reconnection.
  ASSERT_TRUE(until([&] { return count(CDataEventConsts::KDataUserInfo_RemoteData) == 3; }));
  // The push changed the coin to 3500 on the client only, so 3000 shows that the fetched record
  // has taken its place.
  EXPECT_EQ(CEngine::getData("CDataUserInfo")["coin"], rt::Value(3000));
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(PlayerEndToEndTest, GameInitialisationFollowsTheGuidesTheServerKeepsForThePlayer) {
  CEngine::enterModule("CModuleConnectServer");
  ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
  // The replies are scripted as soon as the connection is up, because the client goes on by itself
  // to the role check and the initialisation, which ask for these routes.
  server.session("script", rt::JSON::parse(R"([
      {"route": "main.breakFruitHandler.isEatable", "reply": {"valid": false, "hasCommented": false}},
      {"route": "main.roleInitHandler.getInitState", "reply": {"status": 200, "inited": true}},
      {"route": "main.storyHandler.getDailyAward", "reply": {}},
      {"route": "main.dailyHandler.getTasks", "reply": {"newTasks": [{"taskid": 2}]}},
      {"route": "main.activeTaskHandler.initTasks", "reply": {"errcode": 0}}])"));
  auto state = [] { return CEngine::sharedEngine()->stateManager()->currentStateName(); };
  // The first login's road: the answered entry leads through the role check into the game initialisation.
  // (Starting the initialisation by hand before the entry is answered would be no road of the client: the
  // entry answered in a later state counts as a reconnection, and the account is rightly fetched again.)
  ASSERT_TRUE(until([&] { return state() == "CStateFirstGuide"; })) << state();
  // Exactly one request per route shows that the road was taken once and that nothing was fetched
  // again along the way.
  EXPECT_EQ(requests("main.roleInitHandler.getInitState").size(), 1u);
  for (const char* route : {"main.userAccountHandler.getMyAccountAndEx", "main.guideHandler.getGuideInfo",
                            "main.storyHandler.getDailyAward", "main.dailyHandler.getTasks",
                            "main.activeTaskHandler.initTasks", "main.shopHandler.getMainMenuTip",
                            "main.guideHandler.hasBoardNewEvent"})
    EXPECT_EQ(requests(route).size(), 1u) << route;

  // Changes the progress on the server, not in the client; the client learns of it only by loading
  // the guides again.
  server.control("/__guides", rt::JSON::parse(R"({"uid": "1001", "guides": {"guide0": 1}})"));
  // Going back by hand is fine at this point, since the entry was answered long before and does
  // not count as a reconnection.
  CEngine::changeState("CStateGameInit");
  ASSERT_TRUE(until([&] { return state() == "CStateGaming"; })) << state();
  // The second run asks the server again instead of reusing the list it had loaded, which is what
  // leads it to the game this time.
  EXPECT_EQ(requests("main.guideHandler.getGuideInfo").size(), 2u);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
