// Store purchases end to end over real sockets: the stand-in store, the receipt posted to the test
// server's gate, the credit and its account push, busy answers kept for the next connection, and an
// unfinished transaction reported again after a restart; and energy bought for diamonds.
#include <gtest/gtest.h>

#include <string>

#include "ext/ProductStoreExtension.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "session/CDataAuth.h"
#include "shop/CModuleIAP.h"
#include "ui/ShopServices.h"
#include "support/ServerEndToEnd.h"

namespace {

// Runs the real client against a test server process. The server keeps running when a test
// restarts the client, so its list of credits shows whether a receipt was booked twice.
class StoreEndToEndTest : public ServerEndToEndTest {
 protected:
  StoreEndToEndTest()
      : ServerEndToEndTest("store", {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    start();
  }
  // Used for the first start and for a restart alike.
  void start() {
    startEngine(true);
    // A failed assert inside startEngine returns from that call alone, so the rest of the start is
    // stopped here.
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    // The server has to know the token before the client logs in with it.
    server.session("tokens", rt::Value::object({{"tok-2501", "2501"}}));
    AuthManager::setUidAndToken("2501", "tok-2501");
    CEngine::enterModule("CModuleIAP");  // as the start does, before the login
  }
  void connect() {
    CEngine::enterModule("CModuleConnectServer");
    // An open connection is not yet a login; the gaming state is awaited separately, and settle()
    // follows before a test acts.
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
  }
  // Drops the connection and the whole runtime, then builds the client anew.
  void restart() {
    CRemoteCall::o()->disconnect();
    runtime.reset();
    LogCaptureTest::SetUp();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    // The same storage folder again, so what the client saved before is found after the restart.
    rt::Settings::o().set("storage", storage.string());
    start();
  }
  static double diamonds() { return CEngine::getData("CDataUserInfo").get("diamond").toNumber(); }
  // Starts at the event that asks for a product, so no shop page is needed.
  static void buy(const char* product) {
    CEventBus::sharedBus()->dispatchEventWith("KEvent_IAP_RequestProduct_Complete", false,
                                              rt::Value::object({{"iapproductid", product}}));
  }
  // One entry for each credit the server has booked.
  size_t credits() { return server.getJson("/__iap").size(); }
};

TEST_F(StoreEndToEndTest, APurchaseIsCreditedOnceAndItsPushReachesTheAccount) {
  if (HasFatalFailure()) return;
  connect();
  ASSERT_EQ(diamonds(), 50);
  buy("com.kestrove.diamond60");
  // 50 diamonds at the start and 60 bought make 110, which arrive by the account push.
  ASSERT_TRUE(until([] { return diamonds() == 110; }));
  ASSERT_TRUE(until([] { return ext::unfinishedStoreTransactions().empty(); }));
  EXPECT_EQ(credits(), 1u);
}

TEST_F(StoreEndToEndTest, BusyAnswersAreKeptAndPostedAfterTheNextConnection) {
  if (HasFatalFailure()) return;
  connect();
  // Scripted for one answer, so the second post of the same receipt meets the server's normal
  // handling.
  server.script(rt::JSON::parse(R"({"path": "/iap/buyIAP", "json": {"errcode": 500, "errmsg": "忙"}, "times": 1})"));
  buy("com.kestrove.diamond60");
  // Both must hold: the loading screen is gone, so the busy answer was dealt with, and the
  // transaction is still unfinished.
  ASSERT_TRUE(until([] { return !CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter() &&
                                !ext::unfinishedStoreTransactions().empty(); }));
  settle();
  EXPECT_EQ(credits(), 0u);
  // The server closes the session, and the client's own reconnect triggers the second post.
  server.session("close");
  ASSERT_TRUE(until([] { return diamonds() == 110; }));  // reconnected, posted again, credited
  EXPECT_EQ(credits(), 1u);
}

TEST_F(StoreEndToEndTest, AnUnfinishedTransactionIsReportedAgainAfterARestartAndCreditedOnce) {
  if (HasFatalFailure()) return;
  connect();
  server.script(rt::JSON::parse(R"({"path": "/iap/buyIAP", "json": {"errcode": 500}, "times": 1})"));
  buy("com.kestrove.diamond300");
  ASSERT_TRUE(until([] { return !ext::unfinishedStoreTransactions().empty(); }));
  settle();
  restart();
  if (HasFatalFailure()) return;
  AuthManager::setUidAndToken(nullptr, nullptr);  // reported again before any login: kept
  settle();
  auto iap = std::dynamic_pointer_cast<CModuleIAP>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleIAP"));
  // The reported transaction is held by its identifier until there is a login; nothing has reached
  // the server's credits yet.
  ASSERT_EQ(iap->keptIdentifiers().size(), 1u);
  EXPECT_EQ(credits(), 0u);
  AuthManager::setUidAndToken("2501", "tok-2501");
  connect();  // posted after the connector entry
  ASSERT_TRUE(until([] { return ext::unfinishedStoreTransactions().empty(); }));
  EXPECT_EQ(credits(), 1u);
}

TEST_F(StoreEndToEndTest, BuyingEnergyIsChargedByTheServerAndPushed) {
  if (HasFatalFailure()) return;
  connect();
  CEnergyManager::_request_recharge_energy();
  ASSERT_TRUE(until([] { return CEngine::getData("CDataUserInfo").get("energy").toNumber() == 67; }));
  // The price was all 50 diamonds, which is why the second attempt below cannot be paid.
  EXPECT_EQ(diamonds(), 0);
  EXPECT_TRUE(CEngine::getData("CDataUserInfo").get("firstBuyEnergy").asBool());
  EXPECT_EQ(CEngine::getData("CDataUserInfo").get("nextEnergyTime").toNumber(), 0);  // 67: no point pending
  CEnergyManager::_request_recharge_energy();  // too few diamonds: asks for a recharge, sends nothing
  settle();
  // Still one request after two attempts, so the second was stopped on the client.
  EXPECT_EQ(requests("main.energyHandler.rechargeEnergy3").size(), 1u);
}

}  // namespace
