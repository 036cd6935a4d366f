// One battle against the lockstep test server, played from a battle log (testserver/scenarios/battles/):
// the channel over the real session, the views' default stand-ins, an end gate that notes the result
// module, and (when asked) entrusting playing the player's turns through a table that sends the choice.
// `trace` records the run by client time, with a "command" entry for each command the channel runs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "model/BattleNetController.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "model/EntrustController.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/BattleTrace.h"
#include "support/Lockstep.h"
#include "ui/VUXNode.h"

// A table that sends the choice as the choose panel does, and marks the card played.
class ChoosingTable : public IBattleTable {
 public:
  void playRoundStart(std::function<void()> callback) override { callback(); }
  void resetCardPosition() override {}
  bool isEntrusting() const override { return false; }  // the opponent's card pops up
  void startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) override {
    auto duel = CDataModuleDuel::current();
    if (auto card = duel && duel->myself() ? duel->myself()->cardAt(cardIndex) : nullptr) card->used(true);
    CRemoteCall::o()->request(
        "battle.battleHandler.chooseCardFight",
        rt::Value::object(
            {{"cardIndex", cardIndex}, {"soldierNum", soldierNum}, {"abuse", abuse}, {"inspire", inspire}}),
        CRemoteCall::Action([](const rt::Value&) {}));
  }
};

// The state a battle run connects in: a player past its login, entering nothing. A connection made in the
// login state would start the role check and the game's start-up (the home screen under the battle, or a
// box for a player the world lacks) over the battle that the run enters at once.
class BattleRunLoggedIn : public CStateBase {
  KESTROVE_CLASS(BattleRunLoggedIn, CStateBase, "kestrove.tests")
 public:
  static constexpr const char* NAME = "BattleRunLoggedIn";
  BattleRunLoggedIn() : CStateBase(NAME) {}
};

// The channel, noting each command it runs in the trace.
class TracedChannel : public BattleNetController {
 public:
  explicit TracedChannel(BattleTrace& trace) : trace_(trace) {}
  void _runCommand(const rt::Value& command) override {
    trace_.note("command", command["subroute"].toString() +
                               (command["msgIndex"].isNullish() ? "" : "#" + command["msgIndex"].toString()));
    BattleNetController::_runCommand(command);
  }

 private:
  BattleTrace& trace_;
};

class BattleRun : public LockstepTest {
 public:
  // The whole text of a file ("" when it cannot be read).
  static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string scenarioPath(const std::string& name) {
    return TestServer::sourceDir() + "/testserver/scenarios/battles/" + name + ".json";
  }

 protected:
  explicit BattleRun(std::vector<std::string> serverArgs = {}) : LockstepTest("battlelog", std::move(serverArgs)) {}

  void SetUp() override {
    LockstepTest::SetUp();
    if (HasFatalFailure()) return;
    startEngine(false);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    auto states = CEngine::sharedEngine()->stateManager();
    if (!states->getState(BattleRunLoggedIn::NAME)) states->register_<BattleRunLoggedIn>();
    CEngine::changeState(BattleRunLoggedIn::NAME);
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental"}) loadContentTable(name);
    // Seeded: every run draws the same numbers.
    rt::setRandomSource([random = std::make_shared<std::minstd_rand>(20260101)] {
      return std::uniform_real_distribution<double>(0.0, 1.0)(*random);
    });
    trace = std::make_unique<BattleTrace>(&lines);
  }
  void TearDown() override {
    if (entrust) entrust->stopEntrust();
    if (channel) channel->dispose();
    trace.reset();
    rt::setRandomSource(nullptr);
    LockstepTest::TearDown();
  }

  // Connects, holds the duel module, a traced channel with the choosing table, entrusting when asked,
  // the stand-in end gate, and the duel fetched; then sends readyDuel.
  void startDuel(bool entrusting) {
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
    CEngine::enterDataModule(CDataModuleDuel::NAME);
    auto layer = std::make_shared<VUXLayer>();
    BattleSeams::o().endGateLayer = [layer] { return layer; };
    BattleSeams::o().endGate = [this](bool, std::function<void()> onClose) {
      return std::make_shared<SBattleGateEndView>([this, onClose] {
        accounted = true;
        trace->note("gate", "closed");
        onClose();
      });
    };
    BattleSeams::o().message = [this](const std::string& text) { trace->note("message", text); };
    // The opponent's card pop-up closes on the next turn, as the battle logs are written.
    BattleSeams::o().oppoCardDialog = BattleSeams::defaults().oppoCardDialog;
    channel = std::make_shared<TracedChannel>(*trace);
    channel->initialize();
    table = std::make_shared<ChoosingTable>();
    channel->battleView(table);
    if (entrusting) {
      entrust = std::make_shared<EntrustController>();
      entrust->startEntrust(table);
    }
    bool fetched = false;
    CRemoteCall::o()->request("battle.battleHandler.getDuel", rt::Value::object(),
                              CRemoteCall::Action([&](const rt::Value& r) {
                                CEngine::setData(CDataModuleDuel::NAME, r["duel"]);
                                fetched = true;
                              }));
    ASSERT_TRUE(until([&] { return fetched; }));
    CRemoteCall::o()->request("battle.battleHandler.readyDuel", rt::Value::object(),
                              CRemoteCall::Action([](const rt::Value&) {}));
  }
  // The escape button: marks the player's record and asks the server; a refusal is "onEscapeError".
  static void escape() {
    if (auto duel = CDataModuleDuel::current(); duel && duel->myself()) duel->myself()->set("escape", true);
    CRemoteCall::o()->request("battle.battleHandler.escapeDuel", rt::Value::object(),
                              CRemoteCall::Action([](const rt::Value& r) {
                                if (r["errcode"].toInt() != 0)
                                  CEventBus::sharedBus()->dispatchEventWith("onEscapeError");
                              }));
  }
  bool ended() const { return accounted || trace->count("event", "KEvent_Battle_End_Error") > 0; }

  bool accounted = false;
  std::unique_ptr<BattleTrace> trace;
  std::shared_ptr<ChoosingTable> table;
  std::shared_ptr<TracedChannel> channel;
  std::shared_ptr<EntrustController> entrust;
};
