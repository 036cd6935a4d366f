/*
 * Shakes the battle's GPU layer for a while by moving it a random distance each frame. showEffect
 * hides the flash layer, listens for frames and lets the subclass prepare in _initShake;
 * _onShakeFrame then lowers _cameraShake and calls _onShake until the strength is used up, when
 * _endShake restores positions, the flash layer returns and the callback runs. The normal shake
 * moves just the layer. The critical one also swings one player's panel parts and the buttons on
 * that half of the stage, and keeps their resting x values in one list that its methods index in
 * the same order.
 */
#include "anim/SShakeScreen.h"

#include <cmath>
#include <numbers>

#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEventBus.h"
#include "rt/System.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/PlayerPanel.h"

namespace {

// Without an engine the tween is dropped, and the child does not turn.
void addTween(const std::shared_ptr<gpu::Tween>& tween) {
  if (auto* engine = gpu::Starling::current()) engine->juggler().add(tween);
}

}  // namespace

SShakeScreenBase::SShakeScreenBase(const std::shared_ptr<BattleView>& battleView, std::function<void()> onComplete)
    : _battleView(battleView), _onComplete(std::move(onComplete)) {
  if (battleView) _battleStarlingView = battleView->battleStarlingView();
}

// Gives a whole offset of up to half the strength either way: at 70, a random value of 0 gives
// -35, 0.5 gives 0 and 0.99 gives 34.
int SShakeScreenBase::jitter() const {
  double s = _cameraShake;
  return static_cast<int>(std::trunc(rt::random() * s - s * 0.5));
}

void SShakeScreenBase::showEffect() {
  if (_battleStarlingView) {
    // An earlier registration is removed first, so that showing the shake twice does not lower the
    // strength twice per frame.
    _battleStarlingView->removeEventListener(gpu::Event::ENTER_FRAME,
                                             gpu::EventListener::bind(this, &SShakeScreenBase::_onShakeFrame));
    _battleStarlingView->addEventListener(gpu::Event::ENTER_FRAME,
                                          gpu::EventListener::bind(shared_from_this(), &SShakeScreenBase::_onShakeFrame));
    _listening = true;
  }
  CEventBus::sharedBus()->dispatchEventWith("KBattleHideFlashLayer");
  _initShake();
  // With no layer there are no frames to count, so the shake is ended and reported at once.
  if (!_battleStarlingView) {
    _endShake();
    CEventBus::sharedBus()->dispatchEventWith("KBattleShowFlashLayer");
    if (auto done = _onComplete) done();
  }
}

void SShakeScreenBase::_onShakeFrame(gpu::Event&) {
  if (!_listening) return;
  if (_cameraShake > 0) {
    // The strength falls before the offset is drawn, so the last step may work with zero or
    // slightly less. The frame after that ends the shake.
    _cameraShake -= _shakeSpeed;
    _onShake();
    return;
  }
  _endShake();
  _listening = false;
  auto keep = shared_from_this();  // the listener held the shake until now
  if (_battleStarlingView)
    _battleStarlingView->removeEventListener(gpu::Event::ENTER_FRAME,
                                             gpu::EventListener::bind(this, &SShakeScreenBase::_onShakeFrame));
  CEventBus::sharedBus()->dispatchEventWith("KBattleShowFlashLayer");
  if (auto done = _onComplete) done();
}

// ---------------------------------------------------------------- normal

void SShakeScreenNormal::_onShake() {
  if (!_battleStarlingView) return;
  _battleStarlingView->setX(jitter());
  _battleStarlingView->setY(jitter());
}

void SShakeScreenNormal::_endShake() {
  if (!_battleStarlingView) return;
  _battleStarlingView->setX(0);
  _battleStarlingView->setY(0);
}

// ---------------------------------------------------------------- critical

SShakeScreenCrit::SShakeScreenCrit(const std::shared_ptr<BattleView>& battleView, std::function<void()> onComplete,
                                   bool mine)
    : SShakeScreenBase(battleView, std::move(onComplete)), _mine(mine) {
  // The panel is that of the side being hit: with mine set, the opponent's.
  if (battleView) _panel = mine ? battleView->oppoPlayerPanel() : battleView->myPlayerPanel();
}

