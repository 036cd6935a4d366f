/*
 * Builds the hall's scene when its library has loaded and takes that same scene away on exit.
 * _overlayUp records that the blank overlay still has to be taken down, so either the finished
 * load or an early exit does it, but not both.
 */
#include "pvp/CModuleHall.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "pvp/HallChooseModeView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHall::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  _loadUI();
}

void CModuleHall::_loadUI() {
  CEngine::enterModule("CModuleBlankLoading");
  _overlayUp = true;
  std::weak_ptr<CModuleHall> me = std::static_pointer_cast<CModuleHall>(shared_from_this());
  unsigned entry = entryNumber();
  CClass::loadSwf({LIBRARY}, nullptr, [me, entry](const rt::ValueList&) {
    auto self = me.lock();
    if (self && self->inEntry(entry)) self->_loadUIComplete();
  });
}

void CModuleHall::_loadUIComplete() {
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule("CModuleBlankLoading");
  }
  auto cls = CClass::getClassDirect(HallChooseModeView::SYMBOL, LIBRARY);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error("CModuleHall: no symbol hall.chooseMode in hall.swf; an empty hall");
  _view = std::make_shared<HallChooseModeView>(clip);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleHall::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // Renewed first, so a load still under way fails its inEntry test and cannot push a scene
  // afterwards.
  newEntry();
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule("CModuleBlankLoading");
  }
  if (auto scene = std::exchange(_scene, nullptr)) {
    std::weak_ptr<CModuleHall> me = std::static_pointer_cast<CModuleHall>(shared_from_this());
    // The view is let go in the director's callback. The else branch covers an exit before the
    // load completed, when no scene exists yet.
    VUXDirector::o()->removeScene(scene, [me] {
      if (auto self = me.lock()) self->_view = nullptr;
    });
  } else {
    _view = nullptr;
  }
  CModuleBase::onExit(params);
}
