// The battle movie module: one showing of the movie scene per entry. The entry object is {params:
// {round, win, hasCrit}, callback}; the module pushes a GPU scene with the movie's root view, pops it on
// exit, and the root view's disposal destroys the module, which calls the callback once, with no
// arguments. An entry without a callback plays the demonstration (or the previous entry's data while
// it is still held) and calls nobody.
//
// The movie's atlases and background must be loaded already. When they are not (the loader has not
// finished, or the background texture is missing) the entry is logged, nothing is shown, and the
// module leaves itself on the next turn, calling the callback then.
//
// Leaving purges the GPU engine's shared juggler and kills every tween, delayed call and timeline of
// the application without completing them, so nothing of the movie runs after its scene is gone.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class BattleMovieRootView;
class VUXLayerScene;

class CModuleBattleMovie : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleMovie, CModuleBase, "vuxt.game.module.battleMovie")
 public:
  CModuleBattleMovie();
  ~CModuleBattleMovie() override;

  // The movie data of the latest entry (kept after the exit, for inspection).
  const rt::Value& params() const { return _lastParams; }
  int entries() const { return _entries; }
  const std::shared_ptr<BattleMovieRootView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  static bool assetsReady();

  std::shared_ptr<BattleMovieRootView> _view;
  rt::Value _params;
  rt::Value _callback;
  rt::Value _lastParams;
  int _entries = 0;
  uint32_t _skipTimer = 0;
  bool _shown = false;
};
