/*
 * Plays a whole one-round duel from fixed JSON commands, each parsed anew and handed to the
 * inherited command entry. The duel id, card indexes, soldiers and lives must agree across the
 * records, since later ones state the results of earlier ones. The round-end and duel-end handlers
 * replace the ordinary ones: the first starts the tutorial animation, the second shows the
 * tutorial gate. showTutorialEndGate places the gate for both tutorial battles.
 */
#include "tutorial/BattleGuideNetController.h"

#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "model/CDataModuleDuel.h"
#include "rt/Json.h"
#include "tutorial/BattleGuideAnimationController.h"
#include "tutorial/BattleGuideGateEndView.h"
#include "ui/VUXDirector.h"

namespace {
const char* const kGuide1Opening = R"({"duel": {
  "player2": {"name": "player2", "nickname": "西蒙", "headpic": "card_head_4007_1.png",
    "cardList": [{"cardid": "40071", "win": false, "used": false}], "level": "1", "titleid": 1001, "exp": 0,
    "remainSoldierNum": 12, "life": 12, "lifeStart": 12, "soldierStart": 12},
  "player1": {"name": "player1", "nickname": "拜伦", "headpic": "card_head_8000_1.png",
    "cardList": [{"cardid": 80003, "win": false, "used": false}], "level": 1, "exp": 0,
    "remainSoldierNum": 12, "life": 12, "lifeStart": 12, "soldierStart": 12},
  "currentRound": 1, "myPlayerName": "player1", "duelid": "1378696142935"}})";

const char* const kGuide1Round1Start = R"({"subroute": "onRoundStart", "route": "battle.onBattleCommand",
  "duelid": "1378696142935", "round": {"myPlayerName": "player1", "firstPlayerName": "player1",
  "chooseTotalTime": 34000, "operations": [], "state": 1, "roundNum": 1}})";

const char* const kGuide1OppoChoose = R"({"subroute": "onPlayerChoosed", "route": "battle.onBattleCommand",
  "duelid": "1378696142935", "choose": {"playerName": "player2", "cardIndex": 0}, "round": {"state": 3}})";

// The player spends all 12 soldiers and the opponent 3, with card 0 on both sides, so the
// operations name card1_0 and card2_0. The resolve step gives the opponent's new life, 8 from 12,
// and the duel-end record has to repeat that 8.
const char* const kGuide1RoundEnd = R"({"subroute": "onRoundEnd", "route": "battle.onBattleCommand",
  "duelid": "1378696142935", "round": {"myPlayerName": "player1", "firstPlayerName": "player1",
  "roundNum": 1, "state": 4, "player1Choose": {"soldierNum": 12, "cardIndex": 0},
  "player2Choose": {"soldierNum": 3, "cardIndex": 0}, "result": {"winner": "myself"}, "operations": [
    {"step": "calStrength"},
    {"step": "trigger", "source": "card1_0", "type": 37, "target": ["card2_0"]},
    {"step": "end", "source": "card1_0"},
    {"step": "trigger", "source": "card1_0", "type": 28, "target": ["player2"]},
    {"step": "resolve", "source": "card1_0", "type": 1, "target": [{"name": "player2", "life": 8, "dir": -3}]},
    {"step": "end", "source": "card1_0"}]}})";

// Both remainSoldierNum values are 0 because round 1 spent 12 of 12 and 3 of 3.
const char* const kGuide1DuelEnd = R"({"subroute": "onDuelEnd", "route": "battle.onBattleCommand",
  "duelid": "1378696142935", "duelEnd": {"reward": {"coin": 0, "exp": 0}, "win": true}, "duel": {
  "currentRound": 2, "duelid": "1378696142935", "myPlayerName": "player1", "firstPlayer": "player1",
  "player1": {"life": 12, "remainSoldierNum": 0, "cardList": [{"cardid": 80003, "used": true, "win": true}],
    "name": "player1", "nickname": "拜伦", "headpic": "card_head_8000_1.png", "level": 1, "exp": 0,
    "titleid": 1, "escape": false, "lifeStart": 12, "soldierStart": 12},
  "player2": {"life": 8, "remainSoldierNum": 0, "cardList": [{"cardid": 40071, "used": true, "win": false}],
    "name": "player2", "nickname": "西蒙", "titleid": 1001, "level": "1", "headpic": "card_head_4007_1.png",
    "exp": 0, "escape": false, "lifeStart": 12, "soldierStart": 12}}})";
}  // namespace

