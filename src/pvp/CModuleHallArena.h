// The arena lobby module: behind the network overlay it asks the arena user state and loads the lobby
// art at once; with both it pushes a scene with the lobby. A failed query shows errmsg for 16007 only,
// and the module then leaves itself (it holds no scene). Leaving takes away only the scene it pushed;
// answers after leaving are dropped.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

namespace fl {
class MovieClip;
}
class HallArenaIntroView;
class VFlashLayerScene;

class CModuleHallArena : public CModuleBase {
  KESTROVE_CLASS(CModuleHallArena, CModuleBase, "kestrove.pvp")
 public:
  CModuleHallArena() : CModuleBase("CModuleHallArena") {}
  const std::shared_ptr<HallArenaIntroView>& view() const { return _view; }
  const std::shared_ptr<VFlashLayerScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void finish();

  std::shared_ptr<HallArenaIntroView> _view;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<VFlashLayerScene> _scene;
  bool _queryDone = false, _artDone = false, _overlayUp = false;
  rt::Value _reply;
  std::shared_ptr<fl::MovieClip> _art;
};
