/*
 * Builds the second tutorial battle's two-round script in code and posts it to the inherited
 * command entry. One card table per stage (opening, before round 2, end) feeds guide2Duel, while
 * roundStart and roundEnd build the round records. Nothing is calculated: the tables, lives,
 * chosen indexes and winners are constants that have to agree with each other. The opponent wins
 * round 1 and the player round 2, and the duel ends as a win with lives 10 and 8.
 */
#include "tutorial/BattleGuideNetController2.h"

#include "kernel/CEngine.h"
#include "model/CDataModuleDuel.h"
#include "rt/Json.h"
#include "tutorial/BattleGuideGateEndView2.h"
#include "tutorial/BattleGuideNetController.h"

namespace {
// One card: leadership_actual, power_actual, strength, strength_actual, used, win.
struct GuideCard {
  int cardid, leadership, power, strength, strengthActual;
  bool used, win;
};

rt::Value cardRecord(const GuideCard& c) {
  return rt::Value::object({{"cardid", c.cardid},
                            {"leadership_actual", c.leadership},
                            {"power_actual", c.power},
                            {"strength", c.strength},
                            {"strength_actual", c.strengthActual},
                            {"used", c.used},
                            {"win", c.win}});
}

// cards holds the player's two cards at 0 and 1 and the opponent's two at 2 and 3, so cards[3] is
// the opponent's card index 1. life1 and life2 are current lives; lifeStart stays 12. Each call
// builds a new record, so a handler that changes one does not touch the next.
rt::Value guide2Duel(const GuideCard (&cards)[4], int life1, int life2, int currentRound) {
  rt::Value p1 = rt::JSON::parse(R"({"uid": "0", "name": "player1", "nickname": "拜伦",
    "headpic": "card_head_8000_1.png", "level": 1, "exp": 0, "titleid": 16, "remainSoldierNum": 0,
    "escape": false, "lifeStart": 12, "soldierStart": 12})");
  rt::Value p2 = rt::JSON::parse(R"({"uid": 10000, "name": "player2", "nickname": "白奥",
    "headpic": "card_head_4000_1.png", "level": "1", "exp": 0, "titleid": 1001, "remainSoldierNum": 0,
    "escape": false, "lifeStart": 12, "soldierStart": 12, "mylife": "12", "mysoldiers": "0"})");
  p1.set("life", life1);
  p2.set("life", life2);
  p1.set("cardList", rt::Value::array({cardRecord(cards[0]), cardRecord(cards[1])}));
  p2.set("cardList", rt::Value::array({cardRecord(cards[2]), cardRecord(cards[3])}));
  return rt::Value::object({{"player1", p1},
                            {"player2", p2},
                            {"currentRound", currentRound},
                            {"duelid", BattleGuideNetController::DUEL_ID},
                            {"myPlayerName", "player1"},
                            {"firstPlayer", "player2"}});
}

const GuideCard kOpening[4] = {{80003, 7, 4, 0, 0, false, false},
                               {50101, 2, 1, 0, 0, false, false},
                               {40002, 7, 2, 0, 0, false, false},
                               {20002, 5, 4, 0, 0, false, false}};
// Round 1 as already played: the player's card 1 (50101) lost with strength 2 to the opponent's
// card 0 (40002) with 7, and both are marked used. No soldiers are added in this battle, so a
// played card's strength equals its leadership.
const GuideCard kBeforeRound2[4] = {{80003, 7, 4, 0, 0, false, false},
                                    {50101, 2, 1, 2, 2, true, false},
                                    {40002, 7, 2, 7, 7, true, true},
                                    {20002, 5, 4, 0, 0, false, false}};
// Round 2 adds the player's card 0 (80003), 7 against 5 for the opponent's card 1 (20002); all
// four cards are now used.
const GuideCard kEnd[4] = {{80003, 7, 4, 7, 7, true, true},
                           {50101, 3, 1, 3, 3, true, false},
                           {40002, 7, 2, 7, 7, true, true},
                           {20002, 5, 4, 5, 5, true, false}};

rt::Value roundStart(int roundNum, const char* first) {
  return rt::Value::object({{"operations", rt::Value::array()},
                            {"myPlayerName", "player1"},
                            {"firstPlayerName", first},
                            {"state", 1},
                            {"roundNum", roundNum}});
}

