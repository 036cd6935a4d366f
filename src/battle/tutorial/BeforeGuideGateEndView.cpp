/*
 * Takes a won prelude fight from its end clip to the closed gate. Two paths lead into _showTip,
 * the frame listener and the clip's own end, and _tipDone lets just the first one through.
 * _showTip hands the level's drama to the dialogue module, and the gate closes from that drama's
 * callback, at "0-4-0" after one more tap. The callbacks hold the gate weakly, so one that comes
 * after the gate has gone does nothing.
 */
#include "tutorial/BeforeGuideGateEndView.h"

#include "artlib/SwfMovieClip.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "model/BattleConsts.h"
#include "tutorial/BeforeGuideBaseView.h"
#include "ui/VFlashRootNode.h"

namespace beforeguide {

GuideGateEndView::GuideGateEndView(std::function<void()> onClosed) : SBattleGateEndSprite(std::move(onClosed)) {}

GuideGateEndView::~GuideGateEndView() = default;

int GuideGateEndView::closingDrama(const std::string& level) {
  static const std::pair<const char*, int> dramas[] = {{"0-1-0", 471}, {"0-2-0", 476}, {"0-3-0", 478},
                                                       {"0-4-0", 482}, {"0-5-0", 486}, {"0-6-0", 492}};
  // The whole name must match: "0-3-0" gives 478, while "0-3" gives 0. _showTip passes a 0 on to
  // the dialogue module like any other id.
  for (const auto& [name, id] : dramas)
    if (level == name) return id;
  return 0;
}

void GuideGateEndView::_initView(const rt::Value& params) {
  SBattleGateEndSprite::_initView(params);
  if (_win && _contentMovieClip && !_tipDone)
    _contentMovieClip->addEventListener(gpu::Event::ENTER_FRAME, _onClosingFrame);
}

void GuideGateEndView::onClosingFrame(gpu::Event&) {
  // Tests for "at or past" because a slow frame can skip the exact one: a clip that goes from 119
  // to 121 still stops here.
  if (_tipDone || !_contentMovieClip || _contentMovieClip->currentFrame() < CLOSING_FRAME) return;
  _contentMovieClip->stop();
  _showTip();
}

void GuideGateEndView::_onPlayEnd() {
  if (!_win) {
    SBattleGateEndSprite::_onPlayEnd();
    return;
  }
  _showTip();  // a clip shorter than the closing frame, or none
}

void GuideGateEndView::_showTip() {
  if (_tipDone) return;
  _tipDone = true;
  // The listener is still attached when _onPlayEnd led here, so it is removed on both paths.
  if (_contentMovieClip) _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onClosingFrame);
  rt::Value params = BattleParams::params();
  std::string level = params.isObject() && params["level"].isString() ? params["level"].toString() : std::string();
  auto weak = std::weak_ptr<GuideGateEndView>(std::static_pointer_cast<GuideGateEndView>(shared_from_this()));
  rt::Value drama = rt::Value::object({{"dramaID", closingDrama(level)}});
  // The level is copied into the callback, so the choice below follows the fight just won even if
  // BattleParams changes during the drama.
  drama.set("callback", rt::Value::function([weak, level](const rt::ValueList&) -> rt::Value {
              if (auto self = weak.lock()) {
                if (level == "0-4-0")
                  self->showClickGuide(CLICK_FRAME, [weak] {
                    // Locked again because the gate may go between the end of the drama and the
                    // tap.
                    if (auto gate = weak.lock()) {
                      gate->hideGuide();
                      gate->close();
                    }
                  });
                else
                  self->close();
              }
              return rt::Value();
            }));
  CEngine::enterModule(CModules::DRAMA, drama);
}

void GuideGateEndView::showClickGuide(int frame, std::function<void()> callback) {
  auto clip = BattleGuideBaseView::guideClip();
  if (!clip) {
    // Without this call the gate at "0-4-0" would stay open, since its close sits in the callback.
    if (callback) callback();  // nothing to tap: go on
    return;
  }
  clip->gotoAndStop(frame);
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  if (auto root = VFlashRootNode::o()) root->aboveLayer()->addChild(clip);
  _addOnceClickListener(clip, std::move(callback));
}

void GuideGateEndView::hideGuide() {
  auto clip = BattleGuideBaseView::guideClip();
  if (clip && clip->parent()) clip->parent()->removeChild(clip);
}

void GuideGateEndView::_addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb) {
  _click.arm(mc, std::move(cb));
}

void GuideGateEndView::dispose() {
  // A click guide still waiting goes with the gate.
  if (auto clip = _click.target(); clip && clip->parent()) clip->parent()->removeChild(clip);
  _click.drop();
  if (_contentMovieClip) _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onClosingFrame);
  SBattleGateEndSprite::dispose();
}

}  // namespace beforeguide
