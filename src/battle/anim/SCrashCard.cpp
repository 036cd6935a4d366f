/*
 * Crashes a picture of a card into a target and back while the real card is hidden. showEffect
 * draws the card's GPU twin into a 3D image on the overlay and starts the motion; crash chains the
 * tweens, impact shakes and sounds at the turning point, and complete cleans up. Failed starts go
 * through complete as well, so the card becomes visible again and the caller is called back in
 * those cases too.
 */
#include "anim/SCrashCard.h"

#include "anim/SShakeScreen.h"
#include "artlib/CToolStarlingImage.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/VUX3DImage.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/SBattleCardView.h"

namespace {

void crashSound(const char* name) { CSoundManager::getInstance()->playSoundByName(name, 1, 1, 0); }

void crashTween(const std::shared_ptr<gpu::Tween>& tween) {
  // Without an engine the tween is dropped and its callbacks do not run, which is why showEffect
  // tests for one beforehand.
  if (auto* engine = gpu::Starling::current()) engine->juggler().add(tween);
}

}  // namespace

SCrashCardBase::SCrashCardBase(const std::shared_ptr<BattleView>& battleView,
                               const std::shared_ptr<BattleCardView>& flashCardView, std::function<void()> onComplete,
                               bool bigShake)
    : _battleView(battleView), _flashCardView(flashCardView), _onComplete(std::move(onComplete)), _bigShake(bigShake) {
  // Twin and overlay are looked up once; a null view leaves them unset, and showEffect then ends
  // at once.
  if (battleView) _battleStarlingView = battleView->battleStarlingView();
  if (flashCardView) _targetCardView = flashCardView->sBattleCardView();
}

void SCrashCardBase::showEffect() {
  if (!_targetCardView || !_battleStarlingView || !gpu::Starling::current()) {
    CToolLog::o()->warn("SCrashCard: no card twin, overlay or GPU engine: the crash ends");
    complete();
    return;
  }
  auto texture = CToolStarlingImage::drawStarlingToTexture(*_targetCardView);
  try {
    _image3d = std::make_shared<VUX3DImage>(texture, true, 96, 104.5);
  } catch (...) {
    CToolLog::o()->warn("SCrashCard: the card's picture could not be made: the crash ends");
    // No image took the drawing over, so it is freed here.
    texture->dispose();
    complete();
    return;
  }
  _image3d->setX(_targetCardView->x());
  _image3d->setY(_targetCardView->y());
  _image3d->setPivotX(_targetCardView->pivotX());
  _image3d->setPivotY(_targetCardView->pivotY());
  _battleStarlingView->addChild(_image3d);
  // Hidden only once the picture is in place, so a failure above leaves the card showing.
  _flashCardView->setVisible(false);
  _showEffect();
}

void SCrashCardBase::crash(bool mine) {
  auto self = shared_from_this();
  double twinX = _targetCardView->x();
  double startY = _image3d->y();
  auto swing = std::make_shared<gpu::Tween>(_image3d, 0.1, gpu::Transitions::LINEAR);
  swing->animate("rotationY", 30);
  // Two runs of 0.1 s, out and back, fill the same 0.2 s as grow.
  swing->reverse = true;
  swing->repeatCount = 2;
  auto grow = std::make_shared<gpu::Tween>(_image3d, 0.2, gpu::Transitions::LINEAR);
  grow->scaleTo(1.1);
  auto tilt = std::make_shared<gpu::Tween>(_image3d, 0.1, gpu::Transitions::LINEAR);
  // True when the target lies to the right of the twin. The lean around Z is then -7 for mine and
  // 7 for the other side; otherwise the signs swap.
  bool left = kTargetX > twinX;
  if (mine) {
    tilt->animate("rotationX", 30);
    tilt->animate("rotationZ", left ? -7 : 7);
  } else {
    tilt->animate("rotationX", -30);
    tilt->animate("rotationZ", left ? 7 : -7);
    tilt->animate("y", startY + 20);
  }
  auto fly = std::make_shared<gpu::Tween>(_image3d, 0.5, gpu::Transitions::EASE_IN);
  fly->moveTo(kTargetX, mine ? kMineTargetY : kOppoTargetY);
  fly->scaleTo(0.5);
  fly->reverse = true;
  // Flies out in 0.5 s and back in 0.5 s. After grow (0.2 s) and tilt (0.1 s) the impact comes at
  // 0.8 s, at the turn, and the end at 1.3 s.
  fly->repeatCount = 2;
  // These callbacks hold the effect, so it lives until the flight is over even if the caller lets
  // go of it.
  fly->onRepeat = [self, mine] { self->impact(mine); };
  fly->onComplete = [self] { self->complete(); };
  grow->nextTween = tilt;
  tilt->nextTween = fly;
  // Only swing and grow are added; tilt and fly start through nextTween, each after the one before
  // it.
  crashTween(swing);
  crashTween(grow);
}

void SCrashCardBase::impact(bool mine) {
  auto table = _battleView.lock();
  if (!_bigShake) {
    // With the table gone the shake is left out, but the sound still plays.
    if (table) std::make_shared<SShakeScreenNormal>(table)->showEffect();
    crashSound("s_skill_28");
    return;
  }
  if (table) {
    std::shared_ptr<SShakeScreenBase> shake;
    if (mine)
      shake = std::make_shared<SShakeScreenCritMine>(table);
    else
      shake = std::make_shared<SShakeScreenCritOppo>(table);
    shake->showEffect();
  }
  crashSound("hitcard_over6");
  crashSound("hitcard_qiangli");
}

void SCrashCardBase::complete() {
  if (_completed) return;
  _completed = true;
  if (_image3d) _image3d->removeFromParent(true);
  if (_flashCardView) _flashCardView->setVisible(true);
  // Called through a copy, so the callback stays valid if it lets this effect go.
  if (auto done = _onComplete) done();
}
