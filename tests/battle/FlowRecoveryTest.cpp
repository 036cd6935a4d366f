// The unfinished-battle recovery: checks one second after their triggers, offers, resumes or escapes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "flow/CModuleBattleRecovery.h"

namespace {

// Replaces the recovery module's question box with a recorder. Tests enter the module, let its
// one-second delay pass, answer the duel request by hand and then press a recorded button, at once
// or much later.
class FlowRecoveryTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Set before the module is entered, so the first offer is already caught. The callbacks are
    // kept instead of run, which lets a test hold two open boxes and choose their order.
    recovery()->ask = [this](const std::string& text, std::function<void()> confirm,
                             std::function<void()> cancel) {
      asked.push_back(text);
      boxes.push_back({std::move(confirm), std::move(cancel)});
    };
  }
  void TearDown() override {
    CEngine::exitModule("CModuleBattleRecovery");
    FlowTest::TearDown();
  }
  static std::shared_ptr<CModuleBattleRecovery> recovery() {
    return moduleAs<CModuleBattleRecovery>("CModuleBattleRecovery");
  }
  std::vector<std::string> asked;
  // Confirm is first and cancel second, at the same index as the text in asked.
  std::vector<std::pair<std::function<void()>, std::function<void()>>> boxes;
};

TEST_F(FlowRecoveryTest, AnOpenDuelIsOfferedASecondAfterEntryAndConfirmResumesIt) {
  CEngine::enterModule("CModuleBattleRecovery");
  // The delay is checked to the millisecond: nothing is sent at 999, and both the duel and the
  // award request are out at 1000.
  advance(999);
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), 0u);
  advance(1);
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), 1u);
  EXPECT_EQ(sentCount("main.towerHandler.hasAward"), 1u);
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  ASSERT_EQ(asked, (std::vector<std::string>{CModuleBattleRecovery::QUESTION}));
  boxes[0].first();
  EXPECT_TRUE(entered("CModuleBattle"));
  // This flag in the published parameters marks the battle as a resumed one.
  EXPECT_TRUE(BattleParams::params()["recovery"].asBool());
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), 2u) << "the battle fetches the duel again";
}

TEST_F(FlowRecoveryTest, CancelGivesTheDuelUp) {
  CEngine::enterModule("CModuleBattleRecovery");
  advance(1000);
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  ASSERT_EQ(boxes.size(), 1u);
  // Cancelling sends one escapeDuel and enters no battle.
  boxes[0].second();
  EXPECT_EQ(sentCount("battle.battleHandler.escapeDuel"), 1u);
  EXPECT_FALSE(entered("CModuleBattle"));
}

TEST_F(FlowRecoveryTest, NothingIsOfferedForAFailureNoDuelAPrologueDuelOrABattleOnScreen) {
  // Two error codes, a reply with no duel, and battle type 7 both as a number and as a string,
  // since either form has to be recognised as the prologue.
  const char* replies[] = {R"({"errcode": 500})", R"({"errcode": 203})", R"({})",
                           R"({"duel": {"battleType": 7}})", R"({"duel": {"battleType": "7"}})"};
  CEngine::enterModule("CModuleBattleRecovery");
  for (const char* reply : replies) {
    // Each pass asks anew, so there is a waiting request for every reply in the table.
    recovery()->checkBattle();
    advance(1000);
    ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::JSON::parse(reply))) << reply;
  }
  // A battle entered between the request and the reply.
  recovery()->checkBattle();
  advance(1000);
  CEngine::enterModule("CModuleBattle", rt::Value::object({{"bgid", 1}}));
  // answer() takes the oldest waiting request, so this reaches the recovery's own, sent before the
  // battle was entered, and not the one the battle has just made. The duel is a resumable one;
  // only the battle on screen holds the offer back.
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  EXPECT_TRUE(asked.empty());
  // While a battle is on, a reconnection checks nothing.
  size_t sent = sentCount("battle.battleHandler.getDuel");
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  // Twice the usual delay, so a check that was merely postponed by a second would be counted too.
  advance(2000);
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), sent);
}

TEST_F(FlowRecoveryTest, TwoTriggersAskTwiceAndOnlyTheFirstAnswerStartsABattle) {
  CEngine::enterModule("CModuleBattleRecovery");
  advance(1000);
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  CEventBus::sharedBus()->dispatchEventWith("KEvent_Battle_Loading_Fail");
  advance(1000);
  // One request from the entry and one from each trigger: triggers close together are not merged.
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), 3u);
  ASSERT_TRUE(answer("battle.battleHandler.getDuel", rt::Value::object({{"duel", duelRecord()}})));
  ASSERT_EQ(boxes.size(), 2u);
  boxes[0].first();
  ASSERT_TRUE(entered("CModuleBattle"));
  // Kept to compare by reference, since a second entry would publish another object even if its
  // contents were equal.
  rt::Value params = BattleParams::params();
  boxes[1].first();
  // Both buttons of the stale box are pressed: confirming must not restart the battle, and
  // cancelling must not give up the duel now being played.
  boxes[1].second();
  EXPECT_TRUE(BattleParams::params().sameReference(params)) << "no second battle";
  EXPECT_EQ(sentCount("battle.battleHandler.escapeDuel"), 0u);
}

TEST_F(FlowRecoveryTest, ChecksPendingWhenTheModuleIsLeftAreDropped) {
  CEngine::enterModule("CModuleBattleRecovery");
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  // The entry leaves two checks pending, duel and award, and the reconnection adds a third.
  EXPECT_EQ(recovery()->pendingChecks(), 3u);
  CEngine::exitModule("CModuleBattleRecovery");
  advance(3000);
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), 0u);
  EXPECT_EQ(sentCount("main.towerHandler.hasAward"), 0u);
  // The first wait covers the cancelled timers; this second trigger covers the bus listener, which
  // has to be gone as well.
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  advance(3000);
  EXPECT_EQ(sentCount("battle.battleHandler.getDuel"), 0u) << "no listener left";
}

TEST_F(FlowRecoveryTest, AnAwardWaitingOpensTheDrawAndAnEscapeFindingTheBattleOverChecksAtOnce) {
  CEngine::enterModule("CModuleBattleRecovery");
  advance(1000);
  ASSERT_TRUE(answer("main.towerHandler.hasAward", rt::Value::object({{"hasAward", false}})));
  EXPECT_FALSE(entered("CModuleGetCard"));
  CEventBus::sharedBus()->dispatchEventWith("KEvent_Battle_End_Error");
  // No time is advanced between the event and this count, so the award check went out inside the
  // dispatch, without the one-second delay.
  EXPECT_EQ(sentCount("main.towerHandler.hasAward"), 2u);
  // The number 1 counts as a waiting award just as true would.
  ASSERT_TRUE(answer("main.towerHandler.hasAward", rt::Value::object({{"hasAward", 1}})));
  EXPECT_NE(allLines().find("进入模块 CModuleGetCard"), std::string::npos);
}

}  // namespace
