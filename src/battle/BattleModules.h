// The battle subsystem's modules and data modules, registered by name. The flow modules live in flow/;
// the rest log their lifecycle steps and do nothing else until their feature is built.
#pragma once

#include <vector>

#include "kernel/CModuleBase.h"
#include "flow/CModuleBattle.h"
#include "flow/CModuleBattleAccount.h"
#include "flow/CModuleBattleLoading.h"
#include "flow/CModuleBattleReady.h"
#include "flow/CModuleBattleRecovery.h"
#include "flow/CModuleBattleRule.h"
#include "flow/CModuleBattleSingle.h"
#include "model/CDataModuleDuel.h"

// Stands in for the battle movie: it keeps the entry's params and, battleMovie.standInMs (1000) ms of
// loop time after entry, leaves itself and calls the entry's callback once. Leaving it earlier cancels
// the call.
class CModuleBattleMovie : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleMovie, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleMovie() : CModuleBase("CModuleBattleMovie") {}
  ~CModuleBattleMovie() override;
  const rt::Value& params() const { return _params; }
  int entries() const { return _entries; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

  rt::Value _params;
  int _entries = 0;
  uint32_t _timer = 0;
};
