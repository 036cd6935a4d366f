// Game initialisation, between login and play: loads the first screens' libraries, enters the player's
// data modules and the VIP and achievement listeners, sends seven start-up requests together and, once
// all seven have answered (in any order), computes the feature flags, leaves the wait overlay and goes on:
// to "CStateGaming" when guide "guide0" has a step, else (the sound module entered, the overlay and the
// login module left) to "CStateFirstGuide".
//
// Every entry starts afresh; answers to an earlier entry's requests are ignored. When the player record
// or the guide progress cannot be fetched, the overlay comes down and a box says so; confirming it
// starts "CStateGameInit" again (once per entry).
//
// reInitGameData, the daily refresh, resends the daily award, the task chain (with the new-task notice)
// and the activity tasks; it never completes an initialisation and never changes the state.
#pragma once

#include <string>
#include <vector>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "services/GameInitServices.h"

class CModuleGameInit : public CModuleBase, public IGameDataRefresh {
  KESTROVE_CLASS(CModuleGameInit, CModuleBase, "kestrove.startup")
 public:
  CModuleGameInit() : CModuleBase("CModuleGameInit") {}

  void reInitGameData() override;

  int initNow() const { return _initNow; }
  static constexpr int _initMax = 7;

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void onModuleUILoaded();
  void initGameData();
  void onGetUserData(gpu::Event& e);
  void onGetUserDataError(gpu::Event& e);
  void onGetGuideInfo();
  void getMapAward();
  void getDailyTask(bool showNew);
  void initActiveTask();
  void getShopTips();
  void checkBoardNewEvent();
  void check();
  void afterInit();
  void removeUserListeners();
  // Leaves the overlay and shows the box whose confirmation starts the initialisation again.
  void failed(const std::string& text);
  // Changes to "CStateGameInit" again, once per entry.
  void restart();

  std::vector<std::string> _uiList = {"card.swf",  "checkin.swf", "guidepig.swf",
                                      "drama.swf", "guide.swf",   "task.swf"};
  int _initNow = 0;
  bool _restartOffered = false;
  // The one-shot listeners for the player record's answer, bound weakly; removed when one of them runs,
  // when the module is left, and before they are added again.
  gpu::EventListener _onGetUserData, _onGetUserDataError;
};
