// The reward module of a finished arena run: the running display-list scene (the lobby) is drawn into
// an image, the art "arena_reward" loads behind the wait overlay, and the reward screen is pushed over
// that picture in a new combined scene; once pushed, the lobby's scene is hidden. Leaving pops the
// running scene, drops the screen and shows a display-list scene that is now on top again. The entry's
// `info` (the lobby's arena record) is taken when it is an own key of the parameters.
//
// Each entry takes one reference to the art: the screen releases it on disposal, and an entry left
// before the art arrived releases it itself.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class ArenaRewardView;
class VFlashLayerScene;
class VFlashStarlingScene;

class CModuleArenaReward : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaReward, CModuleBase, "kestrove.pvp")
 public:
  static constexpr const char* NAME = "CModuleArenaReward";
  CModuleArenaReward() : CModuleBase(NAME) {}

  const std::shared_ptr<ArenaRewardView>& view() const { return _view; }
  const std::shared_ptr<VFlashStarlingScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::shared_ptr<ArenaRewardView> _view;
  std::shared_ptr<VFlashStarlingScene> _scene;
};
