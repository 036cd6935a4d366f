// The PvP hall: each entry shows the blank overlay, loads "hall.swf" (which also holds the lobbies'
// and the waiting dialog's symbols) and pushes a scene with the mode chooser. Leaving (only while
// entered) takes away the scene it pushed, and only that one; a load that completes after the hall was
// left builds nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class HallChooseModeView;
class VFlashLayerScene;

class CModuleHall : public CModuleBase {
  KESTROVE_CLASS(CModuleHall, CModuleBase, "kestrove.pvp")
 public:
  static constexpr const char* LIBRARY = "hall.swf";
  CModuleHall() : CModuleBase("CModuleHall") {}

  const std::shared_ptr<HallChooseModeView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadUI();
  virtual void _loadUIComplete();

 private:
  std::shared_ptr<HallChooseModeView> _view;
  std::shared_ptr<VFlashLayerScene> _scene;
  bool _overlayUp = false;
};
