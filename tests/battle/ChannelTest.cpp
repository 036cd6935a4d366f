#include "BattleFixture.h"
#include "model/BattleConsts.h"
#include "support/ContentTables.h"
#include "ui/VUXNode.h"

namespace {

class ChannelTest : public BattleTest {
 protected:
  // Queue contents as their msgIndex texts ("-" for none).
  std::string queue() const {
    // The index is tested for truth, so a missing msgIndex and a 0 both print as "-". Numbers 7
    // and 9 followed by an unnumbered command read "7,9,-".
    std::string out;
    for (const auto& c : channel->commandQueue().items())
      out +=
          (out.empty() ? "" : ",") + (c["msgIndex"].truthy() ? c["msgIndex"].toString() : std::string("-"));
    return out;
  }
  // Index 0 leaves the msgIndex key out altogether instead of sending 0, so cmd(0) stands for an
  // unnumbered command. The subroute is a broadcast, the kind a full queue may drop.
  static rt::Value cmd(int index) {
    rt::Value c = rt::Value::object({{"subroute", "onBroadcastDuel"}});
    if (index) c.set("msgIndex", index);
    return c;
  }
  // The pushed round start stays unfinished while a table is attached: the test must call
  // table->pendingRoundStart() and then end the skill player before the queue is free again. The
  // one operation is what the skill player is handed.
  void startRound(int roundNum = 1, const std::string& first = "player1") {
    push(R"({"subroute": "onRoundStart", "round": {"roundNum": )" + std::to_string(roundNum) +
         R"(, "state": 1, "myPlayerName": "player1", "firstPlayerName": ")" + first +
         R"(", "operations": [{"k": 1}]}})");
  }
};

// Enqueueing only places a command and runs nothing, so the order can be read back. Number 4 lands
// between 3 and 5, and a second 5 is dropped. Unnumbered commands go to the end and keep their
// place: with an unnumbered one and 2 waiting, 1 goes in front of 2 but not in front of the
// unnumbered one.
TEST_F(ChannelTest, TheQueueStaysAscendingAndDropsWaitingDuplicates) {
  openChannel();
  struct Case {
    std::vector<int> before;
    int arriving;
    const char* after;
  } cases[] = {{{3, 5}, 4, "3,4,5"}, {{3, 5}, 5, "3,5"}, {{3}, 2, "2,3"},
               {{7, 9}, 0, "7,9,-"}, {{}, 4, "4"},       {{0, 2}, 1, "-,1,2"}};
  for (const auto& c : cases) {
    channel->clearQueue();
    for (int i : c.before) channel->enqueueCommand(cmd(i));
    channel->enqueueCommand(cmd(c.arriving));
    EXPECT_EQ(queue(), c.after) << c.arriving;
  }
  // The loop leaves its last case in the queue, three commands. Null and false must not add to
  // them, hence the size of 3 here and after the duplicate below.
  channel->enqueueCommand(nullptr);
  channel->enqueueCommand(false);
  EXPECT_EQ(channel->commandQueue().size(), 3u);
  channel->enqueueCommand(rt::Value::object({{"subroute", "onBroadcastDuel"}, {"msgIndex", "2.9"}}));
  EXPECT_EQ(channel->commandQueue().size(), 3u) << "msgIndex goes through int(): 2.9 is a duplicate of 2";
}

// The last number is 256, so it is the arriving 257 that is turned away; no older broadcast is
// pushed out for a newer one.
TEST_F(ChannelTest, AQueueHoldsAtMost256Commands) {
  openChannel();
  for (int i = 1; i <= 257; ++i) channel->enqueueCommand(cmd(i));
  EXPECT_EQ(channel->commandQueue().size(), 256u);
  EXPECT_EQ(channel->commandQueue().items().back()["msgIndex"], rt::Value(256));
}

