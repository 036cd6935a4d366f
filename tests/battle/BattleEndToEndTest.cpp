// End to end against the local test server's duel: the channel over the real session, the views' default
// stand-ins, and entrusting playing the player's turns through a table that sends the choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "model/BattleNetController.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "model/EntrustController.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/ServerEndToEnd.h"
#include "ui/VUXNode.h"

namespace {

// A table that sends the choice as the choose panel does, and marks the card played.
class ChoosingTable : public IBattleTable {
 public:
  // Runs the callback at once, so whatever waits for the round's start goes on within the same
  // call.
  void playRoundStart(std::function<void()> callback) override { callback(); }
  void resetCardPosition() override {}
  bool isEntrusting() const override { return true; }
  // Marks the held card used before the request goes out, so the local hand already shows it spent
  // when the server answers. `fights` counts the calls, which lets a test act at a given one.
  void startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) override {
    ++fights;
    auto duel = CDataModuleDuel::current();
    // Without a held duel or a player of one's own the card is null and nothing is marked, but the
    // choice is still sent.
    if (auto card = duel && duel->myself() ? duel->myself()->cardAt(cardIndex) : nullptr) card->used(true);
    CRemoteCall::o()->request(
        "battle.battleHandler.chooseCardFight",
        rt::Value::object(
            {{"cardIndex", cardIndex}, {"soldierNum", soldierNum}, {"abuse", abuse}, {"inspire", inspire}}),
        CRemoteCall::Action([](const rt::Value&) {}));
  }
  int fights = 0;
};

// A test calls startDuel, then readyDuel if the rounds are to run, and waits on `accounted` or on
// an entry in `events`.
class BattleEndToEndTest : public ServerEndToEndTest {
 protected:
  BattleEndToEndTest() : ServerEndToEndTest("battle", {"--duel"}) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    // A fatal assertion in a called function returns only from that function, so the setup has to
    // stop here itself.
    if (HasFatalFailure()) return;
    startEngine(false);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental"}) loadContentTable(name);
    for (const char* name : {"KBattleNetCommandComplete", "KBattleAllAnimEnd", "KBattlePlayerStartChoose"}) {
      listeners.emplace_back([this, name](gpu::Event&) { events.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, listeners.back());
    }
    // A constant draw keeps the runs alike; TearDown takes it away again.
    rt::setRandomSource([] { return 0.25; });
  }
  // The null checks cover a test that stopped before startDuel made these. Entrusting stops before
  // the channel is disposed, and both come before the base fixture is torn down.
  void TearDown() override {
    if (entrust) entrust->stopEntrust();
    if (channel) channel->dispose();
    rt::setRandomSource(nullptr);
    ServerEndToEndTest::TearDown();
  }
  size_t count(const std::string& event) const {
    size_t n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }

