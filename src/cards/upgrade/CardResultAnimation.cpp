/*
 * Carries a result view from its cover to its closing touch. _coverDisplayList belongs before the
 * view's own content, because children added later are drawn above the veil. Tweens go through
 * _addTween, which also notes them so that dispose can take them off the juggler. _onEndTouch ends
 * the view: it shows the hidden half, runs the callback and removes the view.
 */
#include "upgrade/CardResultAnimation.h"

#include <algorithm>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "gpu/AssetManager.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

CardResultAnimation::CardResultAnimation(const std::string& name) : VUXSprite(name), _logName(name) {}

CardResultAnimation::~CardResultAnimation() = default;

gpu::Juggler* CardResultAnimation::_juggler() {
  auto* engine = gpu::Starling::current();
  return engine ? &engine->juggler() : nullptr;
}

void CardResultAnimation::_warn(const std::string& what) const { CToolLog::o()->warn(_logName + ": " + what); }

void CardResultAnimation::_coverDisplayList(double veilAlpha) {
  auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  if (scene && scene->flashScene) {
    // The picture is taken before the half is hidden, and then stands in for it under the veil.
    // The half is hidden even when no picture comes back.
    _snapshot = CToolStarlingImage::drawFlashToImage(*scene->flashScene);
    if (_snapshot) addChild(_snapshot);
    scene->flashScene->setVisible(false);
  } else {
    _warn("no combined scene running; nothing to picture under the veil");
  }
  auto* config = CApplicationConfig::o();
  _veil = std::make_shared<gpu::Quad>(config->STAGE_WIDTH, config->STAGE_HEIGHT, 0x000000);
  _veil->setAlpha(veilAlpha);
  addChild(_veil);
}

void CardResultAnimation::_addTween(const std::shared_ptr<gpu::Tween>& tween) {
  // Only a weak handle is noted, so without a juggler nothing here keeps the tween alive.
  _timed.push_back(tween);
  if (auto* j = _juggler()) j->add(tween);
  else _warn("no GPU engine; the animation stands still");
}

void CardResultAnimation::_removeTween(const std::shared_ptr<gpu::Tween>& tween) {
  if (!tween) return;
  if (auto* j = _juggler()) j->remove(tween.get());
  // Drops the handle of this tween and of any the juggler has already let go.
  _timed.erase(std::remove_if(_timed.begin(), _timed.end(),
                              [&](const std::weak_ptr<gpu::IAnimatable>& a) {
                                auto held = a.lock();
                                return !held || held.get() == tween.get();
                              }),
               _timed.end());
}

void CardResultAnimation::_keepTimed(std::shared_ptr<gpu::IAnimatable> animatable) {
  if (animatable) _timed.push_back(std::move(animatable));
}

void CardResultAnimation::_playSound(const char* name) {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  // A missing library, asset manager or sound all end as null and give the same warning.
  auto sound = swf && swf->assets() ? swf->assets()->getSound(name) : nullptr;
  if (!sound) {
    _warn(std::string("no sound ") + name + " in " + LIBRARY);
    return;
  }
  CSoundManager::getInstance()->playSound(sound, 1, 1);
}

void CardResultAnimation::_addEndClickButton() {
  if (_clickLayer) return;
  auto* config = CApplicationConfig::o();
  auto skin = std::make_shared<gpu::Quad>(config->STAGE_WIDTH, config->STAGE_HEIGHT, 0xFFFFFF);
  skin->setAlpha(0);
  _clickLayer = std::make_shared<tqv::Button>(skin);
  _clickLayer->addEventListener(gpu::Event::TRIGGERED, _onEnd);
  addChild(_clickLayer);
}

void CardResultAnimation::_onEndTouch(gpu::Event&) {
  if (_disposed) return;
  if (auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene()))
    if (scene->flashScene) scene->flashScene->setVisible(true);
  // Moved out and cleared before the call, so another touch during the callback cannot run it
  // twice, and a dispose from inside it does not destroy the function being run.
  auto callback = std::move(_callback);
  _callback = nullptr;
  // The callback or the removal may release the last other owner, so this handle keeps the view
  // alive to the end of the method.
  auto keep = shared_from_this();
  if (callback) callback();
  removeFromParent(true);
}

void CardResultAnimation::dispose() {
  if (_disposed) return;
  // Set before the clean-up, so a nested dispose returns at once and guarded callbacks already do
  // nothing.
  _disposed = true;
  if (auto* j = _juggler())
    for (const auto& t : _timed)
      if (auto held = t.lock()) j->remove(held.get());
  _timed.clear();
  _callback = nullptr;
  if (_clickLayer) _clickLayer->removeEventListener(gpu::Event::TRIGGERED, _onEnd);
  VUXSprite::dispose();
}