// A push flood fills the queue with broadcasts; the battle's own commands still get in, and the end plays.
TEST_F(ChannelTest, AFullQueueDropsBroadcastsButNoCommandTheBattleNeeds) {
  holdDuel();
  openChannel();
  // With the busy flag set by hand nothing runs, so every push has to find a place in the queue.
  channel->isQueueBusy(true);
  for (int i = 1; i <= 600; ++i)
    push(R"({"subroute": "onBroadcastDuel", "msgIndex": )" + std::to_string(i) + "}");
  EXPECT_EQ(channel->commandQueue().size(), 256u);
  push(R"({"subroute": "onRoundEnd", "msgIndex": 601})");
  push(R"({"subroute": "onDuelEnd", "msgIndex": 602})");
  for (int i = 603; i <= 700; ++i)
    push(R"({"subroute": "onBroadcastDuel", "msgIndex": )" + std::to_string(i) + "}");
  // Broadcasts 1 to 256 filled the queue and 257 to 600 were turned away. The round end then
  // displaced number 1 and the duel end number 2, which leaves 3 at the front and the two needed
  // commands in the last places.
  ASSERT_EQ(channel->commandQueue().size(), 256u);
  const auto& items = channel->commandQueue().items();
  EXPECT_EQ(items[254]["subroute"], rt::Value("onRoundEnd"));
  EXPECT_EQ(items[255]["subroute"], rt::Value("onDuelEnd"));
  EXPECT_EQ(items[0]["msgIndex"], rt::Value(3)) << "the oldest broadcasts made room";
  EXPECT_TRUE(sentTo("battle.battleHandler.reloadDuel").empty());
  // 442 broadcasts found no place (344 before the end and 98 after it), yet at most two warnings
  // may be written for them.
  size_t warnings = 0;
  for (const auto& l : lines)
    warnings += l.find("[WARN] BattleNetController: the queue is full") != std::string::npos;
  EXPECT_GE(warnings, 1u);
  EXPECT_LE(warnings, 2u) << "a flood is not logged line by line";
  // Released, the queue plays through to the end gate.
  gateLayer = std::make_shared<VUXLayer>();
  // Clearing the flag does not start the queue here; nextCommand does. The layer must be set by
  // then, because a duel end without one enters the result module directly and makes no gate to
  // count.
  channel->isQueueBusy(false);
  channel->nextCommand();
  EXPECT_EQ(gates.size(), 1u) << "the end command played";
}

// Commands already played go before the ones still to come; a queue holding only commands the battle
// needs is emptied and the duel reloaded, and what arrives meanwhile is not lost to a second reload.
TEST_F(ChannelTest, AFullQueueDropsPlayedCommandsThenReloadsTheDuel) {
  holdDuel();
  openChannel();
  // These five run at once, which makes 1 to 5 the numbers already played.
  for (int i = 1; i <= 5; ++i)
    push(R"({"subroute": "onBroadcastDuel", "msgIndex": )" + std::to_string(i) + "}");
  channel->isQueueBusy(true);
  push(R"({"subroute": "onChooseTimeout", "msgIndex": 3})");  // a replay of a played number
  // Numbers 10 to 264 are 255 commands, and with the replayed 3 in front they fill the 256 places
  // exactly.
  for (int i = 10; i < 10 + 255; ++i)
    push(R"({"subroute": "onChooseTimeout", "msgIndex": )" + std::to_string(i) + "}");
  ASSERT_EQ(channel->commandQueue().size(), 256u);
  push(R"({"subroute": "onChooseTimeout", "msgIndex": 300})");
  ASSERT_EQ(channel->commandQueue().size(), 256u);
  EXPECT_EQ(channel->commandQueue().items()[0]["msgIndex"], rt::Value(10)) << "the played number went";
  EXPECT_EQ(channel->commandQueue().items()[255]["msgIndex"], rt::Value(300));
  EXPECT_TRUE(sentTo("battle.battleHandler.reloadDuel").empty());

  // Now all the waiting commands are unplayed and needed, so nothing can make room. The queue is
  // emptied, one reload is asked for, and the command that caused it is kept as the first to wait.
  push(R"({"subroute": "onChooseTimeout", "msgIndex": 301})");
  ASSERT_EQ(sentTo("battle.battleHandler.reloadDuel").size(), 1u) << "every waiting command is needed";
  EXPECT_EQ(queue(), "301");
  // 301 to 601 are 301 needed commands for 256 places. The first reload has had no reply yet, so
  // the overflow must not ask for another one.
  for (int i = 302; i < 302 + 300; ++i)
    push(R"({"subroute": "onChooseTimeout", "msgIndex": )" + std::to_string(i) + "}");
  EXPECT_EQ(sentTo("battle.battleHandler.reloadDuel").size(), 1u) << "one reload at a time";
  EXPECT_EQ(channel->commandQueue().size(), 256u);
}

// Broadcasts complete synchronously and each completion starts the next, so a single nextCommand
// call has to carry a whole full queue to its end, without an uncaught error and with the busy
// flag cleared.
TEST_F(ChannelTest, AReleasedFullQueueFinishingAtOnceRunsEveryCommand) {
  holdDuel();
  openChannel();
  channel->isQueueBusy(true);
  for (int i = 1; i <= 256; ++i) push(rt::JSON::stringify(cmd(i)));
  channel->isQueueBusy(false);
  channel->nextCommand();
  EXPECT_EQ(count("KBattleNetCommandComplete"), 256u);
  EXPECT_FALSE(channel->isQueueBusy());
  EXPECT_TRUE(uncaught.empty());
}

// Duplicates are looked for among waiting commands only. The first number 4 has run and left the
// queue, so the second one is no duplicate.
TEST_F(ChannelTest, ACommandThatAlreadyRanRunsAgain) {
  holdDuel();
  openChannel();
  push(R"({"subroute": "onRoundEnd", "msgIndex": 4})");
  push(R"({"subroute": "onRoundEnd", "msgIndex": 4})");
  EXPECT_EQ(animations.size(), 0u) << "no round 1 yet: completed at once, both times";
  EXPECT_EQ(count("KBattleNetCommandComplete"), 2u);
}

