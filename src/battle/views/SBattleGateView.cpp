/*
 * Runs the versus gate as a small state machine over _stopped, _closing and _finished. The clip's
 * frame events move it from opening to hold to play-out, while close may arrive at any stage and
 * is remembered until it can take effect. Both the clip route and the route without art end in
 * finish, which tells VersusGateHandOff that the gate is down and releases a waiting duel start. A
 * gate that goes away without finish makes the hand-off forget that start instead.
 */
#include "views/SBattleGateView.h"

#include <algorithm>
#include <cmath>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "assets/CFontUtils.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "views/GatePanel.h"

SBattleGateView::SBattleGateView(std::function<void()> onClosed)
    : VUXSprite(""), _onClosed(std::move(onClosed)) {
  // Raised here, and lowered again by finish, dispose or the destructor.
  VersusGateHandOff::gateUp(true);
}

SBattleGateView::~SBattleGateView() {
  if (_readyTimer) rt::clearTimeout(_readyTimer);
  // After finish the hand-off has already been told and the waiting start completed, so there is
  // nothing to forget.
  if (!_finished) {
    VersusGateHandOff::gateUp(false);
    VersusGateHandOff::forgetWaitingStart();
  }
}

void SBattleGateView::initialize() {
  VUXSprite::initialize();
  _initView();
}

void SBattleGateView::_initView() {
  auto swf = StarlingSwfManager::o()->getSwf("battle_gate");
  if (swf && swf->hasMovieClip("mc_gateopen")) _contentMovieClip = swf->createMovieClip("mc_gateopen");
  if (!_contentMovieClip) {
    // Without its art the gate still hands over: it holds at once and ends when closed.
    CToolLog::o()->debug("versus gate: no clip mc_gateopen in battle_gate; the gate shows nothing");
    _stopped = true;
    auto weak = std::weak_ptr<SBattleGateView>(std::static_pointer_cast<SBattleGateView>(shared_from_this()));
    _readyTimer = rt::setTimeout(
        [weak] {
          if (auto self = weak.lock()) {
            self->_readyTimer = 0;
            if (!self->_closing && !self->_finished) self->_enterReadyModule();
          }
        },
        30);
    // A close that came before initialisation could only set _closing; it is honoured here, and
    // finish cancels the timer just set.
    if (_closing) finish();
    return;
  }
  _contentMovieClip->setLoop(false);
  if (_contentMovieClip->totalFrames() <= END_FRAME)
    CToolLog::o()->debug("versus gate: mc_gateopen has " + std::to_string(_contentMovieClip->totalFrames()) +
                         " frames; it holds at frame " + std::to_string(holdFrame()) + " and ends at " +
                         std::to_string(endFrame()));
  addChild(_contentMovieClip);
  _contentMovieClip->addEventListener(gpu::Event::ENTER_FRAME, _onFrame);
}

// Holding at most at the last frame but one keeps the hold before the end: a 20-frame clip holds
// at 19 and ends at 20, a 60-frame clip at 28 and 50.
int SBattleGateView::holdFrame() const {
  return _contentMovieClip ? std::min(HOLD_FRAME, _contentMovieClip->totalFrames() - 1) : HOLD_FRAME;
}
int SBattleGateView::endFrame() const {
  return _contentMovieClip ? std::min(END_FRAME, _contentMovieClip->totalFrames()) : END_FRAME;
}

void SBattleGateView::_onEnterFrame(gpu::Event&) {
  if (!_contentMovieClip || _finished) return;
  int frame = _contentMovieClip->currentFrame();
  // The hold is tested first, so even a tick that lands past the end frame stops here before the
  // gate can finish.
  if (!_stopped && frame >= holdFrame()) {
    _stopped = true;
    // Closed while still opening: the gate plays on from the hold frame and does not enter the
    // ready module.
    if (_closing) {
      close();
      return;
    }
    // Goes back if the tick overshot, for example from frame 30 to 28.
    _contentMovieClip->gotoAndStop(holdFrame());
    _showKuafu();
    auto weak = std::weak_ptr<SBattleGateView>(std::static_pointer_cast<SBattleGateView>(shared_from_this()));
    _readyTimer = rt::setTimeout(
        [weak] {
          auto self = weak.lock();
          if (!self) return;
          self->_readyTimer = 0;
          // A gate closed or gone meanwhile starts no table.
          if (!self->_closing && !self->_finished) self->_enterReadyModule();
        },
        30);
  } else if (_stopped && frame >= endFrame()) {
    finish();
  }
}

