// The choose controls' arithmetic: the soldier count and its options, the knob, the strength preview,
// the turn label and timer, and the round after the local choice.
#include <memory>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "data/Card.h"
#include "model/Round.h"
#include "rt/System.h"
#include "views/BattleChoose.h"

// Checks the choose controls without drawing them: SoldierChoice, ChooseTimer, OptionUnlocks and
// recordLocalChoice are driven directly with small inputs. The soldier tests need no duel, while
// the timer and round tests hold one and feed it round records. In those, the round list is
// emptied before a record is set, and the timer must be started with that round before its frames
// are asked for.
class ChooseTest : public BattleTest {};

TEST_F(ChooseTest, SoldierCountClampsAndReportsTheCountReadBack) {
  struct Case {
    int remain;
    const char* option;  // "", "inspire", "abuse"
    int start, set;
    int chosen;
    std::vector<int> reported;
  } cases[] = {
      {10, "", 4, -5, 0, {0}},         // below 0
      {10, "", 4, 12, 10, {10}},       // over the remaining soldiers
      {10, "", 4, 4, 4, {}},           // equal: nothing
      {8, "inspire", 0, 8, 6, {6}},    // the refresh lowers it to the available count
      {8, "abuse", 0, 7, 5, {5}},
  };
  for (const auto& c : cases) {
    SoldierChoice s;
    s.remain(c.remain);
    s.setChosen(c.start);
    // The options cost soldiers: of 8 remaining, inspire takes 2 and leaves 6, abuse takes 3 and
    // leaves 5. That is why asking for 8 or 7 below ends at 6 or 5.
    if (std::string(c.option) == "inspire") s.toggleInspire();
    if (std::string(c.option) == "abuse") s.toggleAbuse();
    std::vector<int> reported;
    // Attached after the starting count and the option are set, so the list holds just what the
    // second setChosen reports. It must report the clamped count, 6 and not the 8 asked for, and
    // report it once.
    s.onChanged = [&](int n) { reported.push_back(n); };
    s.setChosen(c.set);
    EXPECT_EQ(s.chosen(), c.chosen) << c.remain << c.option << c.set;
    EXPECT_EQ(reported, c.reported) << c.remain << c.option << c.set;
  }
}

TEST_F(ChooseTest, OptionsNeedTheirSoldiersAndExcludeEachOther) {
  struct Case {
    int remain;
    bool inspire, abuse;  // whether each can be switched on
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {9, true, true}};
  for (const auto& c : cases) {
    SoldierChoice s;
    s.remain(c.remain);
    EXPECT_EQ(s.toggleInspire(), c.inspire) << c.remain;
    EXPECT_EQ(s.inspire(), c.inspire) << c.remain;
    // Abuse is tried while inspire may still be on. With 3 remaining, inspire leaves just 1
    // available, yet abuse must switch on: the 2 soldiers held by inspire count as free, since the
    // options exclude each other.
    EXPECT_EQ(s.toggleAbuse(), c.abuse) << c.remain;
    EXPECT_EQ(s.abuse(), c.abuse) << c.remain;
    if (c.abuse) {
      EXPECT_FALSE(s.inspire()) << "abuse on switches inspire off";
    }
  }
  // 8 remaining with inspire on: 6 available; a chosen 8 drops to 6 without a report.
  SoldierChoice s;
  s.remain(8);
  s.setChosen(8);
  int reports = 0;
  s.onChanged = [&](int) { ++reports; };
  s.toggleInspire();
  EXPECT_EQ(s.label(), "6/6");
  EXPECT_EQ(reports, 0);
  // Switching inspire off returns its 2 soldiers to the available count, but the chosen count
  // stays at the lowered 6 and does not go back to 8.
  s.toggleInspire();
  EXPECT_EQ(s.label(), "6/8");
}