// A command is skipped only when both duel ids are non-empty and differ. An empty or missing id on
// either side lets it run, as with "d1" against "" or null against "d2".
TEST_F(ChannelTest, CommandsOfAnotherDuelAreIgnored) {
  struct Case {
    rt::Value ours, theirs;
    bool runs;
  } cases[] = {{"d1", "d1", true},        {"d1", "d2", false},   {"d1", "", true},
               {"d1", rt::Value(), true}, {nullptr, "d2", true}, {"", "d2", true}};
  openChannel();
  for (const auto& c : cases) {
    duel()->duelid(c.ours);
    trace.clear();
    rt::Value command = cmd(0);
    // An undefined id means the key is not sent at all, which is a different case from sending an
    // empty text.
    if (!c.theirs.isUndefined()) command.set("duelid", c.theirs);
    session->push(BattleNetController::PUSH_ROUTE, command);
    EXPECT_EQ(count("KBattleNetCommandComplete"), c.runs ? 1u : 0u)
        << c.ours.toString() << "/" << c.theirs.toString();
  }
}

// A round start goes through the table's opening first, then the skill player, and only then
// reports that choosing may start and that the command is complete. Without a round record or
// without a table both steps are skipped.
TEST_F(ChannelTest, RoundStartCompletesOnceAfterItsStepsWithOrWithoutRoundOrTable) {
  holdDuel();
  openChannel();
  startRound();
  EXPECT_EQ(joined(), "KDataDuel, table:playRoundStart");
  ASSERT_TRUE(table->pendingRoundStart);
  table->pendingRoundStart();
  EXPECT_EQ(trace.back(), R"(skill:start [{"k":1}])");
  // The second end must have no effect: another completion would release the queue a second time.
  skills[0]->end();
  skills[0]->end();
  EXPECT_EQ(joined(),
            "KDataDuel, table:playRoundStart, skill:start [{\"k\":1}], KBattlePlayerStartChoose, "
            "KBattleNetCommandComplete");
  EXPECT_EQ(duel()->getCurrentRound()->roundNum(), 1);
  EXPECT_EQ(sentTo("battle.battleHandler.readyRound").size(), 1u);

  trace.clear();
  // A table is attached here, but the command carries no round record, so neither the table nor
  // the skill player is called and the command completes within the push.
  push(R"({"subroute": "onRoundStart", "duel": {"currentRound": 2}})");
  EXPECT_EQ(joined(), "KDataDuel, KBattlePlayerStartChoose, KBattleNetCommandComplete");
  EXPECT_EQ(sentTo("battle.battleHandler.readyRound").size(), 2u);

  channel->battleView(nullptr);
  trace.clear();
  startRound(2);
  EXPECT_EQ(joined(), "KDataDuel, KBattlePlayerStartChoose, KBattleNetCommandComplete");
}

// The pop-up opens only for the opponent's choice of a card that exists, while the player is
// neither entrusting nor in auto battle. The soldiers line needs a number above 0, and a card
// index sent as the text "1" still finds its card.
TEST_F(ChannelTest, PlayerChoicesCompleteOnceAndOpenThePopUpOnlyWhenWanted) {
  struct Case {
    const char* name;
    const char* choose;
    bool entrusting, autoBattle;
    const char* expected;
  } cases[] = {
      {"own", R"({"playerName": "player1", "cardIndex": 1})", false, false,
       "KDataDuel, KBattleNetCommandComplete, KBattlePlayerStartChoose"},
      {"opponent 3", R"({"playerName": "player2", "cardIndex": "1", "soldierNum": 3})", false, false,
       "KDataDuel, dialog:pop 10051, dialog:soldiers 3 | KBattleNetCommandComplete, "
       "KBattlePlayerStartChoose"},
      {"opponent 0", R"({"playerName": "player2", "cardIndex": 1, "soldierNum": 0})", false, false,
       "KDataDuel, dialog:pop 10051 | KBattleNetCommandComplete, KBattlePlayerStartChoose"},
      {"entrusting", R"({"playerName": "player2", "cardIndex": 1})", true, false,
       "KDataDuel, KBattleNetCommandComplete, KBattlePlayerStartChoose"},
      {"autoBattle", R"({"playerName": "player2", "cardIndex": 1})", false, true,
       "KDataDuel, KBattleNetCommandComplete, KBattlePlayerStartChoose"},
      {"no such card", R"({"playerName": "player2", "cardIndex": 9})", false, false,
       "KDataDuel, KBattleNetCommandComplete, KBattlePlayerStartChoose"},
  };
  for (const auto& c : cases) {
    holdDuel();
    openChannel();
    duel()->set("autoBattle", c.autoBattle);
    table->entrusting = c.entrusting;
    // Plays round 1 up to the choice, so that the queue is free and there is a round to store the
    // choice on.
    startRound();
    table->pendingRoundStart();
    skills.back()->end();
    trace.clear();
    dialogs.clear();
    push(std::string(R"({"subroute": "onPlayerChoosed", "choose": )") + c.choose + "}");
    // The bar marks the moment of confirming. What stands to its right must not have happened
    // while the pop-up was still open.
    if (!dialogs.empty()) {
      trace.push_back("|");
      dialogs[0]->confirm();
    }
    // joined() sets commas around the bar as well, so "a, |, b" is turned into "a | b", the form
    // the expected texts use.
    std::string got = joined();
    for (auto at = got.find(", |,"); at != std::string::npos; at = got.find(", |,")) got.replace(at, 4, " |");
    EXPECT_EQ(got, c.expected) << c.name;
    auto round = duel()->getCurrentRound();
    // The choice is stored on the round and tied to the opponent even when no pop-up opens, and
    // also for card 9, which does not exist.
    if (std::string(c.choose).find("player2") != std::string::npos) {
      ASSERT_NE(round->oppoChoose(), nullptr) << c.name;
      EXPECT_EQ(round->oppoChoose()->player(), duel()->opponent()) << c.name;
    }
    // A disposed channel stops listening. Without this the channel of the last case would answer
    // the next case's pushes too and double the counts.
    channel->dispose();
  }
}

