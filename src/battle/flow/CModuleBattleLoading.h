// The first stage of a battle: fetches the duel ("battle.battleHandler.getDuel") behind the wait
// overlay and shows the versus gate in a scene of its own; the gate enters the table module. Exit,
// only while entered, closes the gate (which plays out and shows the table).
//
// A failed request (any truthy errcode, or a success without a duel object) abandons the battle
// silently: overlay out, normal music, "CModuleBattle" exited with changeToNormalMusic. A reply that
// comes after the module was left, or for an earlier entry, does nothing. Each entry has its own gate.
#pragma once

#include <memory>

#include "flow/BattleModuleBase.h"

class SBattleGateView;

class CModuleBattleLoading : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleLoading, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleLoading() : BattleModuleBase("CModuleBattleLoading") {}
  const std::shared_ptr<SBattleGateView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadUI();
  virtual void _loadUIComplete();
  virtual void _loadNetwork();
  virtual void _checkAllLoaded();
  void abandon(const std::string& why);

  std::shared_ptr<SBattleGateView> _view;
  bool _uiLoaded = false, _networkLoaded = false;
};
