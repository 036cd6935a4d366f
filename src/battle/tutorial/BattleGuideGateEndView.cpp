/*
 * Ends the first tutorial battle by holding the gate on a tip until the player taps it. Two paths
 * lead to _showTip: the frame listener set in _initView, and _onPlayEnd when the clip plays out.
 * The _tipDone flag lets only the first of them through. The tap, or a missing tip clip, closes
 * the gate.
 */
#include "tutorial/BattleGuideGateEndView.h"

#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "gpu/TextField.h"
#include "guide/GuideManager.h"
#include "tutorial/BattleGateGuideView.h"
#include "tutorial/BattleGuideView.h"
#include "ui/VFlashRootNode.h"

BattleGuideGateEndView::BattleGuideGateEndView(std::function<void()> onClosed)
    : SBattleGateEndSprite(std::move(onClosed)) {}

BattleGuideGateEndView::~BattleGuideGateEndView() = default;

const char* BattleGuideGateEndView::guideAsset() const { return BattleGuideView::GUIDE_ASSET; }

void BattleGuideGateEndView::tipEvent() { UmengameManager::Event(rt::Value("EVENT_BATTLE_GUIDE_1_10")); }

void BattleGuideGateEndView::_initView(const rt::Value& params) {
  SBattleGateEndSprite::_initView(params);
  if (!_contentMovieClip) return;
  _contentMovieClip->addEventListener(gpu::Event::ENTER_FRAME, _onTipFrame);
}

void BattleGuideGateEndView::onTipFrame(gpu::Event&) {
  // The test is for at or past TIP_FRAME, not equality, so a frame jumped over still counts: a
  // clip seen at 89 and then at 91 stops at 91.
  if (_tipDone || !_contentMovieClip || _contentMovieClip->currentFrame() < TIP_FRAME) return;
  _contentMovieClip->stop();
  _showTip();
}

void BattleGuideGateEndView::_onPlayEnd() { _showTip(); }

void BattleGuideGateEndView::refreshData(const rt::Value& params) {
  SBattleGateEndSprite::refreshData(params);
  if (!_contentMovieClip) return;
  // Written after the base has filled the gate, so these titles are the ones that remain.
  for (auto [panel, title] : {std::pair{"myPanel", BattleGateGuideView::MY_TITLE}, std::pair{"oppoPanel", oppoTitle()}})
    if (auto sprite = _contentMovieClip->getSprite(panel))
      if (auto field = sprite->getTextField("titleText")) field->setText(title);
}

void BattleGuideGateEndView::_showTip() {
  if (_tipDone) return;
  // Set before anything else, so a later frame event or end of play returns above.
  _tipDone = true;
  if (_contentMovieClip) _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onTipFrame);
  tipEvent();
  GuideManager::inst()->unlock();
  auto clip = BattleGuideView::guideClip(guideAsset());
  if (!clip) {
    close();  // nothing to tap: the tutorial ends here
    return;
  }
  clip->gotoAndStop(tipFrame());
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  if (auto root = VFlashRootNode::o()) root->aboveLayer()->addChild(clip);
  // The tap handler holds the clip weakly, so a handler kept by _click does not keep the clip
  // alive.
  std::weak_ptr<fl::MovieClip> weakClip = clip;
  _addOnceClickListener(clip, [this, weakClip] {
    if (auto c = weakClip.lock(); c && c->parent()) c->parent()->removeChild(c);
    close();
  });
}

void BattleGuideGateEndView::_addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb) {
  _click.arm(mc, std::move(cb));
}

void BattleGuideGateEndView::dispose() {
  // A tip still up when the gate goes takes no more taps and leaves the screen.
  if (auto clip = _click.target(); clip && clip->parent()) clip->parent()->removeChild(clip);
  _click.drop();
  if (_contentMovieClip) _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onTipFrame);
  SBattleGateEndSprite::dispose();
}