// No round start came before, so there is no round to hold the choice. The command must still
// complete, or the queue would stay blocked.
TEST_F(ChannelTest, AnOpponentChoiceWithoutARoundCompletesAndStartsChoosing) {
  holdDuel();
  openChannel();
  push(R"({"subroute": "onPlayerChoosed", "choose": {"playerName": "player2", "cardIndex": 1}})");
  EXPECT_EQ(joined(), "KDataDuel, KBattleNetCommandComplete, KBattlePlayerStartChoose");
  EXPECT_TRUE(dialogs.empty());
}

// The completion of the choice starts the waiting broadcast synchronously, and choosing is
// announced only after that returns. This is why the broadcast's two events come before
// KBattlePlayerStartChoose.
TEST_F(ChannelTest, AWaitingCommandRunsBeforeTheChoiceStartsChoosing) {
  holdDuel();
  openChannel();
  channel->isQueueBusy(true);
  push(R"({"subroute": "onPlayerChoosed", "msgIndex": 1})");
  push(R"({"subroute": "onBroadcastDuel", "msgIndex": 2})");
  channel->isQueueBusy(false);
  channel->nextCommand();
  EXPECT_EQ(
      joined(),
      "KDataDuel, KBattleNetCommandComplete, KDataDuel, KBattleNetCommandComplete, KBattlePlayerStartChoose");
}

TEST_F(ChannelTest, RoundEndUnderAutoBattleStartsItsAnimation500msLater) {
  holdDuel();
  openChannel();
  duel()->set("autoBattle", true);
  // Only the data event shows at first. The animation object already exists during the delay, but
  // its start waits for the timer, which the checks at 499 and 500 ms pin down.
  push(R"({"subroute": "onRoundEnd", "round": {"roundNum": 1, "state": 4}})");
  EXPECT_EQ(joined(), "KDataDuel");
  advance(499);
  EXPECT_EQ(animations.size(), 1u);
  EXPECT_EQ(count("anim:start 1"), 0u);
  advance(1);
  EXPECT_EQ(count("anim:start 1"), 1u);
  duel()->set("autoBattle", false);
  push(R"({"subroute": "onRoundEnd", "round": {"roundNum": 1}})");
  EXPECT_EQ(count("anim:start 1"), 1u) << "waits for the running round end";
  // Stands in for the end of the running animation, which nobody finishes here. The second round
  // end then starts without a delay, since auto battle is off by now.
  CEventBus::sharedBus()->dispatchEventWith("KBattleNetCommandComplete");
  EXPECT_EQ(count("anim:start 1"), 2u);
}

// Each of these commands misses something: a known subroute, a round to work on, or a table.
// Exactly one completion is required, as none would block the queue for good and a second would
// release a later command too early.
TEST_F(ChannelTest, CommandsLackingWhatTheyNeedStillCompleteOnce) {
  struct Case {
    const char* command;
    bool withTable;
  } cases[] = {
      {R"({"subroute": "onSomethingNew"})", true},
      {R"({"subroute": "onChooseTimeout", "chooseStartTime": 5, "chooseTotalTime": 30000})", true},
      {R"({"subroute": "onRoundEnd"})", true},
      {R"({"subroute": "onReloadDuel", "startTime": 1})", false},
      {R"({"subroute": "onBroadcastDuel"})", true},
  };
  for (const auto& c : cases) {
    holdDuel();
    // Points the duel at a round that none of these commands brings along.
    duel()->currentRound(9);
    openChannel(c.withTable);
    trace.clear();
    push(c.command);
    EXPECT_EQ(count("KBattleNetCommandComplete"), 1u) << c.command;
    EXPECT_TRUE(animations.empty()) << c.command;
    channel->dispose();
  }
  EXPECT_TRUE(logged("BattleNetController: unknown command \"onSomethingNew\" skipped"));
}