TEST_F(ChooseTest, KnobPositionsStandForCounts) {
  SoldierChoice s;
  s.remain(10);
  // The knob runs from 63 to 514, a width of 451. With 10 soldiers each step is 45.1, so count 5
  // sits at 63 + 5 * 45.1 = 288.5.
  EXPECT_EQ(s.countAt(288.5), 5);
  EXPECT_EQ(s.dragTo(288.5), 288.5);
  EXPECT_EQ(s.chosen(), 5);
  EXPECT_EQ(s.dragTo(-40), 63);  // past the left end
  EXPECT_EQ(s.chosen(), 0);
  EXPECT_EQ(s.dragTo(900), 514);  // past the right end
  EXPECT_EQ(s.chosen(), 10);
  EXPECT_NEAR(s.knobFor(5), 288.5, 1e-9);
  // The count is 10, whose place is 514, so a knob at 510 is only 4 off and is left alone. Once
  // the count is 3, its place is 198.3 and the same knob has to move.
  EXPECT_EQ(s.knobAfterRefresh(510, false), 510) << "a knob near the count stays";
  s.setChosen(3);
  EXPECT_NEAR(s.knobAfterRefresh(510, false), s.knobFor(3), 1e-9);
  EXPECT_NEAR(s.knobAfterRefresh(s.knobFor(3) + 10, true), s.knobFor(3), 1e-9) << "forced to the grid";
  // With no soldiers there is no step width to divide by: the knob rests at the left end and even
  // the right end stands for 0.
  SoldierChoice none;
  EXPECT_EQ(none.knobAfterRefresh(300, false), 63);
  EXPECT_EQ(none.countAt(514), 0);
}

TEST_F(ChooseTest, StrengthPreviewUsesTheLeadershipInEffect) {
  struct Case {
    rt::Value actual;  // undefined: the key is absent
    int strength;
  } cases[] = {{rt::Value(), 48}, {"15", 60}, {15, 60}, {"x", 0}, {1e300, 0}};
  for (const auto& c : cases) {
    auto card = std::make_shared<Card>();
    card->leadership(12);
    if (!c.actual.isUndefined()) card->set("leadership_actual", c.actual);
    // The expected values equal leadership * (soldiers + 1): 12 * 4 = 48 and 15 * 4 = 60. Only an
    // absent leadership_actual falls back to the card's own 12; a present but unusable one, "x" or
    // 1e300, gives 0.
    EXPECT_EQ(SoldierChoice::strength(3, card), c.strength) << rt::JSON::stringify(c.actual);
  }
  EXPECT_EQ(SoldierChoice::strength(3, nullptr), 0);
}

TEST_F(ChooseTest, TurnLabelAndTimerFollowTheServerTimes) {
  holdDuel();
  // Puts the server clock 1000 ms ahead of the local one, which is the 1000 taken off in the
  // expected total time below.
  duel()->setServerTime(rt::wallTimeMs() + 1000);
  struct Case {
    const char* first;
    int state;
    rt::Value type;
    bool times;
    const char* key;
    bool stopped;
  } cases[] = {{"player1", 1, 1, true, "BATTLE_MYTURN", false},
               {"player2", 1, 1, true, "BATTLE_OPPOTURN", false},
               {"player2", 1, 1, false, "BATTLE_OPPOTURN", true},
               {"player2", 1, 2, false, "BATTLE_WAITANIM", true},
               {"player2", 1, 3, false, "BATTLE_WAITANIM", true},
               {"player2", 1, 4, false, "BATTLE_WAITANIM", true},
               {"player2", 1, 5, false, "BATTLE_OPPOTURN", true},
               {"player2", 1, 2, true, "BATTLE_OPPOTURN", false},
               {"player1", 3, 2, true, "", false},
               {"player1", 4, 2, true, "", true}};
  // The type matters only while the round has no times: then 2, 3 and 4 wait for the animation,
  // while 1 and 5 name the opponent's turn. State 3 runs the timer without a label, and state 4
  // stops it even though times are given.
  for (const auto& c : cases) {
    rt::Value r = rt::Value::object({{"roundNum", 1}, {"state", c.state}, {"firstPlayerName", c.first},
                                     {"myPlayerName", "player1"}});
    if (c.times) {
      r.set("chooseStartTime", 50000);
      r.set("chooseTotalTime", 20000);
    }
    // Every case uses round number 1, so the list is emptied to keep the times of the case before
    // out of this one.
    duel()->roundList(rt::Value::array());
    auto round = duel()->setRoundData(r);
    ChooseTimer timer;
    auto label = timer.start(duel(), round, c.type, 60000);
    EXPECT_EQ(label.key, c.key) << c.first << c.state << c.times;
    EXPECT_EQ(timer.stopped(), c.stopped) << c.first << c.state << c.times;
    if (!c.stopped) {
      EXPECT_EQ(timer.totalTime(), 50000 + 20000 - 60000 - 1000);  // 9000 ms left
      // Halfway through: 4500 of the 9000 ms are gone, so the bar stands at 0.5.
      EXPECT_NEAR(timer.frame(60000 + 4500, false), 0.5, 1e-9);
    } else {
      EXPECT_EQ(timer.frame(99999999, true), 1) << "a stopped bar does not move";
    }
  }
  ChooseTimer none;
  // A null round is allowed: no label, and the timer is stopped.
  EXPECT_EQ(none.start(duel(), nullptr, 2, 0).key, "");
  EXPECT_TRUE(none.stopped());
}

