// A castle tower of the battle movie with its hero and cover: the left castle is the player's, the right
// one the opponent's (mirrored, with a flag drawn last). It shows its intact picture until broken; the
// break plays "sb_tower", runs the breaking clip once (resting on its last frame) and makes the hero
// fall. A broken tower can show its picture again but stays broken.
#pragma once

#include <memory>
#include <string>

#include "movie/BattleSprite.h"

class BattleHero;
namespace gpu {
class Image;
class MovieClip;
}  // namespace gpu

class BattleTower : public BattleSprite {
  KESTROVE_CLASS(BattleTower, BattleSprite, "vuxt.game.ui.battleMovie")
 public:
  // leftOrRightTower 0 left, 1 right; imageOrMovieTower 0 the intact picture, else the (stopped)
  // breaking clip.
  BattleTower(int leftOrRightTower, int imageOrMovieTower, std::string heroID);
  ~BattleTower() override;

  bool isBroken() const { return _isBroken; }
  int leftOrRightTower() const { return _leftOrRightTower; }
  const std::string& heroID() const { return _heroID; }
  const std::shared_ptr<BattleHero>& hero() const { return _battleHero; }
  // Non-zero breaks the tower (once); 0 shows the intact picture again.
  void changeTowerState(int imageOrMovie);

  const std::shared_ptr<gpu::Image>& towerImg() const { return _towerImg; }
  const std::shared_ptr<gpu::MovieClip>& towerMc() const { return _towerMc; }
  const std::shared_ptr<gpu::Image>& towerCover() const { return _towerCover; }
  const std::shared_ptr<gpu::Image>& towerFlag() const { return _towerFlag; }

 private:
  void initTower();

  bool _isBroken = false;
  int _leftOrRightTower;
  int _imageOrMovieTower;
  std::string _heroID;
  std::shared_ptr<gpu::Image> _towerImg;
  std::shared_ptr<gpu::MovieClip> _towerMc;
  std::shared_ptr<gpu::Image> _towerCover;
  std::shared_ptr<gpu::Image> _towerFlag;
  std::shared_ptr<BattleHero> _battleHero;
};
