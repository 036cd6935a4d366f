// The world map module ("CModuleWorldMap"): each entry shows the wait overlay, loads "worldmap.swf",
// builds the map view in a scene of its own and asks "main.storyHandler.getProgress". A failed reply
// leaves the module and shows the server's errmsg, pushing nothing; a good one pushes the scene and,
// once it shows, stores the progress in "CDataStoryProgress", ends the home screen's entry flag
// (WorldMapEntry), redraws the map and calls the entry's cb.
//
// Only the current entry builds: a load or a reply that arrives after the module was left, or after a
// later entry began, does nothing. Leaving pops the map's scene when it was pushed.
#pragma once

#include <memory>
#include <string>

#include "rt/Value.h"
#include "ui/CModuleScene.h"

class VFlashLayerScene;
class WorldMapView;

class CModuleWorldMap : public CModuleScene {
  KESTROVE_CLASS(CModuleWorldMap, CModuleScene, "kestrove.story")
 public:
  static constexpr const char* NAME = "CModuleWorldMap";
  static constexpr const char* LIBRARY = "worldmap.swf";
  static constexpr const char* SYMBOL = "vux.game.view.story.WorldMap";
  static constexpr const char* ROUTE = "main.storyHandler.getProgress";
  CModuleWorldMap() : CModuleScene(NAME) {}

  // The home screen's "entry under way" flag (WorldMapEntry).
  static bool isEntering();
  static void isEntering(bool value);

  const std::shared_ptr<WorldMapView>& mainView() const { return _mainView; }
  const std::shared_ptr<VFlashLayerScene>& mainScene() const { return _mainScence; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void moduleUI(unsigned entry);
  void onModuleUILoaded(unsigned entry);
  void moduleRequest(unsigned entry);
  void onModuleRequestComplete(const rt::Value& reply, unsigned entry);

  std::shared_ptr<WorldMapView> _mainView;
  std::shared_ptr<VFlashLayerScene> _mainScence;
  rt::Value _enterParam;
};
