// The world boss controller. It lays the boss screen over the current display-list scene (the home
// screen's; the boss brings no scene, see CModuleAboveScreen), keeps a BossData for the time it is
// entered, asks for the progress and shows the screen with it. The screen's fight button calls
// changlle: a granted fight (the array [next fight, server time]) sets the screen's cool-down and enters
// the battle with {battleType: 11} alone, the boss staying entered under it; any other reply is a refusal
// told to the player. Answers that arrive after the entry they belong to was left
// do nothing (the wait overlay still goes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/CModuleAboveScreen.h"

class BossMainView;
class BossData;

class CModuleBoss : public CModuleAboveScreen {
  KESTROVE_CLASS(CModuleBoss, CModuleAboveScreen, "kestrove.boss")
 public:
  static constexpr const char* SYMBOL = "vuxt.game.ui.boss";
  static constexpr const char* LIBRARY = "boss.swf";
  static constexpr const char* RULE_LIBRARY = "bossRule.swf";
  static constexpr const char* ENTER_REQUEST = "main.bossHandler.getBossProgress";
  static constexpr const char* CHALLENGE_HANDLER = "main.bossHandler.bossFight";
  static constexpr int BATTLE_TYPE_WORLD_BOSS = 11;

  CModuleBoss() : CModuleAboveScreen("CModuleBoss", SYMBOL, {LIBRARY, RULE_LIBRARY}) {}

  // Asks for a fight; cb is kept (the screen's) and never called.
  virtual void changlle(std::function<void()> cb = nullptr);

  const std::shared_ptr<BossMainView>& mainView() const { return _mainView; }
  const std::shared_ptr<BossData>& bossData() const { return _bossData; }
  const rt::Value& cdData() const { return _cdData; }
  static int32_t resetDiamond() { return _resetDiamond; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  std::shared_ptr<VFlashLayer> makeScreen(const std::shared_ptr<fl::MovieClip>& clip) override;
  void moduleRequest(std::function<void(const rt::Value&)> callback) override;
  void onModuleRequestComplete(const rt::Value& data) override;

 private:
  std::shared_ptr<BossMainView> _mainView;
  std::shared_ptr<BossData> _bossData;
  rt::Value _cdData;
  std::function<void()> _fightCb;
  static inline int32_t _resetDiamond = 0;
};
