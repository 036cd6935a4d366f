/*
 * Builds one castle tower from stacked sprites and switches it between standing and breaking. The
 * constructor runs initTower, which makes both forms of the tower, a still image and a clip, and
 * shows just one; hero, cover and, on the right, a flag are laid over them. changeTowerState
 * toggles the two forms, and the first break also hands the clip to the shared juggler, from which
 * the destructor withdraws it.
 */
#include "movie/BattleTower.h"

#include "gpu/Image.h"
#include "gpu/MovieClip.h"
#include "gpu/Starling.h"
#include "gpu/TextureAtlas.h"
#include "kernel/CEngine.h"
#include "movie/BattleHero.h"
#include "movie/MovieArt.h"

namespace {
constexpr double kTowerY = 163.15;
constexpr double kRightTowerX = 799.8;

std::shared_ptr<gpu::Image> image(const std::string& texture) {
  auto t = movie_art::texture(texture);
  auto img = std::make_shared<gpu::Image>(t);
  if (t) img->readjustSize();
  return img;
}
// Flips an unscaled object within its own box. The width is read first and becomes the pivot, so
// local x lands at w - x: with a width of 150, the left edge goes to 150 and the right edge to 0,
// and the object still covers 0 to 150.
void mirror(gpu::DisplayObject& object) {
  double w = object.width();
  object.setScaleX(-1);
  object.setPivotX(w);
}
}  // namespace

BattleTower::BattleTower(int leftOrRightTower, int imageOrMovieTower, std::string heroID)
    : _leftOrRightTower(leftOrRightTower), _imageOrMovieTower(imageOrMovieTower), _heroID(std::move(heroID)) {
  initTower();
}

BattleTower::~BattleTower() {
  if (_towerMc && gpu::Starling::current()) gpu::Starling::current()->juggler().remove(_towerMc.get());
}

void BattleTower::initTower() {
  _isBroken = false;
  bool right = _leftOrRightTower != 0;
  setX(right ? kRightTowerX : 0);
  setY(kTowerY);

  _towerImg = image("chengbao_1_full0000");
  auto others = movie_art::atlas("B_others");
  std::vector<std::shared_ptr<gpu::Texture>> poles;
  if (others) poles = others->getTextures("chengbao_1_pole");
  _towerMc = std::make_shared<gpu::MovieClip>(poles, 15);
  if (right) {
    mirror(*_towerImg);
    mirror(*_towerMc);
    auto flag = others ? others->getTexturesAndPivot("chengbao_2_flag0000") : gpu::TextureAtlas::TexturesAndPivot{};
    _towerFlag = std::make_shared<gpu::Image>(flag.texture.empty() ? nullptr : flag.texture.front());
    if (!flag.texture.empty()) _towerFlag->readjustSize();
    if (flag.pivot) {
      _towerFlag->setPivotX(flag.pivot->x);
      _towerFlag->setPivotY(flag.pivot->y);
    }
    _towerFlag->setScaleX(-1);
    // Needs the clip's pivot, so mirror must have run on the clip before. With atlas pivot p and
    // clip width w, a flag pixel at x lands at p + w - x, which flips the flag inside the clip's
    // box and not around its own edge.
    _towerFlag->setPivotX(_towerFlag->pivotX() + _towerMc->pivotX());
  }

  _battleHero = std::make_shared<BattleHero>(0, _leftOrRightTower, _heroID);
  // Children are placed relative to the tower, so its position is taken off the scene coordinates:
  // 823.8 - 799.8 puts the right hero at 24.
  _battleHero->setX(right ? 823.8 - kRightTowerX : -7.1);
  _battleHero->setY(132.5 - kTowerY);
  _towerCover = image("chengbao_1_gai0000");
  if (right) {
    _towerCover->setScaleX(-1);
    _towerCover->setX(951.2 - kRightTowerX);
  } else {
    _towerCover->setX(8.95);
  }
  _towerCover->setY(225.45 - kTowerY);

  // The order of adding is the drawing order: the hero stands before the tower and the cover hides
  // part of the hero.
  addChild(_towerImg);
  _towerImg->setVisible(false);
  addChild(_towerMc);
  _towerMc->setVisible(false);
  // The breaking clip stands still on its first frame until the break sets it going.
  _towerMc->setCurrentFrame(0);
  (_imageOrMovieTower == 0 ? static_cast<gpu::DisplayObject&>(*_towerImg) : *_towerMc).setVisible(true);
  addChild(_battleHero);
  addChild(_towerCover);
  if (_towerFlag) addChild(_towerFlag);
}

void BattleTower::changeTowerState(int imageOrMovie) {
  _imageOrMovieTower = imageOrMovie;
  if (imageOrMovie == 0) {
    _towerImg->setVisible(true);
    _towerMc->setVisible(false);
    return;
  }
  // A second break stops here, before the sound and the hero's fall.
  if (_isBroken) return;
  movie_art::sound("sb_tower");
  _towerImg->setVisible(false);
  _towerMc->setVisible(true);
  _towerMc->setLoop(false);
  _isBroken = true;
  if (auto engine = gpu::Starling::current()) engine->juggler().add(_towerMc);
  _battleHero->changeHeroState(2);
}
