// Offers an unfinished battle that the server still holds: 1000 ms after entry, after a reconnection
// and after a failed battle start it asks for the player's duel (each trigger its own timer and
// request) and, unless a battle is on screen or the duel is a prologue one, asks the player to go on
// (re-entering the battle with {recovery: true}) or to give up (escapeDuel). 1000 ms after entry, and at
// once after an escape found the battle over, it checks for a tower award draw.
//
// Checks still pending when the module is left are cancelled; a confirm or cancel while a battle is
// entered does nothing (two boxes can be up at once).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flow/BattleModuleBase.h"
#include "gpu/Event.h"

class CModuleBattleRecovery : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleRecovery, CModuleBase, "kestrove.battle")
 public:
  static constexpr const char* QUESTION = "您有一场未完成的战斗，是否继续战斗？";
  using Ask = std::function<void(const std::string& text, std::function<void()> onConfirm,
                                 std::function<void()> onCancel)>;
  CModuleBattleRecovery();
  ~CModuleBattleRecovery() override;

  virtual void _onReconnectServer(gpu::Event& e);
  virtual void checkBattle();
  virtual void _checkBattle();
  virtual void _recoveryBattle();
  virtual void _escapeBattle();
  virtual void checkCardAward();
  virtual void _checkCardAward();

  // The question box (QuestionBox.popWithData by default).
  Ask ask;
  size_t pendingChecks() const { return _timers.size(); }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  static bool battleEntered();
  void after(std::function<void(CModuleBattleRecovery&)> f);
  void onAwardEvent(gpu::Event&) { _checkCardAward(); }

  std::vector<uint32_t> _timers;
  gpu::EventListener _onReconnect =
      gpu::EventListener::bind(this, &CModuleBattleRecovery::_onReconnectServer);
  gpu::EventListener _onAward = gpu::EventListener::bind(this, &CModuleBattleRecovery::onAwardEvent);
};