  // Connects, holds the duel module, a channel with an entrusted choosing table, stand-in gates that note
  // the result module, and the duel fetched.
  void startDuel() {
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    auto layer = std::make_shared<VUXLayer>();
    // The lambda holds its own share of the layer, so the layer outlives startDuel.
    BattleSeams::o().endGateLayer = [layer] { return layer; };
    // Closing the gate sets `accounted` before running the onClose handed in, so the flag tells a
    // waiting test that the duel reached its end gate and the gate was closed.
    BattleSeams::o().endGate = [this](bool, std::function<void()> onClose) {
      return std::make_shared<SBattleGateEndView>([this, onClose] {
        accounted = true;
        onClose();
      });
    };
    BattleSeams::o().message = [this](const std::string& text) { events.push_back("message:" + text); };
    channel = std::make_shared<BattleNetController>();
    channel->initialize();
    table = std::make_shared<ChoosingTable>();
    channel->battleView(table);
    entrust = std::make_shared<EntrustController>();
    entrust->startEntrust(table);
    bool fetched = false;
    CRemoteCall::o()->request("battle.battleHandler.getDuel", rt::Value::object(),
                              CRemoteCall::Action([&](const rt::Value& r) {
                                // The record is handed to the module before the flag is set, so
                                // the wait below cannot end without it.
                                CEngine::setData(CDataModuleDuel::NAME, r["duel"]);
                                fetched = true;
                              }));
    ASSERT_TRUE(until([&] { return fetched; }));
  }
  void readyDuel() {
    CRemoteCall::o()->request("battle.battleHandler.readyDuel", rt::Value::object(),
                              CRemoteCall::Action([](const rt::Value&) {}));
  }
  void expectPlayedThrough() {
    EXPECT_EQ(requests("battle.battleHandler.chooseCardFight").size(), 4u);
    auto duel = CDataModuleDuel::current();
    ASSERT_NE(duel, nullptr);
    EXPECT_EQ(duel->opponent()->life(), 0);
    std::vector<int> cards;
    for (const auto& r : requests("battle.battleHandler.chooseCardFight"))
      cards.push_back(r["cardIndex"].toInt());
    // The order of play is left open: choices 2, 0, 3, 1 sort to 0, 1, 2, 3 and pass, while a card
    // played twice, as in 2, 0, 2, 1, gives 0, 1, 2, 2 and fails.
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<int>{0, 1, 2, 3})) << "each card once";
    EXPECT_TRUE(uncaught.empty());
  }

  bool accounted = false;
  std::shared_ptr<ChoosingTable> table;
  std::vector<gpu::EventListener> listeners;
  std::vector<std::string> events;
  std::shared_ptr<BattleNetController> channel;
  std::shared_ptr<EntrustController> entrust;
};

TEST_F(BattleEndToEndTest, AnEntrustedDuelPlaysToItsEndWithEachCommandCompletedOnce) {
  startDuel();
  readyDuel();
  ASSERT_TRUE(until([&] { return accounted; }));
  expectPlayedThrough();
  EXPECT_EQ(requests("battle.battleHandler.readyRound").size(), 4u);
  // 18 commands: every one but the end completes, once.
  EXPECT_EQ(count("KBattleNetCommandComplete"), 17u);
  // One per round, four in all. The 17 completions above are the duel's start and four commands in
  // each of the four rounds: 1 + 4 * 4.
  EXPECT_EQ(count("KBattleAllAnimEnd"), 4u);
}

TEST_F(BattleEndToEndTest, AReloadMidDuelWaitsForTheRunningCommandAndTheDuelGoesOn) {
  startDuel();
  readyDuel();
  // The second choice has been made but the duel is not over, so the reload falls in the middle of
  // it. The total must still come to four choices, with none lost or repeated.
  ASSERT_TRUE(until([&] { return table->fights == 2; }));
  channel->reconnectServer();
  ASSERT_TRUE(until([&] { return accounted; }));
  expectPlayedThrough();
  EXPECT_EQ(requests("battle.battleHandler.reloadDuel").size(), 1u);
}

TEST_F(BattleEndToEndTest, AFailedReloadAbandonsTheBattle) {
  // Scripted ahead of the duel, so that the refusal is in place when reconnectServer asks for the
  // reload.
  server.session("script", rt::JSON::parse(
                               R"({"route": "battle.battleHandler.reloadDuel", "reply": {"errcode": 500}})"));
  startDuel();
  gpu::EventListener onError([this](gpu::Event&) { events.push_back("KEvent_Battle_End_Error"); });
  CEventBus::sharedBus()->addEventListener("KEvent_Battle_End_Error", onError);
  channel->reconnectServer();
  ASSERT_TRUE(until([&] { return count("KEvent_Battle_End_Error") == 1; }));
  // The error event is the last entry, so the one before it must be the message: the player is
  // told first, then the battle is abandoned.
  EXPECT_EQ(events.end()[-2], "message:战斗已经结束。");
  EXPECT_FALSE(accounted);
  CEventBus::sharedBus()->removeEventListener("KEvent_Battle_End_Error", onError);
}

}  // namespace
