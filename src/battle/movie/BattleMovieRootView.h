// The battle movie's scene root, reached by its soldiers and soldier layer as the current one: which
// side wins and the armies' layer.
#pragma once

#include <memory>

#include "movie/BattleSprite.h"

class BattleSoldierLayer;

class BattleMovieRootView : public BattleSprite {
  KESTROVE_CLASS(BattleMovieRootView, BattleSprite, "vuxt.game.ui.battleMovie")
 public:
  // The current root (null when there is none).
  static std::shared_ptr<BattleMovieRootView> o();
  // Makes root the current one (null: none).
  static void o(const std::shared_ptr<BattleMovieRootView>& root);

  bool leftWin() const { return _leftWin; }
  void leftWin(bool v) { _leftWin = v; }
  std::shared_ptr<BattleSoldierLayer> soldierLayer() const { return _soldierLayer; }
  void soldierLayer(std::shared_ptr<BattleSoldierLayer> layer) { _soldierLayer = std::move(layer); }

 protected:
  bool _leftWin = false;
  std::shared_ptr<BattleSoldierLayer> _soldierLayer;
};
