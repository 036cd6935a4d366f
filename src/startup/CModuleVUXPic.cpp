/*
 * Puts a splash bitmap on the above layer while one module is entered, and uses a second module to
 * pass control to the update state.
 */
#include "startup/CModuleVUXPic.h"

#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashRootNode.h"

VUXPicView::VUXPicView(const rt::Value&) {
  _logo = splashClass ? splashClass() : nullptr;
  if (!_logo) {
    CToolLog::o()->error("VUXPicView: the application has no splash picture");
    return;
  }
  _logo->setSmoothing(true);
  _logo->setX(0);
  _logo->setY(0);
  VFlashRootNode::o()->aboveLayer()->addChild(_logo);
}

// Dropping _logo makes a second call, or one after a failed construction, do nothing.
void VUXPicView::removeView() {
  if (_logo) VFlashRootNode::o()->aboveLayer()->removeChild(_logo);
  _logo = nullptr;
}

void CModuleVUXPic::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _view = std::make_unique<VUXPicView>();
}

void CModuleVUXPic::onExit(const rt::Value& params) {
  // Without an entry there may be no view, so nothing is torn down.
  if (!_isEnter) return;
  if (_view) _view->removeView();
  CModuleBase::onExit(params);
}

void CModuleLogo::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CEngine::enterState("CStateAutoUpdate");
}

void CModuleLogo::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  CModuleBase::onExit(params);
}