void SBattleGateView::finish() {
  if (_finished) return;
  // Set before removeFromParent, because dispose would otherwise take the gate for an unfinished
  // one and forget the start that completeWaitingStart is to release below.
  _finished = true;
  if (_readyTimer) {
    rt::clearTimeout(_readyTimer);
    _readyTimer = 0;
  }
  // Removal may drop the last outside reference, and members are still used after it.
  auto keep = std::static_pointer_cast<SBattleGateView>(shared_from_this());
  if (_contentMovieClip) {
    _contentMovieClip->stop(true);
    _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onFrame);
  }
  removeFromParent(true);
  VersusGateHandOff::gateUp(false);
  if (auto closed = std::move(_onClosed)) {
    _onClosed = nullptr;
    closed();
  }
  _showBattleView();
  // Comes last, so the waiting start runs after the owner's callback and the event that shows the
  // table.
  VersusGateHandOff::completeWaitingStart();
}

void SBattleGateView::_showBattleView() {
  CEventBus::sharedBus()->dispatchEventWith("KBattleShowFlashLayer");
}

void SBattleGateView::_enterReadyModule() { CEngine::enterModule("CModuleBattleReady"); }

void SBattleGateView::close() {
  if (_finished) return;
  if (!_contentMovieClip) {
    // Before initialisation only the wish is recorded, and _initView then finishes the gate.
    _closing = true;
    if (_isInitialized) finish();
    return;
  }
  // Past the hold the clip resumes at once; before it nothing is moved, and _onEnterFrame acts on
  // _closing when the hold frame comes.
  if (_contentMovieClip->currentFrame() >= holdFrame()) _contentMovieClip->gotoAndPlay(holdFrame());
  _hideKuafu();
  _closing = true;
}

void SBattleGateView::_showKuafu() {
  auto duel = CDataModuleDuel::current();
  // The _kuafuSprite test keeps a second call from adding another; close takes the sprite off
  // before the play-out.
  if (!duel || !duel->get("kuafu").truthy() || _kuafuSprite || !_contentMovieClip) return;
  auto swf = StarlingSwfManager::o()->getSwf("battle_gate");
  if (!swf || !swf->hasSprite("spr_kuafu")) return;
  _kuafuSprite = swf->createSprite("spr_kuafu");
  _contentMovieClip->addChild(_kuafuSprite);
}

void SBattleGateView::_hideKuafu() {
  if (!_kuafuSprite) return;
  _kuafuSprite->removeFromParent(true);
  _kuafuSprite = nullptr;
}

// Needs the clip from _initView, so a call before initialisation fills nothing. An exception is
// logged and leaves the gate running with whatever was filled so far.
void SBattleGateView::refreshData() {
  try {
    auto duel = CDataModuleDuel::current();
    if (!_contentMovieClip) return;
    if (duel) {
      _refreshPlayerPanel(duel->myself(), _contentMovieClip->getSprite("myPanel"));
      _refreshPlayerPanel(duel->opponent(), _contentMovieClip->getSprite("oppoPanel"));
    }
    auto* lang = CToolLanguage::o();
    double n = std::floor(rt::Value(lang->getLanguageString("GATE_TIPS_NUM")).toNumber());
    // Picks a tip from 1 to n: with n = 10 and a random value of 0.37, int(3.7) + 1 gives
    // GATE_TIPS_4. A count that is not a number or is below 1 gives tip 1, and the cap of 1000
    // keeps the conversion to int in range.
    int k = (std::isfinite(n) && n >= 1) ? int(std::min(n, 1000.0) * rt::random()) + 1 : 1;
    if (auto tip = _contentMovieClip->getSprite("tipSprite"))
      if (auto field = tip->getTextField("gateTipText"))
        CFontUtils::setStarlingEmbeddedFonts(field,
                                             lang->getLanguageString("GATE_TIPS_" + std::to_string(k)));
    if (auto loading = _contentMovieClip->getSprite("loading"))
      if (auto field = loading->getTextField("loading")) CFontUtils::setStarlingEmbeddedFonts(field);
  } catch (const std::exception& e) {
    CToolLog::o()->debug(std::string("versus gate: filling failed: ") + e.what());
  }
}

void SBattleGateView::_refreshPlayerPanel(const std::shared_ptr<Player>& player,
                                          const std::shared_ptr<SwfSprite>& panel) {
  fillGatePanel(player, panel);
}

void SBattleGateView::dispose() {
  // A disposed gate may still be referenced, so the timer's weak pointer alone would not stop it
  // from entering the ready module.
  if (_readyTimer) {
    rt::clearTimeout(_readyTimer);
    _readyTimer = 0;
  }
  if (_contentMovieClip) _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onFrame);
  if (!_finished) {
    // Disposed before it played out: the hand-off forgets the gate and any start it held.
    VersusGateHandOff::gateUp(false);
    VersusGateHandOff::forgetWaitingStart();
  }
  VUXSprite::dispose();
}
