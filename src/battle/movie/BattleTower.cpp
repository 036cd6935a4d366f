#include "movie/BattleTower.h"

BattleTower::BattleTower(int leftOrRightTower, int imageOrMovieTower, std::string heroID)
    : _leftOrRightTower(leftOrRightTower), _imageOrMovieTower(imageOrMovieTower), _heroID(std::move(heroID)) {
  initTower();
}

void BattleTower::initTower() {
  _isBroken = false;
  setX(_leftOrRightTower == 0 ? 0 : 799.8);
  setY(163.15);
}
