// A castle tower of the battle movie with its hero: the left castle is the player's, the right one the
// opponent's.
#pragma once

#include <string>

#include "movie/BattleSprite.h"

class BattleTower : public BattleSprite {
  KESTROVE_CLASS(BattleTower, BattleSprite, "vuxt.game.ui.battleMovie")
 public:
  // leftOrRightTower 0 left, 1 right; imageOrMovieTower 0 the intact picture, else the breaking clip.
  BattleTower(int leftOrRightTower, int imageOrMovieTower, std::string heroID);

  bool isBroken() const { return _isBroken; }
  int leftOrRightTower() const { return _leftOrRightTower; }
  const std::string& heroID() const { return _heroID; }

 private:
  void initTower();

  bool _isBroken = false;
  int _leftOrRightTower;
  int _imageOrMovieTower;
  std::string _heroID;
};
