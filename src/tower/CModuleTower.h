// The tower controller and the daily tower reset check.
//
// CModuleTower lays the tower screen, hidden, on the above layer of the current display-list scene (the
// chapter map's; the tower brings no scene, see CModuleAboveScreen), asks for the progress of {towerId}
// and shows the screen with it. The screen calls back into it to challenge a floor (a won challenge
// enters the battle with {battleType: 5} alone, the tower staying entered under it) and to reset the
// tower. Answers that
// arrive after the entry they belong to was left do nothing (the wait overlay still goes). A reset sent
// while another is out is ignored, so a second confirm never charges twice.
//
// CModuleTowerReset sends "main.towerHandler.checkReset2" on every entry and enters itself again on
// each reconnection, until it is destroyed (leaving it does not stop that).
#pragma once

#include <functional>
#include <memory>

#include "common/CModuleAboveScreen.h"
#include "gpu/Event.h"
#include "kernel/CModuleBase.h"

class TowerMainView;

class CModuleTower : public CModuleAboveScreen {
  KESTROVE_CLASS(CModuleTower, CModuleAboveScreen, "kestrove.tower")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.tower.MainView";
  static constexpr const char* LIBRARY = "tower.swf";
  static constexpr const char* ENTER_REQUEST = "main.towerHandler.getTowerProgress";
  static constexpr const char* RESET_HANDLER = "main.towerHandler.resetOneTowerByDaimand";
  static constexpr const char* CHALLENGE_HANDLER = "main.towerHandler.challengeLevel";
  static constexpr int BATTLE_TYPE_TOWER = 5;

  CModuleTower() : CModuleAboveScreen("CModuleTower", SYMBOL, {LIBRARY}) {}

  // Sends the challenge of floor levelId of the tower chapterId. Do-not-disturb is on already.
  virtual void changlle(int chapterId, int levelId);
  // Resets the tower of data.mapStageId; cb runs on success.
  virtual void reset(std::function<void()> cb, const rt::Value& data);

  const std::shared_ptr<TowerMainView>& mainView() const { return _mainView; }
  bool resetOut() const { return _resetOut; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  std::shared_ptr<VFlashLayer> makeScreen(const std::shared_ptr<fl::MovieClip>& clip) override;
  void moduleRequest(std::function<void(const rt::Value&)> callback) override;
  void onModuleRequestComplete(const rt::Value& data) override;

 private:
  std::shared_ptr<TowerMainView> _mainView;
  bool _resetOut = false;
};

class CModuleTowerReset : public CModuleBase {
  KESTROVE_CLASS(CModuleTowerReset, CModuleBase, "kestrove.tower")
 public:
  static constexpr const char* CHECK_ROUTE = "main.towerHandler.checkReset2";
  CModuleTowerReset() : CModuleBase("CModuleTowerReset") {}

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onReconnectedToServer(gpu::Event& e);
  gpu::EventListener _onReconnected;
};