TEST_F(ChooseTest, TimeUpEntrustsOnceAndOnlyOnMyTurn) {
  holdDuel();
  duel()->setServerTime(rt::wallTimeMs());
  duel()->roundList(rt::Value::array());
  auto round = duel()->setRoundData(rt::JSON::parse(
      R"({"roundNum": 1, "state": 1, "firstPlayerName": "player1", "myPlayerName": "player1",
          "chooseStartTime": 1000, "chooseTotalTime": 3000})"));
  ChooseTimer timer;
  int timeUps = 0;
  timer.onTimeUp = [&] { ++timeUps; };
  // The choice ends at 1000 + 3000 = 4000, so the frame at 2000 still has time left and those at
  // 5000 and 5100 are past the end.
  timer.start(duel(), round, 1, 1000);
  EXPECT_GT(timer.frame(2000, true), 0);
  EXPECT_EQ(timer.frame(5000, false), 0) << "their turn: no entrusting";
  EXPECT_EQ(timeUps, 0);
  // The late frame on the other player's turn must not use up the single call: the first late
  // frame on my turn still fires it, and the next one does not repeat it.
  timer.frame(5000, true);
  timer.frame(5100, true);
  EXPECT_EQ(timeUps, 1);
}

TEST_F(ChooseTest, TheLocalChoiceAdvancesTheRoundOnlyThroughTheChoosingStates) {
  holdDuel();
  struct Case {
    int state, after;
  } cases[] = {{1, 2}, {2, 3}, {3, 3}, {4, 4}};
  for (const auto& c : cases) {
    duel()->roundList(rt::Value::array());
    // recordLocalChoice works on the duel's current round, so the number must match the round set
    // next.
    duel()->currentRound(1);
    duel()->setRoundData(rt::Value::object({{"roundNum", 1}, {"state", c.state}, {"myPlayerName", "player1"}}));
    ASSERT_TRUE(recordLocalChoice(duel(), 2));
    auto round = duel()->getCurrentRound();
    // States 1 and 2 move on by one; 3 and 4 stay, though the choice is still recorded in them.
    EXPECT_EQ(round->state(), c.after) << c.state;
    EXPECT_EQ(round->myChoose()->cardIndex(), 2);
    EXPECT_EQ(round->myChoose()->card(), duel()->myself()->cardAt(2));
  }
  // No round 9 was set, so there is nothing to record into and the call returns false.
  duel()->currentRound(9);
  EXPECT_FALSE(recordLocalChoice(duel(), 1));
}

TEST_F(ChooseTest, OptionUnlocksByLevelAndMissingRowsKeepTheOption) {
  // Five empty rows put the unlock rows at indexes 5 and 6, since they are found by position. The
  // level "22" is text and must still compare as a number.
  rt::Value xdata = rt::JSON::parse(R"([{}, {}, {}, {}, {}, {"id": "crazyUnlock", "level": 18},
                                        {"id": "shieldUnlock", "level": "22"}])");
  struct Case {
    int level;
    size_t row;
    bool keep, open;
  } cases[] = {{17, OptionUnlocks::AbuseRow, false, false}, {18, OptionUnlocks::AbuseRow, true, true},
               {21, OptionUnlocks::InspireRow, false, false}, {22, OptionUnlocks::InspireRow, true, true},
               {1, 7, true, false}, {1, 0, true, false}};
  // The unlock level itself already opens the option: 17 is too low for 18, and 18 is enough. Row
  // 7 is past the end and row 0 has no level; both keep the button but do not report it as open.
  for (const auto& c : cases) {
    auto a = OptionUnlocks::check(c.level, xdata, c.row);
    EXPECT_EQ(a.keepButton, c.keep) << c.level << " " << c.row;
    EXPECT_EQ(a.open, c.open) << c.level << " " << c.row;
  }
  EXPECT_TRUE(logged("battle options: no unlock level in xdata row 7; the option stays, without a guide"));
  EXPECT_TRUE(OptionUnlocks::check(1, rt::Value(), OptionUnlocks::AbuseRow).keepButton);
}
