/*
 * Loads the rule panel's class on entry and, once it has arrived, builds the view over the running
 * battle scene. _waiting tells whether the blank loading is still up; the arriving class or
 * onExit(), whichever comes first, lowers it and closes the loading.
 */
#include "flow/CModuleBattleRule.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "views/BattleRuleView.h"

void CModuleBattleRule::onEnter(const rt::Value& params) {
  BattleModuleBase::onEnter(params);
  _params = params;
  CEngine::enterModule("CModuleBlankLoading");
  // Raised before the request, so that a class delivered at once still finds it set and can lower
  // it.
  _waiting = true;
  uint64_t asked = entry();
  auto weak = std::weak_ptr<CModuleBattleRule>(std::static_pointer_cast<CModuleBattleRule>(shared_from_this()));
  CClass::getClassAsync("battle.rulepanel", "battle_rule.swf", nullptr, [weak, asked](const rt::ValueList& args) {
    auto self = weak.lock();
    // A late class touches nothing, not even the loading: onExit() has closed that already, and a
    // newer entry may have put up its own.
    if (!self || !self->current(asked)) return;
    self->_waiting = false;
    CEngine::exitModule("CModuleBlankLoading");
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
    if (!clip || !scene || !scene->flashScene || !scene->flashScene->aboveLayer()) {
      // A clip that exists means the scene was what failed, hence the choice of text by clip.
      CToolLog::o()->debug(clip ? "CModuleBattleRule: no running battle scene; no rule panel"
                                : "CModuleBattleRule: no battle.rulepanel in battle_rule.swf; no rule panel");
      return;
    }
    self->_view = std::make_shared<BattleRuleView>(clip);
    scene->flashScene->aboveLayer()->addChild(self->_view);
    self->_view->refreshWithParams(self->_params);
  });
}

void CModuleBattleRule::onExit(const rt::Value& params) {
  if (_view) {
    _view->removeFromParent(true);
    _view = nullptr;
  }
  _params = nullptr;
  if (_waiting) CEngine::exitModule("CModuleBlankLoading");
  _waiting = false;
  BattleModuleBase::onExit(params);
}
