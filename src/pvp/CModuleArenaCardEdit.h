// The arena deck editor module: asks the arena state ("main.arenaHandler.queryUserStateEx") and loads
// the art "arena.card.edit" of "card_edit.swf" side by side; the wait overlay of the screen before it
// goes once both have ended. A failed state (any own `errcode`, 0 included) or missing art shows nothing
// and leaves the module entered; otherwise the caller's `enterCallback` runs once and the editor is
// pushed in a new display-list scene. Leaving pops the top scene; answers after leaving are dropped.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class ArenaCardEdit;
class VFlashLayerScene;

class CModuleArenaCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaCardEdit, CModuleBase, "kestrove.pvp")
 public:
  static constexpr const char* NAME = "CModuleArenaCardEdit";
  static constexpr const char* STATE_ROUTE = "main.arenaHandler.queryUserStateEx";
  CModuleArenaCardEdit() : CModuleBase(NAME) {}

  const std::shared_ptr<ArenaCardEdit>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loaded(const rt::Value& cardlist, const rt::Value& err, const rt::Value& results);

  std::shared_ptr<ArenaCardEdit> _view;
  rt::Value _enterCallback;
  std::shared_ptr<VFlashLayerScene> _scene;
};
