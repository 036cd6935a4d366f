// The difficulty chooser module ("CModuleDifficultChoose"), entered with {currentStage,
// pickedStageLevel, currentDifficult}: behind the wait overlay it loads "difficultChoosed.swf", then puts
// ChooseHardView on the above layer of the current Flash scene (whose mouse input it turns on). It sends
// no request and pushes no scene. Leaving removes and disposes the view.
//
// Only the current entry builds: a load that ends after the module was left (or entered again) does
// nothing. A missing symbol takes the overlay down and leaves the module (logged).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Value.h"
#include "ui/CModuleScene.h"

class ChooseHardView;
class VFlashLayerScene;

class CModuleHardChoose : public CModuleScene {
  KESTROVE_CLASS(CModuleHardChoose, CModuleScene, "kestrove.story")
 public:
  static constexpr const char* NAME = "CModuleDifficultChoose";
  static constexpr const char* LIBRARY = "difficultChoosed.swf";
  CModuleHardChoose() : CModuleScene(NAME) {}

  // The view's symbol for a stage: "difficultChoose2" when its easy row is a boss stage.
  static std::string symbolFor(int chapter, int stage);

  const std::shared_ptr<ChooseHardView>& mainView() const { return _mainView; }
  const std::vector<std::string>& uiList() const { return _uiList; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void moduleUI();
  void onModuleUILoaded();
  void dropView();

  std::shared_ptr<ChooseHardView> _mainView;
  std::shared_ptr<VFlashLayerScene> _mainScence;
  rt::Value _enterParam;
  std::vector<std::string> _uiList{LIBRARY};
};