// The choose times come at the top level of the command, beside the round and not inside it, yet
// they have to end up on the current round.
TEST_F(ChannelTest, ChooseTimeoutAndReloadCopyTheTimesOntoTheRound) {
  holdDuel();
  openChannel();
  startRound();
  table->pendingRoundStart();
  skills[0]->end();
  trace.clear();
  push(R"({"subroute": "onChooseTimeout", "chooseStartTime": 5, "chooseTotalTime": 30000})");
  EXPECT_EQ(joined(), "KDataDuel, KBattleNetCommandComplete");
  EXPECT_EQ(duel()->getCurrentRound()->get("chooseTotalTime"), rt::Value(30000));
  trace.clear();
  // The round in this reload has no choose times of its own, so the 7 read back below can only
  // come from the command's top level.
  push(R"({"subroute": "onReloadDuel", "startTime": 100, "chooseStartTime": 7, "chooseTotalTime": 20000,
           "round": {"roundNum": 1, "state": 2}, "duel": {"duelid": "d1"}})");
  EXPECT_EQ(joined(), "KDataDuel, table:resetCardPosition, KBattleNetCommandComplete");
  EXPECT_EQ(duel()->getCurrentRound()->get("chooseStartTime"), rt::Value(7));
  EXPECT_EQ(duel()->getCurrentRound()->state(), 2);
}

// While a gate is up, the duel start does its work but hands its completion to the gate. The queue
// stays busy until completeWaitingStart() is called, so no later command can play behind the gate.
TEST_F(ChannelTest, DuelStartCountsCardsAndHandsTheCompletionToAWaitingGate) {
  openChannel();
  VersusGateHandOff::gateUp(true);
  push(rt::JSON::stringify(
      rt::Value::object({{"subroute", "onDuelStart"}, {"startTime", 5}, {"duel", duelRecord()}})));
  EXPECT_EQ(joined(), R"(KDataDuel, statistics:[56,57], onDuelStart)");
  EXPECT_TRUE(VersusGateHandOff::isStartWaiting());
  EXPECT_TRUE(channel->isQueueBusy());
  EXPECT_TRUE(VersusGateHandOff::completeWaitingStart());
  EXPECT_FALSE(VersusGateHandOff::completeWaitingStart()) << "the gate completes only a waiting start";
  EXPECT_EQ(count("KBattleNetCommandComplete"), 1u);
  EXPECT_FALSE(channel->isQueueBusy());

  trace.clear();
  // With no gate up, the start completes by itself. This command brings no duel, so there is no
  // data event, and the cards are counted from the duel already held.
  VersusGateHandOff::gateUp(false);
  push(R"({"subroute": "onDuelStart"})");
  EXPECT_EQ(joined(), "statistics:[56,57], onDuelStart, KBattleNetCommandComplete");
  EXPECT_FALSE(VersusGateHandOff::isStartWaiting());
}

// Four entries go in, one of them null, and a single id comes out, so an empty entry must be
// passed over without failing.
TEST_F(ChannelTest, StatisticsSkipTheHeroCardAndUnownedCards) {
  holdDuel();
  openChannel();
  rt::Value list = rt::Value::array({duel()->player1()->cardList()[0], duel()->player1()->cardList()[1],
                                     duel()->player1()->cardList()[2], nullptr});
  channel->_addCardStatstic(list);
  EXPECT_EQ(trace.back(), "statistics:[56]");
}

// Battle type 7 takes the guide gate; type 3 and missing parameters take the normal one. With no
// layer to show a gate on, the result module is entered directly, where otherwise closing the gate
// does that.
TEST_F(ChannelTest, DuelEndPicksTheGateByBattleTypeAndFallsBackWithoutAScene) {
  struct Case {
    rt::Value params;
    bool hasLayer;
    const char* expected;
  } cases[] = {
      {rt::Value::object({{"battleType", 7}}), true, "KDataDuel, guidegate:refreshData win=true"},
      {rt::Value::object({{"battleType", 3}}), true, "KDataDuel, gate:refreshData win=true"},
      {nullptr, true, "KDataDuel, gate:refreshData win=true"},
      {nullptr, false, "KDataDuel, enter:CModuleBattleAccount"},
  };
  for (const auto& c : cases) {
    holdDuel();
    openChannel();
    BattleParams::params(c.params);
    gateLayer = c.hasLayer ? std::make_shared<VUXLayer>() : nullptr;
    trace.clear();
    push(R"({"subroute": "onDuelEnd", "duelEnd": {"win": true, "reward": {"coin": 5}}})");
    EXPECT_EQ(joined(), c.expected) << c.params.toString();
    // The end leaves the queue busy on purpose, so nothing that arrives later can play over the
    // gate or the result.
    EXPECT_TRUE(channel->isQueueBusy()) << "the end reports no completion";
    if (c.hasLayer) {
      EXPECT_EQ(gates.back()->layer(), gateLayer);
      gates.back()->close();
      EXPECT_EQ(trace.back(), "enter:CModuleBattleAccount");
    }
    channel->dispose();
  }
}

