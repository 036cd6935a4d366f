/*
 * Shows the difficulty chooser for a story stage on top of the current scene. Entering stores the
 * parameters, opens the entry and starts loading the library under a waiting overlay; the load
 * callback then picks a symbol, builds the view and lifts the overlay. Leaving can happen during
 * the load, so the callback checks that the entry is still open.
 */
#include "story/CModuleHardChoose.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "story/ChooseHardView.h"
#include "story/StoryData.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

std::string CModuleHardChoose::symbolFor(int chapter, int stage) {
  auto data = story::storyData();
  // Chapter 3, stage 5 is looked up as "3_5_1". Without story data the ordinary chooser is used.
  bool boss = data && data->isBossLevel(std::to_string(chapter) + "_" + std::to_string(stage) + "_1");
  return boss ? "difficultChoose2" : "difficultChoose";
}

void CModuleHardChoose::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Entered again while open: the earlier view goes.
  dropView();
  _enterParam = params;
  // Must come before moduleUI, because onModuleUILoaded gives up when no entry is open.
  openEntry();
  moduleUI();
}

void CModuleHardChoose::moduleUI() {
  CEngine::enterModule(story::OVERLAY);
  CClass::loadSwf(_uiList, nullptr, forThisEntry([](CModuleHardChoose& self, const rt::ValueList&) {
                    self.onModuleUILoaded();
                  }));
}

void CModuleHardChoose::onModuleUILoaded() {
  if (!entryOpen()) return;
  const rt::Value p = _enterParam.isObject() ? _enterParam : rt::Value::object();
  std::string symbol = symbolFor(story::cellInt(p.get("currentStage")), story::cellInt(p.get("pickedStageLevel")));
  auto cls = CClass::getClassDirect(symbol, LIBRARY);
  auto mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = VUXDirector::o()->currentFlashScene();
  if (!mc || !scene) {
    // If both are missing, the symbol is the one reported.
    CToolLog::o()->error("CModuleHardChoose: " + std::string(mc ? "no current scene" : "no symbol " + symbol) +
                         "; the chooser is left");
    CEngine::exitModule(story::OVERLAY);
    CEngine::exitModule(NAME);
    return;
  }
  _mainView = std::make_shared<ChooseHardView>(mc, _enterParam);
  _mainScence = scene;
  auto above = scene->aboveLayer();
  // A layer with mouse input off would keep clicks from reaching the chooser.
  above->setMouseChildren(true);
  above->setMouseEnabled(true);
  above->addChild(_mainView);
  CEngine::exitModule(story::OVERLAY);
}

void CModuleHardChoose::dropView() {
  if (_mainView) _mainView->removeFromParent(true);
  _mainView = nullptr;
  _mainScence = nullptr;
}

void CModuleHardChoose::onExit(const rt::Value& params) {
  // Stops a repeated exit from running the cleanup twice.
  if (!closeEntry()) return;
  CModuleBase::onExit(params);
  CEngine::exitModule(story::OVERLAY);
  dropView();
}
