/*
 * Drives an EntrustController against a fake table and a held duel, and reads its choices back
 * from the table's recorded fights. A test sets the round so that it is or isn't player1's turn,
 * starts the controller, then moves time with advance(), which runs the controller's timers. Tests
 * of the choice itself skip the timers and call the choosing step directly. Random numbers come
 * from a scripted queue, so the card picked and the soldiers sent can be predicted.
 */
#include <deque>

#include "BattleFixture.h"
#include "model/EntrustController.h"
#include "rt/System.h"

namespace {

class EntrustTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    holdDuel();
    table = std::make_shared<FakeTable>(trace);
    rt::setRandomSource([this] {
      // Once the script runs out every draw is 0.0, so a test that leaves the queue empty still
      // gets a fixed choice.
      if (draws.empty()) return 0.0;
      double r = draws.front();
      draws.pop_front();
      return r;
    });
  }
  void TearDown() override {
    // Stopped before the base fixture goes, so no timer or bus listener of the controller outlives
    // the test. The random source is reset as well because its lambda holds this fixture's
    // pointer.
    if (entrust) entrust->stopEntrust();
    rt::setRandomSource(nullptr);
    BattleTest::TearDown();
  }
  // Round 1 of the held duel, in the given state with player1 (me) choosing first or second.
  void round(int state, bool meFirst = true, int currentRound = 1) {
    // The turn follows from state and first player together: INIT is player1's turn only when
    // player1 goes first, and with player2 first the turn comes at ONECHOOSED.
    duel()->currentRound(currentRound);
    duel()->setRoundData(rt::Value::object({{"roundNum", currentRound},
                                            {"state", state},
                                            {"myPlayerName", "player1"},
                                            {"firstPlayerName", meFirst ? "player1" : "player2"}}));
  }
  void start() {
    entrust = std::make_shared<EntrustController>();
    entrust->startEntrust(table);
  }
  // One choice on the table, outside the timers.
  void chooseOnce() {
    entrust = std::make_shared<EntrustController>();
    entrust->startEntrust(table);
    // Starting hands the controller its table and stopping cancels the timer, so the direct call
    // below makes the one choice that gets recorded.
    entrust->stopEntrust();
    entrust->_chooseCard(duel());
  }
  std::deque<double> draws;
  std::shared_ptr<EntrustController> entrust;
};

TEST_F(EntrustTest, StartingDuringMyTurnChoosesOnTheNextTick) {
  round(Round::INIT);
  start();
  EXPECT_TRUE(table->fights.empty());
  // Starting only schedules the check; advance(0) runs the timer that is already due.
  advance(0);
  ASSERT_EQ(table->fights.size(), 1u);
  EXPECT_EQ(entrust->chooseTimer(), 0u) << "quiet until the next choosing period";
  advance(10000);
  EXPECT_EQ(table->fights.size(), 1u);
}

TEST_F(EntrustTest, DuringTheOpponentsTurnItPollsEvery2000msAndKeepsOneTimer) {
  round(Round::INIT, false);
  start();
  advance(0);
  advance(1999);
  EXPECT_TRUE(table->fights.empty());
  round(Round::ONECHOOSED, false);
  CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose");
  CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose");
  // Completes the 2000 ms of the poll that was pending before the two events.
  advance(1);
  EXPECT_EQ(table->fights.size(), 1u) << "the pending 2000 ms tick chose; the events scheduled nothing more";
  // The state is still ONECHOOSED, so an extra timer left by either event would show up here as a
  // second fight.
  advance(5000);
  EXPECT_EQ(table->fights.size(), 1u);
  round(Round::INIT, true, 2);
  // With no timer pending the event schedules a check 500 ms ahead: nothing at 499, the choice at
  // 500.
  CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose");
  advance(499);
  EXPECT_EQ(table->fights.size(), 1u);
  advance(1);
  EXPECT_EQ(table->fights.size(), 2u);
}

TEST_F(EntrustTest, SoldiersAreAnEvenShareWithAnOffsetClampedAndAllInTheLastRound) {
  struct Case {
    int currentRound, remain;
    double offsetDraw;
    // Ten soldiers over four rounds are 2.5 each, so round 1 sends 2 on the lowest offset draw and
    // 3 on 0.999. From round 4 on, everything left is sent, and with none left the highest draw
    // still sends 0.
    int soldiers;
  } cases[] = {{1, 10, 0.0, 2}, {1, 10, 0.999, 3}, {4, 10, 0.0, 10}, {2, 1, 0.0, 0},
               {2, 1, 0.99, 1}, {2, 1, 0.25, 0},   {6, 7, 0.0, 7},   {1, 0, 0.99, 0}};
  for (const auto& c : cases) {
    table->fights.clear();
    duel()->myself()->remainSoldierNum(c.remain);
    round(Round::INIT, true, c.currentRound);
    // The first draw picks the card, the second the soldier offset.
    draws = {0.0, c.offsetDraw};
    chooseOnce();
    ASSERT_EQ(table->fights.size(), 1u) << c.currentRound;
    EXPECT_EQ(table->fights[0].first, c.soldiers) << c.currentRound << " " << c.remain << " " << c.offsetDraw;
  }
}

TEST_F(EntrustTest, OnlyUnusedCardsAreDrawnAndNoneMeansNothingSent) {
  auto me = duel()->myself();
  me->cardAt(0)->used(true);
  me->cardAt(2)->used(true);
  struct Case {
    double draw;
    // Cards 1 and 3 remain, so the draw splits in halves: below 0.5 takes card 1, from 0.5 up card
    // 3.
    int card;
  } cases[] = {{0.0, 1}, {0.49, 1}, {0.5, 3}, {0.999, 3}};
  for (const auto& c : cases) {
    table->fights.clear();
    draws = {c.draw, 0.5};
    chooseOnce();
    ASSERT_EQ(table->fights.size(), 1u);
    EXPECT_EQ(table->fights[0].second, c.card) << c.draw;
  }
  me->cardAt(1)->used(true);
  // An empty slot must count as nothing to draw, just like a used card.
  me->cardList().setAt(3, nullptr);
  table->fights.clear();
  chooseOnce();
  EXPECT_TRUE(table->fights.empty());
  EXPECT_TRUE(logged("EntrustController: no unused card; nothing chosen"));
}

TEST_F(EntrustTest, StoppingCancelsThePendingCheck) {
  round(Round::INIT, false);
  start();
  advance(0);
  EXPECT_NE(entrust->chooseTimer(), 0u);
  entrust->stopEntrust();
  // Now it is player1's turn, so a surviving timer or listener would choose.
  round(Round::INIT);
  CEventBus::sharedBus()->dispatchEventWith("KBattlePlayerStartChoose");
  advance(5000);
  EXPECT_TRUE(table->fights.empty());
  entrust.reset();
  advance(5000);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
