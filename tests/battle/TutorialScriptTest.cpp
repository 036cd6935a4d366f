// The first tutorial battle's local substitute: its script's messages, its queue and the duel-id test
// on posted commands and pushes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "tutorial/BattleGuideNetController.h"
#include "tutorial/BattleGuideNetController2.h"

namespace {

// The substitute, keeping every message it posts.
class PostingGuide : public BattleGuideNetController {
 public:
  // The copy goes through JSON text and back, and is taken before the base class handles the
  // message, so later changes to the command cannot alter what a test reads from posted.
  void _onNetworkBattleCommand(const rt::Value& command) override {
    posted.push_back(rt::JSON::parse(rt::JSON::stringify(command)));
    BattleGuideNetController::_onNetworkBattleCommand(command);
  }
  std::vector<rt::Value> posted;
};

class TutorialScriptTest : public BattleTest {
 protected:
  // The busy flag is set before the table is attached. With busy true, commands gather in
  // commandQueue() until the test clears the flag and calls nextCommand(); the tests that only
  // inspect messages leave it set.
  std::shared_ptr<PostingGuide> openGuide(bool busy) {
    auto guide = std::make_shared<PostingGuide>();
    channel = guide;
    guide->initialize();
    guide->isQueueBusy(busy);
    table = std::make_shared<FakeTable>(trace);
    guide->battleView(table);
    return guide;
  }
  // Returns the duel record alone, without the message around it, in the form stored in
  // CDataModuleDuel. Each call builds a new record, so a caller may change its copy, as the
  // duel-id test does when it removes duelid.
  static rt::Value opening() { return BattleGuideNetController::getDuelData()["duel"]; }
};

TEST_F(TutorialScriptTest, TheScriptsMessagesCarryTheirTypesAndNoIndexOrTime) {
  rt::Value a = BattleGuideNetController::getDuelData(), b = BattleGuideNetController::getDuelData();
  // Changes a alone; b must keep its life of 12, or one battle's changes would leak into the next.
  a["duel"]["player1"].set("life", 1);
  EXPECT_EQ(b["duel"]["player1"]["life"].toNumber(), 12) << "a new record on each call";
  rt::Value duel = b["duel"];
  // The two players' records differ in type: player1 has numbers for card id and level, player2
  // has strings. Each is checked as written, since toNumber() or toString() would hide a change of
  // type.
  EXPECT_TRUE(duel["player1"]["cardList"][0]["cardid"].isNumber());
  EXPECT_EQ(duel["player2"]["cardList"][0]["cardid"], rt::Value("40071"));
  EXPECT_TRUE(duel["player1"]["level"].isNumber());
  EXPECT_EQ(duel["player2"]["level"], rt::Value("1"));
  EXPECT_FALSE(duel["player1"].has("titleid"));
  EXPECT_EQ(duel["player2"]["titleid"].toNumber(), 1001);

  CEngine::setData(CDataModuleDuel::NAME, opening());
  auto guide = openGuide(true);
  // The four calls from here give five messages, because start() posts both onDuelStart and
  // onRoundStart.
  guide->start();
  guide->simulateOppoChoose();
  guide->simulateRoundEnd();
  guide->simulateDuelEnd();
  ASSERT_EQ(guide->posted.size(), 5u);
  const char* subroutes[] = {"onDuelStart", "onRoundStart", "onPlayerChoosed", "onRoundEnd", "onDuelEnd"};
  for (size_t i = 0; i < 5; ++i) {
    const rt::Value& m = guide->posted[i];
    SCOPED_TRACE(subroutes[i]);
    EXPECT_EQ(m["subroute"].toString(), subroutes[i]);
    std::string text = rt::JSON::stringify(m);
    // Searching the message's text finds these keys at any depth, where has() would look only at
    // the top level.
    for (const char* key : {"msgIndex", "startTime", "chooseStartTime"})
      EXPECT_EQ(text.find(key), std::string::npos) << key;
    // The opening message, i = 0, carries neither duelid nor route; the four after it carry both.
    EXPECT_EQ(m.has("duelid"), i > 0);
    EXPECT_EQ(m.has("route"), i > 0);
    if (i > 0) {
      EXPECT_EQ(m["duelid"], rt::Value(BattleGuideNetController::DUEL_ID));
    }
  }
  EXPECT_EQ(guide->posted[0]["duel"]["player2"]["remainSoldierNum"].toNumber(), 3);
  EXPECT_EQ(guide->posted[1]["round"]["chooseTotalTime"].toNumber(), 34000);
  EXPECT_EQ(guide->posted[3]["round"]["operations"].size(), 6u);
  // In the closing message player2's card id is a number, although the opening record holds the
  // string "40071".
  EXPECT_TRUE(guide->posted[4]["duel"]["player2"]["cardList"][0]["cardid"].isNumber());
  EXPECT_EQ(guide->commandQueue().size(), 5u) << "all wait while the table is built";
  EXPECT_TRUE(session->sent.empty());
}

TEST_F(TutorialScriptTest, PostedCommandsWaitForTheTableThenRunOneAfterTheOtherAndTwiceWhenPostedTwice) {
  CEngine::setData(CDataModuleDuel::NAME, opening());
  // Drops what the set-up traced, so that the counts below start from zero.
  trace.clear();
  auto guide = openGuide(true);
  guide->start();
  EXPECT_EQ(count("onDuelStart"), 0u);
  // The flag has to be cleared before nextCommand(), which then takes onDuelStart from the queue.
  // onRoundStart follows by itself once the duel start is done, without a second call.
  guide->isQueueBusy(false);
  guide->nextCommand();
  EXPECT_EQ(count("onDuelStart"), 1u);
  ASSERT_TRUE(table->pendingRoundStart) << joined();
  EXPECT_EQ(duel()->opponent()->get("remainSoldierNum").toNumber(), 3);
  // The fake table holds the round start back as a callback, so the test plays the table's part:
  // running it brings up one skill, and ending that skill lets the player start choosing.
  table->pendingRoundStart();
  ASSERT_EQ(skills.size(), 1u);
  skills[0]->end();
  EXPECT_EQ(count("KBattlePlayerStartChoose"), 1u);
  // The same command is posted twice on purpose: repeats are not merged. The first opens a dialog
  // and holds the queue; confirming it lets the second run and open its own, so dialogs goes from
  // 1 to 2.
  guide->simulateOppoChoose();
  guide->simulateOppoChoose();
  ASSERT_EQ(dialogs.size(), 1u) << "the second waits for the first";
  dialogs[0]->confirm();
  ASSERT_EQ(dialogs.size(), 2u) << joined();
  // Readiness and reconnection are the points where word might go to the server; with the
  // substitute neither sends anything.
  guide->_notifyServerReady();
  guide->_onReconnectServer(nullptr);
  EXPECT_TRUE(session->sent.empty());
}

TEST_F(TutorialScriptTest, TheDuelIdTestDropsOnlyACommandForAnotherDuelPostedOrPushed) {
  struct Case {
    const char* commandId;  // "" for none
    // A command is dropped only when it and the stored duel both have an id and the two differ. So
    // "other" is kept against a duel without an id and dropped against one with it, and a command
    // with no id is kept either way.
    bool duelHasId;
    bool kept;
  } cases[] = {{"", false, true},      {"", true, true},      {"1378696142935", false, true},
               {"1378696142935", true, true}, {"other", false, true}, {"other", true, false}};
  for (bool pushed : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.commandId) + (c.duelHasId ? " / duel with id" : " / duel without id") +
                   (pushed ? " pushed" : " posted"));
      // Leaving and entering the module again keeps the previous case's duel record, and its id,
      // out of this one.
      CEngine::exitDataModule(CDataModuleDuel::NAME);
      CEngine::enterDataModule(CDataModuleDuel::NAME);
      rt::Value record = opening();
      if (!c.duelHasId) record.remove("duelid");
      CEngine::setData(CDataModuleDuel::NAME, record);
      // With the queue busy a kept command stays in it, so its size tells kept (1) from dropped
      // (0).
      auto guide = openGuide(true);
      rt::Value command = rt::Value::object({{"subroute", "onBroadcastDuel"}, {"duel", opening()}});
      // The empty text stands for a command with no duelid key at all, not for one whose id is
      // empty.
      if (*c.commandId) command.set("duelid", c.commandId);
      if (pushed)
        session->push(BattleNetController::PUSH_ROUTE, command);
      else
        guide->_onNetworkBattleCommand(command);
      EXPECT_EQ(guide->commandQueue().size(), c.kept ? 1u : 0u);
      // The session is shared by all twelve turns of the loops, so each guide is disposed of
      // before the next one opens and pushes arrive.
      guide->dispose();
    }
}

