/*
 * Loads the result clip asynchronously, shows it in a new scene and then ends the battle beneath
 * it. The entry number taken before the load ties the reply to this entry, so show() runs only
 * while that entry is current. On either outcome show() exits the battle module; on failure it
 * exits this module as well.
 */
#include "flow/CModuleBattleAccount.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "views/BattleAccountView.h"

void CModuleBattleAccount::onEnter(const rt::Value& params) {
  BattleModuleBase::onEnter(params);
  uint64_t asked = entry();
  auto weak = std::weak_ptr<CModuleBattleAccount>(std::static_pointer_cast<CModuleBattleAccount>(shared_from_this()));
  CClass::getClassAsync("battle.result", "battle_normal.swf", nullptr, [weak, asked, params](const rt::ValueList& args) {
    auto self = weak.lock();
    if (!self || !self->current(asked)) return;
    self->show(params, args.empty() ? nullptr : args[0].as<fl::SymbolClass>());
  });
}

void CModuleBattleAccount::show(const rt::Value& params, const std::shared_ptr<fl::SymbolClass>& cls) {
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) {
    CToolLog::o()->warn("CModuleBattleAccount: no battle.result in battle_normal.swf; the battle ends without its "
                        "result screen");
    CEngine::exitModule("CModuleBattle", rt::Value::object({{"changeToNormalMusic", true}}));
    CEngine::exitModule(name());
    return;
  }
  // The result scene is in place before the battle is exited below, so notPop keeps the table
  // module from popping the scene that has just replaced its own.
  auto view = std::make_shared<BattleAccountView>(clip);
  view->setResultParams(params);
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->flashScene->normalLayer()->addChild(view);
  _view = view;
  _scene = scene;
  VUXDirector::o()->replaceScene(scene);
  CEngine::exitModule("CModuleBattle", rt::Value::object({{"notPop", true}}));
}

void CModuleBattleAccount::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  BattleModuleBase::onExit(params);
  CEngine::playBackgroundMusic(false);
  // The scene is moved to a local and the member cleared before the removal starts, so the module
  // no longer holds it when backTo runs.
  auto scene = std::move(_scene);
  _scene = nullptr;
  _view.reset();
  auto backTo = [] {
    CEventBus::sharedBus()->dispatchEventWith(BACK_TO_MAP);
    CEventBus::sharedBus()->dispatchEventWith(BACK_TO_TOWER);
  };
  if (scene) {
    VUXDirector::o()->removeScene(scene, backTo);
  } else {
    backTo();
  }
}
