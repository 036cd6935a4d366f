/*
 * Carries a module from entry to a shown screen in steps: onEnter calls moduleUI, the finished
 * load leads to onModuleUILoaded, and that makes the screen and calls moduleRequest. Both
 * asynchronous steps pass through forThisEntry, which ties their callbacks to the entry that
 * newEntry began.
 */
#include "common/CModuleAboveScreen.h"

#include <utility>

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

CModuleAboveScreen::CModuleAboveScreen(std::string name, const char* symbol, std::vector<std::string> uiList)
    : CModuleBase(std::move(name)), _symbol(symbol), _uiList(std::move(uiList)) {}

void CModuleAboveScreen::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Comes before the load below, so that the load's callback belongs to this entry and not to the
  // one before.
  newEntry();
  // Entered again while shown: the earlier screen goes.
  if (auto old = std::exchange(_screen, nullptr)) old->removeFromParent(true);
  _enterParam = params;
  CEngine::enterModule("CModuleNetworkLoading");
  moduleUI();
}

void CModuleAboveScreen::moduleUI() {
  auto loaded = forThisEntry([](CModuleAboveScreen& self, const rt::Value&) { self.onModuleUILoaded(); });
  CClass::loadSwf(_uiList, nullptr, [loaded](const rt::ValueList&) { loaded(rt::Value()); });
}

void CModuleAboveScreen::onModuleUILoaded() {
  const std::string library = _uiList.empty() ? std::string() : _uiList.front();
  auto cls = CClass::getClassDirect(_symbol, library);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = VUXDirector::o()->currentFlashScene();
  auto layer = scene ? scene->aboveLayer() : nullptr;
  if (!clip || !layer) {
    CToolLog::o()->error(name() + ": no " + _symbol + " in " + library +
                         " or no display-list scene; no screen");
    CEngine::exitModule("CModuleNetworkLoading");
    return;
  }
  _screen = makeScreen(clip);
  layer->setMouseChildren(true);
  layer->setMouseEnabled(true);
  if (_screen) layer->addChild(_screen);
  // The request goes out even if makeScreen returned null and nothing was laid on the layer.
  moduleRequest(forThisEntry(
      [](CModuleAboveScreen& self, const rt::Value& reply) { self.onModuleRequestComplete(reply); }));
}

void CModuleAboveScreen::onExit(const rt::Value& params) {
  // Leaving a module that is not entered changes nothing.
  if (!isEnter()) return;
  newEntry();
  CModuleBase::onExit(params);
  // The member is emptied before the removal, so code that the removal runs finds no screen here.
  if (auto screen = std::exchange(_screen, nullptr)) screen->removeFromParent(true);
}
