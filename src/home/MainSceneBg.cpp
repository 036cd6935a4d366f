/*
 * Layers the home background and turns it. _initUI stacks, from the bottom, the backdrop image,
 * the clouds, a star group at night, the mount and the globe; the turn methods then move globe and
 * mount by the same input and return the globe's result. Until initialize has run there is no
 * globe, and the calls that need it do nothing, return 0 or, in getDx, use the bare formula.
 */
#include "home/MainSceneBg.h"

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "home/BgItem.h"
#include "home/CModuleMainSceneStarling.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"

namespace {
// A symbol of a home library, or (logged) an empty sprite.
std::shared_ptr<gpu::DisplayObject> made(const std::string& library, const std::string& symbol, bool image) {
  std::shared_ptr<gpu::DisplayObject> out;
  if (auto swf = StarlingSwfManager::o()->getSwf(library)) {
    try {
      out = image ? std::static_pointer_cast<gpu::DisplayObject>(swf->createImage(symbol))
                  : std::static_pointer_cast<gpu::DisplayObject>(swf->createSprite(symbol));
    } catch (const std::exception&) {
      out = nullptr;
    }
  }
  // Null covers a library not found, an exception and an empty result alike. Callers use the
  // returned object without a test, so it must not be null.
  if (!out) {
    CToolLog::o()->error("home: the symbol " + symbol + " is missing from " + library);
    out = std::make_shared<SwfSprite>();
  }
  return out;
}
}  // namespace

MainSceneBg::MainSceneBg() : VUXSprite("") {}

MainSceneBg::~MainSceneBg() = default;

void MainSceneBg::initialize() {
  VUXSprite::initialize();
  _initUI();
}

void MainSceneBg::_initUI() {
  _bgEarth = std::make_shared<BgEarth>();
  const std::string library = CModuleMainSceneStarling::crtStarlingAsset();
  _clouds = made(library, "spr_ms_yun1210", false);
  _bgImg = made(library, "img_ms_bg", true);
  addChild(_bgImg);
  addChild(_clouds);
  _clouds->setTouchable(false);
  _clouds->setX(EARTH_X);
  _clouds->setY(EARTH_Y);
  // Called here so the stars lie above the clouds and below the mount and globe, as each addChild
  // goes on top. The time of day is read once, while building.
  if (CToolDate::isCurrentTimeAtNight()) addStar();
  _bgMount = std::make_shared<BgMount>();
  _bgMount->setX(MOUNT_X);
  _bgMount->setY(MOUNT_Y);
  addChild(_bgMount);
  _bgEarth->setX(EARTH_X);
  _bgEarth->setY(EARTH_Y);
  addChild(_bgEarth);
}

void MainSceneBg::addStar() {
  if (!_star) {
    // The cast also holds for a missing symbol, since made then returns an empty SwfSprite.
    _star = std::dynamic_pointer_cast<SwfSprite>(made(CModuleMainSceneStarling::commonAsset(), "spr_ms_stargroup", false));
    _star->setX(STAR_X);
    _star->setY(STAR_Y);
  }
  if (!_star->parent()) addChild(_star);
}

void MainSceneBg::removeStar() {
  // Only detached: _star is kept, so addStar can put the same sprite back at its place.
  if (_star && _star->parent()) _star->removeFromParent();
}

double MainSceneBg::turn(double dx, bool tween) {
  // Testing the globe is enough, as _initUI creates the mount too before it returns.
  if (!_bgEarth) return 0;
  const double r = _bgEarth->turn(dx, tween);
  _bgMount->turn(dx, tween);
  return r;
}

double MainSceneBg::turnTo(double x) {
  if (!_bgEarth) return 0;
  const double r = _bgEarth->turnTo(x);
  _bgMount->turnTo(x);
  return r;
}

double MainSceneBg::turnL() {
  if (!_bgEarth) return 0;
  const double r = _bgEarth->turnL();
  _bgMount->turnL();
  return r;
}

double MainSceneBg::turnR() {
  if (!_bgEarth) return 0;
  const double r = _bgEarth->turnR();
  _bgMount->turnR();
  return r;
}

void MainSceneBg::showStoryGestrue() {
  // A call before the button exists is dropped, not kept for later.
  if (_bgEarth && _bgEarth->activityBtn()) _bgEarth->showGestrueInStory();
}
void MainSceneBg::hideStoryGestrue() {
  if (_bgEarth && _bgEarth->activityBtn()) _bgEarth->hideGestrueInStory();
}
void MainSceneBg::showBattleGestrue() {
  if (_bgEarth && _bgEarth->fightBtn()) _bgEarth->showGestrueInBattle();
}
void MainSceneBg::hideBattleGestrue() {
  if (_bgEarth && _bgEarth->fightBtn()) _bgEarth->hideGestrueInBattle();
}

double MainSceneBg::getDx(double r) const {
  // The globe's rule (its speed is 1), also before the globe is built.
  return _bgEarth ? _bgEarth->getDx(r) : r / BgEarth::SPEED / BgItem::rSpeed;
}

void MainSceneBg::setButtonVisible() {
  if (_bgEarth && _bgEarth->fightBtn()) _bgEarth->setButtonVisible();
}