// A duel end that is no record is logged naming the push it came on; the result gets neither a reward
// nor a win from it, and the battle still goes on to the result.
TEST_F(ChannelTest, ADuelEndThatIsNoRecordIsLoggedAndHandsOnNoRewardOrWin) {
  for (const char* end : {R"("yes")", "5", "[1, 2]", "true"}) {
    SCOPED_TRACE(end);
    holdDuel();
    openChannel();
    BattleParams::params(rt::Value::object({{"battleType", 3}}));
    gateLayer = std::make_shared<VUXLayer>();
    trace.clear();
    // Cleared so that the warning found below belongs to this push and not to an earlier shape.
    lines.clear();
    push(std::string(R"({"subroute": "onDuelEnd", "duelEnd": )") + end + "}");
    EXPECT_TRUE(warnedNaming("battle.onBattleCommand onDuelEnd"));
    ASSERT_FALSE(gates.empty());
    EXPECT_TRUE(gates.back()->shownParams["reward"].isNullish());
    EXPECT_TRUE(gates.back()->shownParams["win"].isNullish());
    gates.back()->close();
    EXPECT_EQ(trace.back(), "enter:CModuleBattleAccount");
    channel->dispose();
  }
}

TEST_F(ChannelTest, AnEscapeEndRunsAtOnceWhileANormalEndWaits) {
  holdDuel();
  openChannel();
  gateLayer = std::make_shared<VUXLayer>();
  startRound();
  table->pendingRoundStart();
  // Round 1 is now current and the queue free, so the round end pushed next has an animation to
  // play and holds up what follows.
  skills[0]->end();
  push(R"({"subroute": "onRoundEnd", "msgIndex": 5})");
  push(R"({"subroute": "onBroadcastDuel", "msgIndex": 6})");
  push(R"({"subroute": "onDuelEnd", "msgIndex": 7})");
  EXPECT_TRUE(gates.empty()) << "a normal end waits for the round end";
  // Ends the round end by hand. The broadcast and the duel end behind it then play within this one
  // dispatch.
  CEventBus::sharedBus()->dispatchEventWith("KBattleNetCommandComplete");
  EXPECT_EQ(gates.size(), 1u);

  channel->dispose();
  holdDuel();
  openChannel();
  push(R"({"subroute": "onRoundEnd", "msgIndex": 5})");
  push(R"({"subroute": "onBroadcastDuel", "msgIndex": 6})");
  // The mark sits on the player's own record and has to be there before the end arrives. The end
  // then plays without any completion sent by hand, and nothing stays in the queue.
  duel()->myself()->set("escape", true);
  gates.clear();
  push(R"({"subroute": "onDuelEnd", "msgIndex": 7})");
  EXPECT_EQ(gates.size(), 1u) << "an escape end runs while the round end still plays";
  EXPECT_TRUE(channel->commandQueue().empty());
}

