// The scripted tutorial battles, entered as "CModuleBattleGuide" with {level: 1 or 2, callback}.
//
// The root picks background "2", writes the tutorial's four battle parameters into BattleParams.params
// (other keys keep what an earlier battle left), reports the level start and the first guide step,
// opens the duel module and "CModuleBattleGuideLoading". That stores the level's scripted duel (no
// request) and pushes the tutorial gate in a scene of its own; the gate enters
// "CModuleBattleGuideReady", which builds the table on the level's local substitute, guided table and
// step controller and sends no ready request. Leaving the root (only while entered) reports the level
// finish, leaves loading, table and duel module, and then calls the callback once.
//
// A level other than 1 or 2 (an absent one counts as 1) has no script: logged, and the root leaves
// itself at once, callback included, with nothing built and no analytics.
#pragma once

#include <functional>
#include <memory>

#include "flow/BattleModuleBase.h"
#include "flow/CModuleBattleReady.h"

class SBattleGateView;

class CModuleBattleGuide : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleGuide, CModuleBase, "vuxt.game.module.battle.guide")
 public:
  static constexpr const char* BG_ID = "2";
  // The battle type written for the tutorials (Guide).
  static constexpr int BATTLE_TYPE = 6;
  CModuleBattleGuide() : BattleModuleBase("CModuleBattleGuide") {}
  // Leaves, then calls the callback a leave took (once).
  void exit(const rt::Value& params = nullptr) override;
  // Whether a level has a script (absent: level 1).
  static bool hasScript(const rt::Value& level);
  const rt::Value& bgDic() const { return _bgDic; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _setBattleBg(const std::string& bgid);

  rt::Value _params = nullptr, _callback = nullptr, _bgDic = nullptr, _leftCallback = nullptr;
};

class CModuleBattleGuideLoading : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleGuideLoading, CModuleBase, "vuxt.game.module.battle.guide")
 public:
  CModuleBattleGuideLoading() : BattleModuleBase("CModuleBattleGuideLoading") {}
  const std::shared_ptr<SBattleGateView>& view() const { return _view; }
  // The level's scripted opening {duel} (null for a level without a script).
  static rt::Value duelDataFor(const rt::Value& level);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadUI();
  virtual void _loadUIComplete();
  virtual void _checkAllLoaded();

  rt::Value _params = nullptr;
  std::shared_ptr<SBattleGateView> _view;
  bool _uiLoaded = false;
};

class CModuleBattleGuideReady : public CModuleBattleReady {
  KESTROVE_CLASS(CModuleBattleGuideReady, CModuleBattleReady, "vuxt.game.module.battle.guide")
 public:
  CModuleBattleGuideReady() : CModuleBattleReady("CModuleBattleGuideReady") {}
  int level() const { return _level; }

  void _initBattleController(const rt::Value& params) override;
  void _initGuide(const std::shared_ptr<fl::DisplayObject>& battleMC) override;
  void _sendReady() override {}
  void _exitLoadingModule() override;
  void _disposeGuideController() override;

 protected:
  // A table that cannot be built ends the tutorial (logged).
  void abandon(const std::string& why) override;
  int _level = 1;
};
