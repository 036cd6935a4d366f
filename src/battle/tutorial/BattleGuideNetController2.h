// The second tutorial battle's stand-in for the battle server: two rounds, a broadcast of the duel
// before each, every message with its route and the tutorial's duel id (none with an index or a time).
// Both rounds play the ordinary round animation; the duel end shows the second tutorial's end gate,
// whose closing leaves "CModuleBattleGuide". It sends no request. The tutorial player's account id is
// the text "0" (no account).
#pragma once

#include "model/BattleNetController.h"

class BattleGuideNetController2 : public BattleNetController {
 public:
  static constexpr const char* PLAYER_UID = "0";
  // A new {duel: the opening record}.
  static rt::Value getDuelData();

  void simulateStartDuel();
  void simulateRound1BroadcastDuel();
  void simulateRound1Start();
  void simulateRound1OppoChoose();
  void simulateRoundEnd();
  void simulateRound2BroadcastDuel();
  void simulateRound2Start();
  void simulateRound2OppoChoose();
  void simulateRound2End();
  void simulateDuelEnd();

  void _notifyServerReady() override {}
  void _onReconnectServer(gpu::Event*) override {}
  void _onDuelEnd(const rt::Value& command) override;

 protected:
  void post(const char* subroute, const char* key, const rt::Value& payload,
            const char* key2 = nullptr, const rt::Value& payload2 = rt::Value());
};
