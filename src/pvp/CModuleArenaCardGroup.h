// The arena deck view module: behind the wait overlay it asks the saved deck
// ("main.arenaHandler.getUserArenaDeck") and loads the art "arena.card.group" of "card_group.swf" side
// by side. A failed record (any own `errcode`, 0 included) or missing art shows nothing; otherwise the
// view is pushed in a new display-list scene. Leaving (only while entered) pops the top scene; answers
// after leaving are dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class ArenaCardGroupView;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleArenaCardGroup : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaCardGroup, CModuleBase, "kestrove.pvp")
 public:
  static constexpr const char* NAME = "CModuleArenaCardGroup";
  static constexpr const char* DECK_ROUTE = "main.arenaHandler.getUserArenaDeck";
  CModuleArenaCardGroup() : CModuleBase(NAME) {}

  const std::shared_ptr<ArenaCardGroupView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loaded(const rt::Value& err, const rt::Value& results);

  std::shared_ptr<ArenaCardGroupView> _view;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<VFlashLayerScene> _scene;
};
