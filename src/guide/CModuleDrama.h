// The dialogue cut-scene module ("CModuleDRAMA"), entered with {dramaID, callback}: behind the wait
// overlay it loads "drama.swf", puts a new DramaMainUI on the above layer of the running display-list
// scene (else the root's), turning that layer's mouse input on until the player goes (then the layer
// gets back what it had), hands it the callback and shows the line dramaID (as text). No request is
// sent. The player leaves the module after the last line, then calls back. Leaving (only while entered)
// removes and disposes the player; the library stays loaded. A load that ends after the module was left
// (or entered again) builds nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class DramaMainUI;
class VFlashLayer;

class CModuleDrama : public CModuleBase {
  KESTROVE_CLASS(CModuleDrama, CModuleBase, "kestrove.story")
 public:
  static constexpr const char* NAME = "CModuleDRAMA";
  static constexpr const char* LIBRARY = "drama.swf";
  CModuleDrama() : CModuleBase(NAME) {}
  ~CModuleDrama() override;

  const std::shared_ptr<DramaMainUI>& mainView() const { return _mainView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void moduleUI();
  void onModuleUILoaded();
  void onModuleRequestComplete();
  void dropView();

  std::shared_ptr<DramaMainUI> _mainView;
  // The layer the player stands on and its mouse input before the player came.
  std::weak_ptr<VFlashLayer> _layer;
  bool _layerMouse = true, _layerMouseChildren = true;
  rt::Value _enterParam;
  std::vector<std::string> _uiList{LIBRARY};
  bool _entered = false;
};