// A round's result: source strikes the card, then the player, whose life falls to life.
rt::Value roundEnd(int roundNum, const char* first, const char* winner, const rt::Value& mine,
                   const rt::Value& theirs, const char* source, const char* card, const char* player, int life) {
  // Cards are named by player number and index, and must match the choices in mine and theirs:
  // card2_0 is the opponent's index 0. life is the value after the blow, not the loss, so round 1
  // passes 10 for a fall from 12.
  rt::Value ops = rt::Value::array(
      {rt::Value::object({{"step", "calStrength"}}),
       rt::Value::object({{"step", "trigger"}, {"type", 37}, {"source", source}, {"target", rt::Value::array({card})}}),
       rt::Value::object({{"step", "end"}, {"source", source}}),
       rt::Value::object({{"step", "trigger"}, {"type", 28}, {"source", source}, {"target", rt::Value::array({player})}}),
       rt::Value::object({{"step", "resolve"},
                          {"type", 1},
                          {"source", source},
                          {"target", rt::Value::array({rt::Value::object({{"name", player}, {"life", life}, {"dir", -1}})})}}),
       rt::Value::object({{"step", "end"}, {"source", source}})});
  return rt::Value::object({{"player1Choose", mine},
                            {"player2Choose", theirs},
                            {"result", rt::Value::object({{"winner", winner}})},
                            {"firstPlayerName", first},
                            {"state", 4},
                            {"roundNum", roundNum},
                            {"myPlayerName", "player1"},
                            {"operations", ops}});
}

// The index is taken as a value because the script passes it as a number and, for the opponent in
// round 2, as the text "1".
rt::Value choice(const rt::Value& cardIndex) {
  return rt::Value::object({{"cardIndex", cardIndex}, {"soldierNum", 0}});
}
}  // namespace

rt::Value BattleGuideNetController2::getDuelData() {
  return rt::Value::object({{"duel", guide2Duel(kOpening, 12, 12, 0)}});
}

void BattleGuideNetController2::post(const char* subroute, const char* key, const rt::Value& payload,
                                     const char* key2, const rt::Value& payload2) {
  rt::Value command = rt::Value::object({{"route", BattleNetController::PUSH_ROUTE},
                                         {"subroute", subroute},
                                         {"duelid", BattleGuideNetController::DUEL_ID},
                                         {key, payload}});
  // The second pair is optional; a null key2 leaves it out, as the duel and round starts do.
  if (key2) command.set(key2, payload2);
  _onNetworkBattleCommand(command);
}

void BattleGuideNetController2::simulateStartDuel() { post("onDuelStart", "duel", guide2Duel(kOpening, 12, 12, 0)); }

// Same cards and lives as the duel start; only currentRound moves, from 0 to 1.
void BattleGuideNetController2::simulateRound1BroadcastDuel() {
  post("onBroadcastDuel", "duel", guide2Duel(kOpening, 12, 12, 1));
}

void BattleGuideNetController2::simulateRound1Start() { post("onRoundStart", "round", roundStart(1, "player2")); }

void BattleGuideNetController2::simulateRound1OppoChoose() {
  // The opponent goes first in round 1, so its choice carries state 2 with the player still to
  // choose; in round 2 it goes second and its choice carries state 3.
  post("onPlayerChoosed", "round", rt::Value::object({{"state", 2}}), "choose",
       rt::Value::object({{"cardIndex", 0}, {"playerName", "player2"}}));
}

void BattleGuideNetController2::simulateRoundEnd() {
  // The result is fixed and expects card 1 from the player; another card on the table would not
  // match card1_1.
  post("onRoundEnd", "round",
       roundEnd(1, "player2", "opponent", choice(1), choice(0), "card2_0", "card1_1", "player1", 10));
}

void BattleGuideNetController2::simulateRound2BroadcastDuel() {
  // Has to carry what round 1 left: player life 10, opponent still 12.
  post("onBroadcastDuel", "duel", guide2Duel(kBeforeRound2, 10, 12, 2));
}

void BattleGuideNetController2::simulateRound2Start() { post("onRoundStart", "round", roundStart(2, "player1")); }

void BattleGuideNetController2::simulateRound2OppoChoose() {
  post("onPlayerChoosed", "round", rt::Value::object({{"state", 3}}), "choose",
       rt::Value::object({{"cardIndex", 1}, {"playerName", "player2"}}));
}

void BattleGuideNetController2::simulateRound2End() {
  post("onRoundEnd", "round",
       roundEnd(2, "player1", "myself", choice(0), choice("1"), "card1_0", "card2_1", "player2", 8));
}

void BattleGuideNetController2::simulateDuelEnd() {
  post("onDuelEnd", "duelEnd",
       rt::Value::object({{"reward", rt::Value::object({{"coin", 218}, {"exp", 205}})}, {"win", true}}), "duel",
       guide2Duel(kEnd, 10, 8, 2));
}

void BattleGuideNetController2::_onDuelEnd(const rt::Value& command) {
  // Same steps as the first battle's handler, but with this battle's gate; a missing duel still
  // shows it.
  auto d = duel("_onDuelEnd");
  if (d) {
    if (command["duel"].isObject()) d->refreshWithData(command["duel"]);
    publish(d);
  }
  rt::Value params = rt::Value::object({{"duel", d ? rt::Value(d) : rt::Value(nullptr)}});
  rt::Value duelEnd = command["duelEnd"];
  if (duelEnd.truthy()) {
    params.set("reward", duelEnd["reward"]);
    params.set("win", duelEnd["win"]);
  }
  auto gate = std::make_shared<BattleGuideGateEndView2>([] { CEngine::exitModule("CModuleBattleGuide"); });
  if (showTutorialEndGate(gate)) gate->refreshData(params);
}
