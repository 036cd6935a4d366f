/*
 * Plays the comic pages on a scene of their own and cleans up afterwards. Entering starts the
 * music and loads the skip library; then the pager is made and loads its first page, and only
 * after that is the scene pushed and play begun. Leaving stops the pager, takes the scene away and
 * leaves the rest of the cleanup to a callback that runs after the pop.
 */
#include "guide/CModuleComic.h"

#include <utility>

#include "artlib/StarlingSwfManager.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "guide/ComicController.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {
constexpr const char* kSkipLibrary = "comic/skip";
constexpr const char* kSkipShort = "skip";
constexpr int kLoopForever = 2147483647;
}  // namespace

CModuleComic::CModuleComic() : CModuleBase("CModuleComic") {}

// Covers a module destroyed without an exit. When it dies between onExit and the end of the pop,
// the pager is disposed a second time here.
CModuleComic::~CModuleComic() {
  if (_comicController) _comicController->dispose();
}

void CModuleComic::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _params = params;
  _entered = true;
  newEntry();
  CSoundManager::getInstance()->playMusicByName("battle", kLoopForever, 1, false);
  StarlingSwfManager::o()->loadStarlingSwf(kSkipLibrary,
                                           forThisEntry([](CModuleComic& self) { self._skipLoaded(); }), 30,
                                           StarlingSwfManager::FORMAT_DEFAULT, kSkipShort);
}

void CModuleComic::_skipLoaded() {
  if (!_entered) return;
  if (!StarlingSwfManager::o()->getSwf(kSkipShort))
    CToolLog::o()->error("CModuleComic: the skip overlay did not load; the pages run without it");
  _comicController = std::make_shared<ComicController>();
  _comicController->loadNext(forThisEntry([](CModuleComic& self) {
    if (!self._entered || !self._comicController) return;
    self._scene = std::make_shared<VUXScene>();
    VUXDirector::o()->pushScene(self._scene, nullptr, true);
    // The pager gets its scene before playNext, so the first page has somewhere to go.
    self._comicController->scene(self._scene);
    self._comicController->playNext();
  }));
}

void CModuleComic::onExit(const rt::Value& params) {
  if (!_entered) return;
  _entered = false;
  newEntry();
  if (_comicController) _comicController->dispose();
  rt::Value callback = _params.isObject() ? _params.get("callback") : rt::Value();
  std::weak_ptr<CModuleComic> weak = std::static_pointer_cast<CModuleComic>(shared_from_this());
  // Holds the callback by value and the module weakly, so the library is disposed and the callback
  // runs even if the module is gone.
  auto afterPop = [weak, callback] {
    StarlingSwfManager::o()->disposeStarlingSwf(kSkipShort);
    if (callback.isFunction()) callback.call();
    if (auto self = weak.lock()) {
      // A later entry keeps its own parameters and pager.
      if (!self->_entered) {
        self->_params = rt::Value();
        self->_comicController.reset();
      }
    }
    CEngine::playBackgroundMusic(true);
  };
  auto director = VUXDirector::o();
  auto scene = std::move(_scene);
  _scene.reset();
  // popScene takes whatever scene is on top, so it is used only when that is the comic's own. If
  // another scene has come above it, the comic's is removed by reference.
  if (scene && director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
    director->popScene(afterPop);
  } else {
    if (scene) director->removeScene(scene);
    afterPop();
  }
  CModuleBase::onExit(params);
}
