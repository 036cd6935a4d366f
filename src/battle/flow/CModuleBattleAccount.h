// "CModuleBattleAccount": the result screen after a duel. Entered (by the end gate) with the result
// parameters {duel, reward, win, battleParam}, it waits for "battle.result" of "battle_normal.swf", puts
// a BattleAccountView with those very parameters on the display-list half of a new combined scene,
// replaces the battle's scene with it and leaves "CModuleBattle" ({notPop}: the table's scene is gone
// already).
//
// Without "battle.result" the battle still ends (logged): "CModuleBattle" is left with
// {changeToNormalMusic} (its scene popped by the table) and this module leaves again. Exit, only while
// entered: the base first, the normal music, then the scene this entry put up is taken off the stack
// (none put up: nothing to take off) and the story map and the tower hear "back_to_map", then
// "back_to_tower". A class that arrives after the module was left is dropped.
#pragma once

#include <memory>

#include "flow/BattleModuleBase.h"
#include "services/StoryEvent.h"

class BattleAccountView;
class IScene;
namespace fl {
class SymbolClass;
}

class CModuleBattleAccount : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleAccount, CModuleBase, "kestrove.battle")
 public:
  static constexpr const char* BACK_TO_MAP = StoryEvent::BACK_TO_MAP;
  static constexpr const char* BACK_TO_TOWER = StoryEvent::BACK_TO_TOWER;
  CModuleBattleAccount() : BattleModuleBase("CModuleBattleAccount") {}
  // The result screen of the current entry (null before the class arrives and after the exit).
  std::shared_ptr<BattleAccountView> view() const { return _view.lock(); }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override { BattleModuleBase::onDestroy(params); }
  void show(const rt::Value& params, const std::shared_ptr<fl::SymbolClass>& cls);

  std::weak_ptr<BattleAccountView> _view;
  std::shared_ptr<IScene> _scene;  // the result scene this entry put up, until the exit takes it off
};
