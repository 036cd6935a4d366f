// "CModuleBattleRule": the rule panel over the running battle. The entry waits (blank loading) for
// "battle.rulepanel" of "battle_rule.swf", then puts the panel on the running scene's display-list above
// layer and opens the entry object's chooseIndex page. A class that arrives after the module was left
// is dropped; a missing class or scene is logged and leaves no panel.
#pragma once

#include <memory>

#include "flow/BattleModuleBase.h"

class BattleRuleView;

class CModuleBattleRule : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleRule, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleRule() : BattleModuleBase("CModuleBattleRule") {}
  const std::shared_ptr<BattleRuleView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

  std::shared_ptr<BattleRuleView> _view;
  rt::Value _params = nullptr;
  bool _waiting = false;  // the blank loading is up for the panel's class
};