// The second battle's substitute, keeping every message it posts.
class PostingGuide2 : public BattleGuideNetController2 {
 public:
  // Copies before the base class runs, as PostingGuide does; the copies are later compared with
  // each other as text.
  void _onNetworkBattleCommand(const rt::Value& command) override {
    posted.push_back(rt::JSON::parse(rt::JSON::stringify(command)));
    BattleGuideNetController2::_onNetworkBattleCommand(command);
  }
  std::vector<rt::Value> posted;
};

TEST_F(TutorialScriptTest, TheSecondScriptsRecordsAndMessagesAreAsWritten) {
  rt::Value opening = BattleGuideNetController2::getDuelData()["duel"];
  EXPECT_EQ(opening["player1"]["uid"], rt::Value("0")) << "no account behind the tutorial player";
  EXPECT_EQ(opening["player2"]["uid"], rt::Value(10000));
  EXPECT_EQ(opening["player2"]["mylife"], rt::Value("12"));
  EXPECT_EQ(opening["player2"]["mysoldiers"], rt::Value("0"));
  EXPECT_EQ(opening["player1"]["titleid"].toNumber(), 16);
  CEngine::setData(CDataModuleDuel::NAME, opening);
  auto guide = std::make_shared<PostingGuide2>();
  channel = guide;
  guide->initialize();
  // No table is attached here, unlike in openGuide(), so the queue stays busy throughout and the
  // messages are only collected, not run.
  guide->isQueueBusy(true);
  // Each call from here posts one message, so the order of the calls fixes the indexes used below:
  // 0 is the duel start, 1 and 5 the two broadcasts, 8 the end of round 2, and 9 and 10 the
  // repeated duel end.
  guide->simulateStartDuel();
  guide->simulateRound1BroadcastDuel();
  guide->simulateRound1Start();
  guide->simulateRound1OppoChoose();
  guide->simulateRoundEnd();
  guide->simulateRound2BroadcastDuel();
  guide->simulateRound2Start();
  guide->simulateRound2OppoChoose();
  guide->simulateRound2End();
  guide->simulateDuelEnd();
  guide->simulateDuelEnd();
  ASSERT_EQ(guide->posted.size(), 11u);
  EXPECT_EQ(rt::JSON::stringify(guide->posted[9]), rt::JSON::stringify(guide->posted[10]))
      << "an operation called twice queues two identical messages";
  EXPECT_EQ(guide->commandQueue().size(), 11u);
  // Each duel record: the cards' leadership/power/strength/strength_actual, lives and round.
  struct Record {
    size_t message;
    // One group per card, player1's cards first, each in list order. In message 9 the second card
    // reads 3/1/3/3: leadership 3, power 1 and both strengths 3, where message 5 still had
    // leadership 2.
    const char* cards;
    int life1, life2, round;
  } records[] = {{0, "7/4/0/0 2/1/0/0 7/2/0/0 5/4/0/0", 12, 12, 0},
                 {1, "7/4/0/0 2/1/0/0 7/2/0/0 5/4/0/0", 12, 12, 1},
                 {5, "7/4/0/0 2/1/2/2 7/2/7/7 5/4/0/0", 10, 12, 2},
                 {9, "7/4/7/7 3/1/3/3 7/2/7/7 5/4/5/5", 10, 8, 2}};
  for (const auto& r : records) {
    SCOPED_TRACE(r.message);
    rt::Value duel = guide->posted[r.message]["duel"];
    // Joining all cards into one text lets a single comparison also catch a missing, extra or
    // reordered card.
    std::string cards;
    for (const char* p : {"player1", "player2"})
      for (const auto& c : duel[p]["cardList"].items())
        cards += (cards.empty() ? "" : " ") + c["leadership_actual"].toString() + "/" + c["power_actual"].toString() +
                 "/" + c["strength"].toString() + "/" + c["strength_actual"].toString();
    EXPECT_EQ(cards, r.cards);
    EXPECT_EQ(duel["player1"]["life"].toNumber(), r.life1);
    EXPECT_EQ(duel["player2"]["life"].toNumber(), r.life2);
    EXPECT_EQ(duel["currentRound"].toNumber(), r.round);
    EXPECT_EQ(duel["firstPlayer"], rt::Value("player2"));
  }
  for (const auto& m : guide->posted) {
    std::string text = rt::JSON::stringify(m);
    // chooseTotalTime must be absent here too, whereas the first script's round start carries
    // 34000.
    for (const char* key : {"msgIndex", "startTime", "chooseStartTime", "chooseTotalTime"})
      EXPECT_EQ(text.find(key), std::string::npos) << key;
    // Here the opening message has route and duelid as well, unlike the first script's.
    EXPECT_EQ(m["route"], rt::Value(BattleNetController::PUSH_ROUTE));
    EXPECT_EQ(m["duelid"], rt::Value(BattleGuideNetController::DUEL_ID));
  }
  EXPECT_EQ(guide->posted[8]["round"]["player2Choose"]["cardIndex"], rt::Value("1"));
  EXPECT_EQ(guide->posted[9]["duelEnd"]["reward"]["coin"].toNumber(), 218);
  EXPECT_EQ(guide->posted[9]["duelEnd"]["reward"]["exp"].toNumber(), 205);
  EXPECT_TRUE(session->sent.empty());
}

}  // namespace
