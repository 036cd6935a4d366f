/*
 * Takes a picture of the current display-list screen, loads the art library behind the loading
 * module and, if the entry still holds, puts a view with that picture and the clip on the GPU
 * layer. The clip's end, a missing clip and a missing GPU half all finish in the same order: the
 * module is left, the card-count block is lifted, the callback is called. The library is given
 * back by the view once one exists, and by the load callback when none is built.
 */
#include "events/SpecialEvtAwardView.h"

#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "data/CardCountsCheckService.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "ui/VUXTextureImage.h"

namespace {
constexpr const char* kName = "CModuleSpecialEventAward";

// Null when the running scene is not a combined one, so the caller must test it before adding
// anything.
std::shared_ptr<VUXLayerScene> gpuHalf() {
  auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  return both ? both->starlingScene : nullptr;
}

void callBack(const rt::Value& cb) {
  if (cb.isFunction()) cb.call();
}
}  // namespace

SpecialEvtAwardView::SpecialEvtAwardView(std::shared_ptr<VUXTextureImage> screenImage, rt::Value cb)
    : VUXSprite(""), _screenImage(std::move(screenImage)), _cb(std::move(cb)) {
  // Blocked from construction on; _exit lifts it, or the timer in onEnter when there is no clip.
  CardCountsCheckService::toBlock(true);
  if (_screenImage) addChild(_screenImage);
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  _mainMC = swf ? swf->createMovieClip(CLIP) : nullptr;
  if (!_mainMC) {
    CToolLog::o()->error(std::string("SpecialEvtAwardView: no ") + CLIP + " in " + LIBRARY + "; the award ends at once");
    return;
  }
  addChild(_mainMC);
  _mainMC->setCompleteFunction([this](SwfMovieClip&) { _exit(); });
  // Played once from its start.
  _mainMC->setLoop(false);
  _mainMC->gotoAndPlay(0);
}

// The callback comes last, so it runs with the screen visible again and the block lifted. A second
// completion does nothing.
void SpecialEvtAwardView::_exit() {
  if (_ended) return;
  _ended = true;
  // Leaving the module disposes this view, from inside its clip's tick: both stay alive until the end.
  auto keepSelf = shared_from_this();
  auto keepClip = _mainMC;
  rt::Value cb = _cb;
  CEngine::exitModule(kName);
  CardCountsCheckService::toBlock(false);
  callBack(cb);
}

// The children go before the library their art comes from, and the flag keeps a second call from
// giving the library back twice.
void SpecialEvtAwardView::dispose() {
  if (_disposed) return;
  _disposed = true;
  VUXSprite::dispose();
  StarlingSwfManager::o()->disposeStarlingSwf(LIBRARY, false);
}

void CModuleSpecialEventAward::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  rt::Value cb = params.isObject() && params.has("cb") ? params.get("cb") : rt::Value();
  auto flashScreen = VUXDirector::o()->currentFlashScene();
  // Drawn before the loading module is entered, so that the picture cannot contain it.
  std::shared_ptr<VUXTextureImage> image = flashScreen ? CToolStarlingImage::drawFlashToImage(*flashScreen) : nullptr;
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleSpecialEventAward> me = std::static_pointer_cast<CModuleSpecialEventAward>(shared_from_this());
  StarlingSwfManager::o()->loadStarlingSwf(
      SpecialEvtAwardView::LIBRARY,
      [me, entry = entryNumber(), image, cb, flashScreen] {
        CEngine::exitModule("CModuleNetworkLoading");
        auto self = me.lock();
        // Leaving or entering again during the load changes the entry number; the late load then
        // only returns its library.
        if (!self || !self->inEntry(entry) || !self->isEnter()) {
          StarlingSwfManager::o()->disposeStarlingSwf(SpecialEvtAwardView::LIBRARY, false);
          return;
        }
        auto layer = gpuHalf();
        if (!layer) {
          CToolLog::o()->warn("CModuleSpecialEventAward: the running scene has no GPU half; no animation");
          StarlingSwfManager::o()->disposeStarlingSwf(SpecialEvtAwardView::LIBRARY, false);
          self->_leaveLater = rt::TimerHandle::timeout(rt::Loop::Callback([cb] {
                                                         CEngine::exitModule(kName);
                                                         CardCountsCheckService::toBlock(false);
                                                         callBack(cb);
                                                       }),
                                                       0);
          return;
        }
        self->_view = std::make_shared<SpecialEvtAwardView>(image, cb);
        // Hidden only now that the picture stands in for it; onExit shows the current one again.
        if (flashScreen) flashScreen->setVisible(false);
        layer->normalLayer()->addChild(self->_view);
        if (!self->_view->mainMC()) {
          // No clip to wait for: end on the next turn.
          self->_leaveLater = rt::TimerHandle::timeout(rt::Loop::Callback([cb] {
                                                         CEngine::exitModule(kName);
                                                         CardCountsCheckService::toBlock(false);
                                                         callBack(cb);
                                                       }),
                                                       0);
        }
      },
      30, "default");
}

// The new number makes a load still under way stale. The member is emptied before the view is
// removed, so nothing reached from the disposal finds a half-disposed view here.
void CModuleSpecialEventAward::onExit(const rt::Value& params) {
  newEntry();
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  if (auto flash = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->currentFlashScene()))
    flash->setVisible(true);
  CModuleBase::onExit(params);
}
