// "CModuleBattleSingle": a single duel made on the server ("main.battleHandler.createSingleDuel", {},
// behind the wait overlay). On success it leaves and enters "CModuleBattle" with no parameters; on a
// truthy errcode it leaves the overlay and itself and shows the reply's errmsg (plain text) when there
// is one. A reply of an earlier entry, or one after the module was left, is dropped (the overlay is left
// all the same). Registered; no screen enters it.
#pragma once

#include "flow/BattleModuleBase.h"

class CModuleBattleSingle : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleSingle, CModuleBase, "kestrove.battle")
 public:
  static constexpr const char* ROUTE = "main.battleHandler.createSingleDuel";
  CModuleBattleSingle() : BattleModuleBase("CModuleBattleSingle") {}

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
};