rt::Value BattleGuideNetController::getDuelData() { return rt::JSON::parse(kGuide1Opening); }

void BattleGuideNetController::simulateStartDuel() {
  rt::Value duel = getDuelData()["duel"];
  // The opening record says 12, but the opponent starts with 3, the number the round-end script
  // spends; the player keeps 12. Only this freshly parsed copy changes.
  duel["player2"].set("remainSoldierNum", 3);
  _onNetworkBattleCommand(rt::Value::object({{"subroute", "onDuelStart"}, {"duel", duel}}));
}

void BattleGuideNetController::simulateRound1Start() {
  _onNetworkBattleCommand(rt::JSON::parse(kGuide1Round1Start));
}

void BattleGuideNetController::simulateOppoChoose() { _onNetworkBattleCommand(rt::JSON::parse(kGuide1OppoChoose)); }

void BattleGuideNetController::simulateRoundEnd() { _onNetworkBattleCommand(rt::JSON::parse(kGuide1RoundEnd)); }

void BattleGuideNetController::simulateDuelEnd() { _onNetworkBattleCommand(rt::JSON::parse(kGuide1DuelEnd)); }

void BattleGuideNetController::start() {
  simulateStartDuel();
  simulateRound1Start();
}

void BattleGuideNetController::_onRoundEnd(const rt::Value& command) {
  auto d = duel("_onRoundEnd");
  if (!d) {
    // Without a duel no animation will run, so the command is completed here; otherwise the queue
    // would wait on it and never reach the duel end.
    complete();
    return;
  }
  // The round data goes in before publish and getCurrentRound, so what is published and what the
  // animation takes already hold the result.
  if (command["round"].isObject()) d->setRoundData(command["round"]);
  publish(d);
  auto animation = std::make_shared<BattleGuideAnimationController>(_battleView.get());
  animation->round(d->getCurrentRound());
  animation->start();
}

void BattleGuideNetController::_onDuelEnd(const rt::Value& command) {
  auto d = duel("_onDuelEnd");
  if (d) {
    if (command["duel"].isObject()) d->refreshWithData(command["duel"]);
    publish(d);
  }
  // The gate is shown even without a duel: duel is then null, and reward and win are left out when
  // the command has no duelEnd.
  rt::Value params = rt::Value::object({{"duel", d ? rt::Value(d) : rt::Value(nullptr)}});
  rt::Value duelEnd = command["duelEnd"];
  if (duelEnd.truthy()) {
    params.set("reward", duelEnd["reward"]);
    params.set("win", duelEnd["win"]);
  }
  auto gate = std::make_shared<BattleGuideGateEndView>([] { CEngine::exitModule("CModuleBattleGuide"); });
  if (showTutorialEndGate(gate)) gate->refreshData(params);
}

bool showTutorialEndGate(const std::shared_ptr<VUXSprite>& gate) {
  auto running = VUXDirector::o()->runningScene();
  std::shared_ptr<VUXLayerScene> layers;
  // The running scene is either a pair whose starlingScene is the layer scene, or the layer scene
  // itself; the pair is tried first.
  if (auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(running))
    layers = both->starlingScene;
  else
    layers = std::dynamic_pointer_cast<VUXLayerScene>(running);
  if (!layers) {
    CToolLog::o()->warn("tutorial battle: no GPU scene for the end gate; it is not shown");
    return false;
  }
  layers->aboveLayer()->addChild(gate);
  return true;
}
