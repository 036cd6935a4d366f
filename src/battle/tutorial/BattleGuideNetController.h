// The first tutorial battle's stand-in for the battle server: a command channel that builds the server's
// command messages itself and hands them to its own command entry (_onNetworkBattleCommand), so the
// ordinary queue, handlers and table play them in posting order, each after the one before completed.
// It sends no request: the ready notice and the reconnection reload do nothing. A round end plays the
// tutorial round animation at once; the duel end shows the tutorial end gate, whose closing leaves
// "CModuleBattleGuide" (no result screen).
#pragma once

#include "model/BattleNetController.h"

class BattleGuideNetController : public BattleNetController {
 public:
  // The duel id of both tutorial battles.
  static constexpr const char* DUEL_ID = "1378696142935";

  // A new {duel: the opening record}.
  static rt::Value getDuelData();

  void simulateStartDuel();
  void simulateRound1Start();
  void simulateOppoChoose();
  void simulateRoundEnd();
  void simulateDuelEnd();
  // The duel start, then the round-1 start.
  void start();

  void _notifyServerReady() override {}
  void _onReconnectServer(gpu::Event*) override {}
  void _onRoundEnd(const rt::Value& command) override;
  void _onDuelEnd(const rt::Value& command) override;
};

// Shared by both tutorial substitutes: the end gate goes on the above layer of the running scene's GPU
// layer scene (logged and left when there is none), then is filled with params.
class VUXSprite;
bool showTutorialEndGate(const std::shared_ptr<VUXSprite>& gate);
