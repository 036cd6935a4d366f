/*
 * Steps through numbered comic pages, loading art ahead of need and showing one page at a time.
 * Two events must meet before a page appears: the answer to loadNext sets _hasLoaded,
 * _changeToNext sets _needPlay, and both then call _showNext, which lets the page through once.
 * ComicView asks for the next load when its clip ends and calls playNext when it is done. Getting
 * from page 0 to page 1 takes a first loadNext and a first playNext from outside, with the scene
 * set.
 */
#include "guide/ComicController.h"

#include "artlib/StarlingSwfManager.h"
#include "data/GuideService.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "guide/ComicView.h"
#include "ui/VUXScene.h"

namespace {

ComicController::Loader& loaderSlot() {
  static ComicController::Loader loader;
  return loader;
}

void load(const std::string& swfName, const std::string& shortName, ComicController::Callback done) {
  if (const auto& loader = loaderSlot()) {
    loader(swfName, shortName, std::move(done));
    return;
  }
  StarlingSwfManager::o()->loadStarlingSwf(swfName, std::move(done), 30, StarlingSwfManager::FORMAT_DEFAULT,
                                           shortName);
}

gpu::Juggler* engineJuggler() {
  auto* engine = gpu::Starling::current();
  return engine ? &engine->juggler() : nullptr;
}

}  // namespace

void ComicController::setLoader(Loader loader) { loaderSlot() = std::move(loader); }

ComicController::~ComicController() {
  if (_fade)
    if (auto* j = engineJuggler()) j->remove(_fade.get());
}

void ComicController::loadNext(Callback callback) {
  if (_disposed || _currentPage >= _maxPage) return;
  const int page = _currentPage + 1;
  if (_hasLoaded[page] || _held[page]) return;  // asked for already
  _hasLoaded[page] = false;
  _held[page] = true;
  // A load on its way must not keep the pager alive; art that arrives too late is released in the
  // callback instead.
  std::weak_ptr<ComicController> weak = weak_from_this();
  const std::string name = std::to_string(page);
  load("comic/" + name, name, [weak, page, name, callback] {
    auto self = weak.lock();
    if (!self || self->_disposed) {
      StarlingSwfManager::o()->disposeStarlingSwf(name);
      return;
    }
    auto swf = StarlingSwfManager::o()->getSwf(name);
    if (!swf || !swf->hasMovieClip("mc_P" + name)) {
      CToolLog::o()->error("ComicController: page " + name + " has no art; it counts as played");
      self->_failed[page] = true;
    }
    self->_hasLoaded[page] = true;
    if (callback) callback();
    if (!self->_disposed) self->_showNext(page);
  });
}

void ComicController::_showNext(int page) {
  // If page 2 arrives while page 1 is still on screen, _needPlay[2] is false and nothing happens
  // until _changeToNext calls again.
  if (page < 1 || page > _maxPage || !_needPlay[page] || !_hasLoaded[page] || _hasPlayed[page]) return;
  _hasPlayed[page] = true;
  if (_failed[page]) {
    // Nothing to show: on to the next page, as if this one had ended.
    std::weak_ptr<ComicController> weak = weak_from_this();
    _passOver = rt::TimerHandle::timeout(rt::Loop::Callback([weak] {
                                           auto self = weak.lock();
                                           if (!self || self->_disposed) return;
                                           // loadNext must come first, as it asks for _currentPage
                                           // + 1: on failed page 3 it requests 4 and playNext
                                           // moves to 4. The other way round, playNext on an empty
                                           // scene would move to 4 at once and loadNext would
                                           // request 5, leaving 4 unrequested.
                                           self->loadNext();
                                           self->playNext();
                                         }),
                                         0);
    return;
  }
  if (_scene) _scene->addChild(std::make_shared<ComicView>(page, weak_from_this()));
}

void ComicController::playNext() {
  // A running fade swallows further calls; without this test a second call would start another
  // fade and could turn two pages.
  if (_disposed || _finished || _fade) return;
  auto first = _scene && _scene->numChildren() > 0 ? _scene->getChildAt(0) : nullptr;
  auto* juggler = engineJuggler();
  if (!first || !juggler) {
    _changeToNext();
    return;
  }
  _fade = std::make_shared<gpu::Tween>(first, 1, gpu::Transitions::LINEAR);
  _fade->fadeTo(0);
  std::weak_ptr<ComicController> weak = weak_from_this();
  _fade->onComplete = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto* j = engineJuggler()) j->remove(self->_fade.get());
    // An old _fade left here would make playNext ignore the next page.
    self->_fade.reset();
    if (!self->_disposed) self->_changeToNext();
  };
  juggler->add(_fade);
}

void ComicController::_changeToNext() {
  // Keeps the pager alive to the end of this method even if the calls below drop the last other
  // reference.
  auto keep = shared_from_this();
  if (_scene) _scene->removeChildren(0, -1, false);
  _release(_currentPage);
  if (_currentPage >= _maxPage || _skipAll) {
    _finished = true;
    GuideService::inst()->nextGuide("guide0", [] { CEngine::changeState(CModules::STATE_GAMEING); });
    return;
  }
  _currentPage += 1;
  _needPlay[_currentPage] = true;
  _showNext(_currentPage);
}

void ComicController::_release(int page) {
  // Page 0, the state before the first page, has no library to release.
  if (page < 1 || page > _maxPage || !_held[page]) return;
  _held[page] = false;
  if (_hasLoaded[page]) StarlingSwfManager::o()->disposeStarlingSwf(std::to_string(page));
}

void ComicController::dispose() {
  if (_disposed) return;
  _disposed = true;
  _passOver.cancel();
  if (_fade) {
    if (auto* j = engineJuggler()) j->remove(_fade.get());
    _fade.reset();
  }
  // Loads still on their way release themselves when they arrive.
  for (int page = 1; page <= _maxPage; ++page)
    if (_hasLoaded[page]) _release(page);
  _scene.reset();
}
