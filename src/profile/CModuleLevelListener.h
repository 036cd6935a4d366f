// The level listener ("CModuleLevelListener"), resident while the game is played: the first account
// push after entry only records the level; a higher level later shows the big level-up dialog. Closing
// it refreshes the unlocks and tells what this level opens, sets the home view's buttons and due guide
// (skipped, logged, while the home has no view), offers the store comment 1000 ms later at levels 5, 7,
// 9, … (valid, not yet commented, not on Android), reports the level to analytics, announces
// "KEvent_LevelUp" and stores the login level. An equal, lower or missing level changes nothing.
#pragma once

#include <cstdint>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"

class CModuleLevelListener : public CModuleBase {
  KESTROVE_CLASS(CModuleLevelListener, CModuleBase, "kestrove.profile")
 public:
  static constexpr const char* NAME = "CModuleLevelListener";
  static constexpr double COMMENT_DELAY_MS = 1000;
  CModuleLevelListener();
  ~CModuleLevelListener() override;

  uint32_t playerLevelPrev() const { return _playerLevelPrev; }
  // The store comment is offered after closing the dialog at level.
  static bool offersComment(int level);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _onRemoteUserAccountChanged(const rt::Value& data);
  static void onDialogClosed(const rt::Value& data);

  uint32_t _playerLevelPrev = 0;
  bool _dataInited = false;
  gpu::EventListener _listener;
};
