/*
 * Runs one showing of the movie as a module. onEnter checks the art and pushes a scene, onExit
 * stops everything that moves and pops it, and onDestroy reports back to the caller. An entry
 * without its art takes the same way out through a zero-delay timer. _shown records whether there
 * is a scene to pop.
 */
#include "movie/CModuleBattleMovie.h"

#include <utility>

#include "gpu/AssetManager.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/BattleMovieAssets.h"
#include "movie/BattleMovieRootView.h"
#include "rt/Loop.h"
#include "tw/TweenLite.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

CModuleBattleMovie::CModuleBattleMovie() : CModuleBase("CModuleBattleMovie") {}

CModuleBattleMovie::~CModuleBattleMovie() {
  // The timer's function holds a bare this, so it must not outlive the module.
  if (_skipTimer) rt::clearTimeout(_skipTimer);
}

bool CModuleBattleMovie::assetsReady() {
  auto* loader = BattleMovieLoadController::o();
  if (!loader || !loader->hasLoaded()) {
    CToolLog::o()->error("battle movie: entered before its atlases are loaded; nothing shown");
    return false;
  }
  rt::Value bg = BattleParams::params()["animBgName"];
  std::string name = bg.isNullish() ? std::string() : bg.toString();
  if (name.empty() || !CEngine::assetManager()->getTexture(name)) {
    CToolLog::o()->error("battle movie: no background texture '" + name + "'; nothing shown");
    return false;
  }
  return true;
}

void CModuleBattleMovie::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  ++_entries;
  // Callback and data are replaced together or not at all, while _lastParams follows each entry.
  if (params.isObject() && params["callback"].truthy()) {
    _callback = params["callback"];
    _params = params["params"];
  }
  _lastParams = params.isObject() ? params["params"] : rt::Value();
  if (!assetsReady()) {
    _shown = false;
    if (_skipTimer) rt::clearTimeout(_skipTimer);
    // Leaving waits for the next turn because onEnter is still running. The function touches this
    // only in its first statement, so the module may go away during the calls after it.
    _skipTimer = rt::setTimeout(
        [this] {
          _skipTimer = 0;
          CEngine::exitModule("CModuleBattleMovie");
          CEngine::destroyModule("CModuleBattleMovie");
        },
        0);
    return;
  }
  _shown = true;
  auto scene = std::make_shared<VUXLayerScene>();
  _view = BattleMovieRootView::create(_params);
  scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, false);
}

void CModuleBattleMovie::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  if (_skipTimer) rt::clearTimeout(_skipTimer);
  _skipTimer = 0;
  if (auto* engine = gpu::Starling::current()) engine->juggler().purge();
  tw::TweenLite::killAll();
  if (_shown) {
    // Cleared before the pop, so that an exit set off by the scene's disposal cannot pop a second
    // scene.
    _shown = false;
    VUXDirector::o()->popScene();
  }
  _params = nullptr;
  CModuleBase::onExit(params);
}

void CModuleBattleMovie::onDestroy(const rt::Value& params) {
  _view = nullptr;
  CModuleBase::onDestroy(params);
  // The member is emptied before the call, so a callback that enters the module again cannot have
  // its new callback wiped or the old one repeated.
  rt::Value callback = std::exchange(_callback, rt::Value());
  if (callback.isFunction()) callback.call();
}
