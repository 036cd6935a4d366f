// The arena draft module: behind the wait overlay it loads the art "arena" and asks the first round
// ("main.arenaHandler.queryCardListElite" when the parameters have an own true `elite`, else
// "main.arenaHandler.queryCardList") side by side. A failed round (any own `errcode`, 0 included) or a
// missing result shows nothing and leaves the module entered; otherwise the caller's `enterCallback`
// runs once and the draft screen is pushed in a new combined scene. Leaving pops the running scene;
// answers after leaving are dropped. Each entry takes one reference to the art: the screen releases it
// on disposal, and an entry that shows nothing releases it itself.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class ArenaDrawView;
class VFlashStarlingScene;

class CModuleArenaDraw : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaDraw, CModuleBase, "kestrove.pvp")
 public:
  static constexpr const char* NAME = "CModuleArenaDraw";
  CModuleArenaDraw() : CModuleBase(NAME) {}

  const std::shared_ptr<ArenaDrawView>& view() const { return _view; }
  const std::shared_ptr<VFlashStarlingScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loaded(const std::string& route, const rt::Value& err, const rt::Value& results);

  struct ArtHold;
  std::shared_ptr<ArenaDrawView> _view;
  rt::Value _enterCallback;
  std::shared_ptr<ArtHold> _artHold;
  std::shared_ptr<VFlashStarlingScene> _scene;
};