// A refused escape has two outcomes. If a duel end is already queued it plays at once, even though
// the busy flag is set, and the broadcast before it does not stay behind. If none is queued, the
// battle is given up.
TEST_F(ChannelTest, EscapeRefusedRunsAQueuedEndOrAbandonsTheBattle) {
  holdDuel();
  openChannel();
  gateLayer = std::make_shared<VUXLayer>();
  channel->isQueueBusy(true);
  push(R"({"subroute": "onBroadcastDuel", "msgIndex": 1})");
  push(R"({"subroute": "onDuelEnd", "msgIndex": 2})");
  CEventBus::sharedBus()->dispatchEventWith("onEscapeError");
  EXPECT_EQ(gates.size(), 1u);
  EXPECT_TRUE(channel->commandQueue().empty());

  trace.clear();
  lines.clear();
  // The queue is empty now, so the same event takes the other path: leave the battle module, show
  // the message, then report the error.
  CEventBus::sharedBus()->dispatchEventWith("onEscapeError");
  EXPECT_EQ(joined(), "exit:CModuleBattle, message:战斗已经结束。, KEvent_Battle_End_Error");
  bool warned = false;
  for (const auto& l : lines)
    warned |= l.find(
                  "[WARN] BattleNetController: the escape was refused and no end is queued; the battle is "
                  "abandoned") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(ChannelTest, ReconnectionReloadsUnlessAnEndIsQueued) {
  holdDuel();
  openChannel();
  startRound();  // runs, waits for its round-start animation
  // Counts from here find the two requests of the reconnection: the reload at this position and
  // readyRound right after it.
  size_t before = session->sent.size();
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  ASSERT_EQ(session->sent.size(), before + 2);
  EXPECT_EQ(session->sent[before].route, "battle.battleHandler.reloadDuel");
  EXPECT_EQ(session->sent[before + 1].route, "battle.battleHandler.readyRound");
  EXPECT_EQ(trace.back(), "enter:CModuleNetworkLoading");
  trace.clear();
  // The reply has a subroute and is itself the command to play. It joins the queue like a push,
  // while the wait overlay closes as soon as it arrives.
  session->reply(
      session->sent[before].id,
      rt::JSON::parse(
          R"({"errcode": 0, "subroute": "onReloadDuel", "startTime": 1, "round": {"roundNum": 1}})"));
  EXPECT_EQ(joined(), "exit:CModuleNetworkLoading") << "the reply waits for the running command";
  table->pendingRoundStart();
  skills[0]->end();
  EXPECT_EQ(joined(),
            "exit:CModuleNetworkLoading, skill:start [{\"k\":1}], KBattlePlayerStartChoose, "
            "KBattleNetCommandComplete, KDataDuel, "
            "table:resetCardPosition, KBattleNetCommandComplete");

  trace.clear();
  channel->reconnectServer();
  // The last request is readyRound, and refusing it changes nothing. The refusal of the reload,
  // one before it, is what abandons the battle, so the expected text shows one abandonment only.
  session->replyLast(rt::JSON::parse(R"({"errcode": 500})"));
  session->reply(session->sent[session->sent.size() - 2].id, rt::JSON::parse(R"({"errcode": 500})"));
  EXPECT_EQ(joined(),
            "enter:CModuleNetworkLoading, exit:CModuleNetworkLoading, exit:CModuleBattle, "
            "message:战斗已经结束。, KEvent_Battle_End_Error");

  // Keeps the duel end waiting, so the reconnection finds it in the queue. The end will settle the
  // battle, and a reload is no longer needed.
  channel->isQueueBusy(true);
  push(R"({"subroute": "onDuelEnd", "msgIndex": 9})");
  before = session->sent.size();
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  EXPECT_EQ(session->sent.size(), before) << "an end is queued: no reload";
}

// The one errcode rule the channel, the duel fetch, the recovery and the escape share.
TEST_F(ChannelTest, AReplyRefusesWhenItsErrcodeIsSetAndNotZero) {
  struct Case {
    rt::Value reply;
    bool refused;
  } cases[] = {
      {rt::Value::object(), false},
      {rt::Value::object({{"errcode", nullptr}}), false},
      {rt::Value::object({{"errcode", 0}}), false},
      {rt::Value::object({{"errcode", "0"}}), false},
      {rt::Value::object({{"errcode", ""}}), false},
      {rt::Value::object({{"errcode", 500}}), true},
      {rt::Value::object({{"errcode", "abc"}}), true},
      {rt::Value::object({{"errcode", std::nan("")}}), true},
      {rt::Value::object({{"errcode", true}}), true},
      {rt::Value(nullptr), false},
  };
  // Texts are judged by the number they read as: "0" and "" count as zero, while "abc" and a NaN
  // refuse because they are not zero. A null reply has no errcode and does not refuse.
  for (const auto& c : cases)
    EXPECT_EQ(battleReplyRefused(c.reply), c.refused) << rt::JSON::stringify(c.reply);
}

// Only errcode 0 (the number, or a text that reads 0) or none at all lets a reload reply play.
TEST_F(ChannelTest, AReloadReplyPlaysOnlyWithErrcodeZeroOrNone) {
  struct Case {
    const char* errcode;  // the key's JSON value; "" for no key
    bool plays;
  } cases[] = {{"", true},         {"0", true},        {"null", true},  {"\"0\"", true}, {"500", false},
               {"\"abc\"", false}, {"\"500\"", false}, {"true", false}, {"-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errcode);
    holdDuel();
    openChannel();
    channel->isQueueBusy(false);
    channel->reconnectServer();
    trace.clear();
    std::string body = R"({"subroute": "onReloadDuel", "startTime": 1, "round": {"roundNum": 1}})";
    // Position 1 is just behind the opening brace, so the body becomes {"errcode": 500,
    // "subroute": ... and stays valid JSON.
    if (*c.errcode) body.insert(1, std::string(R"("errcode": )") + c.errcode + ", ");
    // The reconnection sends the reload first and readyRound last, which puts the reload second
    // from the end.
    session->reply(session->sent[session->sent.size() - 2].id, rt::JSON::parse(body));
    if (c.plays) {
      EXPECT_EQ(count("KEvent_Battle_End_Error"), 0u);
      EXPECT_EQ(count("KDataDuel"), 1u) << "the reload played";
    } else {
      EXPECT_EQ(
          joined(),
          "exit:CModuleNetworkLoading, exit:CModuleBattle, message:战斗已经结束。, KEvent_Battle_End_Error");
    }
    channel->dispose();
  }
}

// The end has left the queue when the connection returns, so looking for a queued end is not
// enough: the channel also has to know that one has already run.
TEST_F(ChannelTest, AReconnectionAfterTheEndRanReloadsNothing) {
  holdDuel();
  openChannel();
  gateLayer = std::make_shared<VUXLayer>();
  push(R"({"subroute": "onDuelEnd", "msgIndex": 2})");
  ASSERT_EQ(gates.size(), 1u) << "the end gate is up";
  ASSERT_TRUE(channel->commandQueue().empty());
  size_t before = session->sent.size();
  trace.clear();
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  EXPECT_EQ(session->sent.size(), before) << "no reload, no readyRound";
  EXPECT_EQ(joined(), "") << "no wait overlay";
}

TEST_F(ChannelTest, AfterDisposeDeferredActionsOnlyLeaveTheOverlay) {
  holdDuel();
  openChannel();
  channel->reconnectServer();
  int reload = session->sent[session->sent.size() - 2].id;
  duel()->set("autoBattle", true);
  channel->isQueueBusy(false);
  // Leaves a second action pending beside the unanswered reload: the animation start that auto
  // battle delays by 500 ms.
  push(R"({"subroute": "onRoundEnd", "round": {"roundNum": 1}})");
  channel->dispose();
  trace.clear();
  // On a live channel this refusal would abandon the battle. After dispose it may only close the
  // overlay, which would otherwise stay up, and the 600 ms that follow are enough for the delayed
  // start to come due.
  session->reply(reload, rt::JSON::parse(R"({"errcode": 500})"));
  advance(600);
  EXPECT_EQ(joined(), "exit:CModuleNetworkLoading");
  push(R"({"subroute": "onBroadcastDuel"})");
  EXPECT_EQ(count("KBattleNetCommandComplete"), 0u) << "no longer listening";
}

// Sets up the runtime again and installs the default seams in place of the recording ones, so
// events are counted by listeners of its own instead of being read from the trace.
TEST_F(ChannelTest, TheDefaultSeamsFinishOnTheNextTurn) {
  runtime.reset();
  LogCaptureTest::SetUp();
  CEngine::sharedEngine();
  session = FakeSessionClient::installNew();
  CRemoteCall::_reset();
  CRemoteCall::o()->init("127.0.0.1", 3010);
  session->handshake();
  CEngine::enterDataModule(CDataModuleDuel::NAME);
  holdDuel();
  BattleSeams::o() = BattleSeams::defaults();  // the game's registration put the drawn views in
  BattleSeams::o().endGateLayer = [] { return std::make_shared<VUXLayer>(); };
  size_t completions = 0, allEnd = 0;
  gpu::EventListener onComplete([&](gpu::Event&) { ++completions; });
  gpu::EventListener onAllEnd([&](gpu::Event&) { ++allEnd; });
  CEventBus::sharedBus()->addEventListener("KBattleNetCommandComplete", onComplete);
  CEventBus::sharedBus()->addEventListener("KBattleAllAnimEnd", onAllEnd);
  channel = std::make_shared<BattleNetController>();
  channel->initialize();
  // Calls back at once, so the table adds no waiting and the turns counted below come from the
  // default views alone.
  struct Table : IBattleTable {
    void playRoundStart(std::function<void()> cb) override { cb(); }
    void resetCardPosition() override {}
    bool isEntrusting() const override { return false; }
    void startFight(int, int, bool, bool) override {}
  };
  channel->battleView(std::make_shared<Table>());
  push(R"({"subroute": "onRoundStart", "msgIndex": 1, "round": {"roundNum": 1}})");
  push(
      R"({"subroute": "onPlayerChoosed", "msgIndex": 2, "choose": {"playerName": "player2", "cardIndex": 0}})");
  push(R"({"subroute": "onRoundEnd", "msgIndex": 3})");
  push(R"({"subroute": "onDuelEnd", "msgIndex": 4})");
  // All four commands were pushed within one turn. The round start is still playing, so the other
  // three wait and nothing has completed.
  EXPECT_EQ(completions, 0u);
  EXPECT_NE(SkillAnimationController::o(), nullptr) << "the step player of the round start plays";
  for (int i = 0; i < 4; ++i) advance(0);
  // Round start, choice and round end report one completion each. The duel end reports none, so
  // four commands give three.
  EXPECT_EQ(completions, 3u);
  EXPECT_EQ(allEnd, 1u);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
