// The resident listener of "onAchievementUnlocked", entered by game initialisation and left with the home
// screen. A push raises AchDataManager's new-achievement flag and sends "KEvent_Achievement_Unlocked" on
// the bus; pushes for achievements 124 and 164 are ignored entirely while the comment offer is off.
// Once the congratulation message is unlocked as a feature, each push also queues a congratulation box
// 1000 ms later ("恭喜完成成就", a carriage return, the text of the row's description; no row, no box).
// Confirming a box while "guide_achievement" is below step 1 shows the "cardupgrade" guide picture at
// frame 8 on the display root's normal layer under the input lock; releasing the lock removes it and
// completes the guide's step 1.
#pragma once

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class CModuleAchListener : public CModuleBase {
  KESTROVE_CLASS(CModuleAchListener, CModuleBase, "kestrove.quests")
 public:
  static constexpr const char* NAME = "CModuleAchListener";
  static constexpr const char* PUSH = "onAchievementUnlocked";
  static constexpr const char* EVENT_UNLOCKED = "KEvent_Achievement_Unlocked";
  static constexpr const char* GUIDE = "guide_achievement";
  static constexpr double BOX_DELAY_MS = 1000;
  CModuleAchListener() : CModuleBase(NAME) {}

  void _onAchievementUnlocked(const rt::Value& msg);

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  CRemoteCall::Action _onPush;
};