// Collects the panel's children first and the buttons second. swing adds one x to _shakeXArray per
// child, so entry i belongs to panel child i, and entry n + j to button j, where n is the number
// of panel children.
void SShakeScreenCrit::_initShake() {
  _cameraShake = 70;
  _shakeXArray.clear();
  _shakeButtonArray.clear();
  _panelChildren.clear();
  auto twin = _panel ? _panel->sPlayerPanel() : nullptr;
  auto content = twin ? twin->content() : nullptr;
  // A flattened sprite is drawn from a stored copy, so its children's movements would not show.
  if (twin) twin->unflatten();
  if (content)
    for (int i = 0; i < content->numChildren(); ++i) {
      auto child = content->getChildAt(i);
      _panelChildren.push_back(child);
      _shakeRotationTween(child);
    }
  auto sprite = _battleStarlingView ? _battleStarlingView->contentSprite() : nullptr;
  if (!sprite) return;
  double half = CApplicationConfig::o()->STAGE_HEIGHT * 0.5;
  for (int i = 0; i < sprite->numChildren(); ++i) {
    auto child = sprite->getChildAt(i);
    if (!std::dynamic_pointer_cast<SwfButton>(child)) continue;
    // Keeps the buttons on the same half as the panel: the upper half when mine is set, the lower
    // half otherwise. A button exactly on the middle line is left out.
    if (_mine ? !(child->y() < half) : !(child->y() > half)) continue;
    _shakeButtonArray.push_back(child);
    _shakeRotationTweenRight(child);
  }
}

void SShakeScreenCrit::_onShake() {
  if (_battleStarlingView) {
    _battleStarlingView->setX(jitter());
    _battleStarlingView->setY(jitter());
  }
  size_t n = _panelChildren.size();
  // Draws the panel parts towards the left edge: a resting x of 100 becomes 80, plus three times
  // the jitter. It starts from the resting x each frame, so the offsets do not add up.
  for (size_t i = 0; i < n && i < _shakeXArray.size(); ++i) _panelChildren[i]->setX(_shakeXArray[i] * 0.8 + 3 * jitter());
  double w = CApplicationConfig::o()->STAGE_WIDTH;
  // Mirrors this towards the right edge: on a stage 1000 wide, a resting x of 900 becomes 1000 -
  // 0.8 * 100 = 920, plus the jitter.
  for (size_t j = 0; j < _shakeButtonArray.size() && n + j < _shakeXArray.size(); ++j)
    _shakeButtonArray[j]->setX(w - 0.8 * (w - _shakeXArray[n + j]) + 3 * jitter());
}

// Takes back the pivot shift made by swing. A child at x 100 with width 40 that spun about its
// centre has pivot 20 and a stored x of 120; it returns to x 100 and pivot 0. The rotation is left
// to the tweens.
void SShakeScreenCrit::restore(gpu::DisplayObject& child, double x) {
  child.setX(x);
  if (child.pivotX() > 0) {
    child.setX(child.x() - child.pivotX());
    child.setPivotX(0);
  }
}

void SShakeScreenCrit::_endShake() {
  if (_battleStarlingView) {
    _battleStarlingView->setX(0);
    _battleStarlingView->setY(0);
  }
  size_t n = _panelChildren.size();
  for (size_t i = 0; i < n && i < _shakeXArray.size(); ++i) restore(*_panelChildren[i], _shakeXArray[i]);
  for (size_t j = 0; j < _shakeButtonArray.size() && n + j < _shakeXArray.size(); ++j)
    restore(*_shakeButtonArray[j], _shakeXArray[n + j]);
}

void SShakeScreenCrit::_shakeRotationTween(const std::shared_ptr<gpu::DisplayObject>& child) { swing(child, -1); }

void SShakeScreenCrit::_shakeRotationTweenRight(const std::shared_ptr<gpu::DisplayObject>& child) { swing(child, 1); }

// Picks one of three movements at random: about 30% make a full turn about the centre, 24.5% tilt
// about the right edge and 45.5% tilt about the pivot they already have. Moving x along with the
// pivot keeps the child where it was on screen.
void SShakeScreenCrit::swing(const std::shared_ptr<gpu::DisplayObject>& child, double sign) {
  double r = rt::random();
  if (r < 0.3) {
    if (child->pivotX() == 0) {
      double w = child->width();
      child->setPivotX(w * 0.5);
      child->setX(child->x() + w * 0.5);
    }
    auto tween = std::make_shared<gpu::Tween>(child, 0.6, gpu::Transitions::LINEAR);
    tween->animate("rotation", std::numbers::pi * 2);
    // Stored after the pivot shift, because _onShake places the child by its new pivot and restore
    // subtracts that pivot again.
    _shakeXArray.push_back(child->x());
    addTween(tween);
    return;
  }
  if (!(rt::random() < 0.65) && child->pivotX() == 0) {
    double w = child->width();
    child->setPivotX(w);
    child->setX(child->x() + w);
  }
  auto tween = std::make_shared<gpu::Tween>(child, 0.3, gpu::Transitions::LINEAR);
  // Tilts by less than 45 degrees, one way for panel parts (sign -1) and the other for buttons
  // (sign 1); a random value of 0.5 gives 22.5 degrees.
  tween->animate("rotation", rt::random() * sign * std::numbers::pi / 4);
  _shakeXArray.push_back(child->x());
  // Two runs with reverse set turn the child out and back again, 0.6 s in all, so it ends at the
  // angle it started from.
  tween->reverse = true;
  tween->repeatCount = 2;
  addTween(tween);
}
