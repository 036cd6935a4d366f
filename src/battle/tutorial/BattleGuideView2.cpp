/*
 * Drives the second tutorial battle from the player's taps. lockMyCard points the clip at a card,
 * _onClickMyCard checks the tap and leads to lockStartFightButton, and _startFightRequest locks
 * the screen and lets the substitute controller play out the rest of the round. Round 1 and later
 * rounds take different branches, chosen by roundNum. From the first fight until dispose a
 * per-frame check also decides whether the guide's lock is visible.
 */
#include "tutorial/BattleGuideView2.h"

#include <algorithm>

#include "assets/CImageUtils.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "model/CDataModuleDuel.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "tutorial/BattleGuideController2.h"
#include "tutorial/BattleGuideNetController2.h"
#include "views/BattleCardView.h"
#include "views/BattleRuleTip.h"

namespace {
void guide2Event(int step) { UmengameManager::Event(rt::Value("EVENT_BATTLE_GUIDE_2_" + std::to_string(step))); }
// Dims and disables a control, or restores it. A null object is ignored, so lookups can be passed
// in unchecked; an object that is not interactive changes only its look.
void setLook(const std::shared_ptr<fl::DisplayObject>& o, bool usable) {
  if (!o) return;
  o->setFilters(usable ? CImageUtils::FilterList{} : CImageUtils::GetBrigtnessFilter(-100));
  if (auto button = std::dynamic_pointer_cast<fl::InteractiveObject>(o)) button->setMouseEnabled(usable);
}
}  // namespace

// Callers test for 1 only, so the 0 of a missing duel or round takes the same branch as round 2.
int BattleGuideView2::roundNum() {
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  return round ? round->roundNum() : 0;
}

void BattleGuideView2::lockMyCard() {
  GuideManager::inst()->unlock();
  if (roundNum() == 1) {
    showClip(1, false, false);
  } else {
    guide2Event(4);
    showClip(4, false, false);
  }
}

// Returns false only for a refused tap in round 1, before the base has seen it. In later rounds
// every tap goes on to the base, but only card 0 moves the guide forward.
bool BattleGuideView2::_onClickMyCard(gpu::Event& e) {
  BattleCardView* view = cardViewOf(e);
  auto it = std::find_if(_myCardViewList.begin(), _myCardViewList.end(),
                         [view](const auto& v) { return v.get() == view; });
  int index = it == _myCardViewList.end() ? -1 : int(it - _myCardViewList.begin());
  auto* steps = BattleGuideController2::o();
  if (roundNum() == 1) {
    if (index != 1) return false;
    // Once the step has moved on, another tap on card 1 still reaches the base but neither
    // advances the steps nor reports event 2 again.
    if (steps->guideStep() == BattleGuideController2::GUIDESTEP_LOCKMYCARD) {
      guide2Event(2);
      steps->nextStep();
      lockStartFightButton();
    }
  } else if (index == 0) {
    guide2Event(5);
    lockStartFightButton();
  }
  BattleView::_onClickMyCard(e);
  return true;
}

void BattleGuideView2::lockStartFightButton() {
  // Runs the slider's own release handler with a made-up mouseUp, as no real release happens here.
  rt::Event up("mouseUp");
  _onSodierSliderUp(up);
  auto panel = _chooseNumPanel;
  setLook(panel ? panel->getChildByName("startFightButton") : nullptr, true);
  // Plus and minus stay disabled until _startFightRequest gives them back.
  setLook(panel ? panel->getChildByName("plusButton") : nullptr, false);
  setLook(panel ? panel->getChildByName("minusButton") : nullptr, false);
  showClip(roundNum() == 1 ? 2 : 6, false, false);
}

void BattleGuideView2::_startFightRequest(int, int, bool, bool) {
  auto panel = _chooseNumPanel;
  // Undoes the dimming from lockStartFightButton, so the next round starts with usable controls.
  setLook(_soldierSliderButton, true);
  setLook(panel ? panel->getChildByName("plusButton") : nullptr, true);
  setLook(panel ? panel->getChildByName("minusButton") : nullptr, true);
  removeClip(false);
  lockScreen();
  // This method runs once per round; the flag keeps the frame listener from being added a second
  // time and tells dispose whether there is one to remove.
  if (!_watchingMovie) {
    _watchingMovie = true;
    addEventListener(rt::Event::ENTER_FRAME, _onWatchMovie);
  }
  auto* steps = BattleGuideController2::o();
  if (roundNum() == 1) {
    steps->nextStep();
    guide2Event(3);
    // The casts hold because chain hands the steps this very table. Each step looks the controller
    // up again, since it is held weakly, and does nothing when it has gone.
    chain(ANSWER_DELAY_MS, {[](BattleGuideView& v) {
                              if (auto net = static_cast<BattleGuideView2&>(v).netController2()) net->simulateRoundEnd();
                            },
                            [](BattleGuideView& v) {
                              if (auto net = static_cast<BattleGuideView2&>(v).netController2())
                                net->simulateRound2BroadcastDuel();
                            },
                            [](BattleGuideView& v) {
                              if (auto net = static_cast<BattleGuideView2&>(v).netController2())
                                net->simulateRound2Start();
                            }});
  } else {
    // Here the three steps are the opponent's choice, the round's end and the duel's end, in that
    // order.
    guide2Event(6);
    steps->nextStep();
    chain(ANSWER_DELAY_MS, {[](BattleGuideView& v) {
                              if (auto net = static_cast<BattleGuideView2&>(v).netController2())
                                net->simulateRound2OppoChoose();
                            },
                            [](BattleGuideView& v) {
                              if (auto net = static_cast<BattleGuideView2&>(v).netController2()) net->simulateRound2End();
                            },
                            [](BattleGuideView& v) {
                              if (auto net = static_cast<BattleGuideView2&>(v).netController2()) net->simulateDuelEnd();
                            }});
  }
}

void BattleGuideView2::_showNormalRuleTip() { addChild(BattleRuleTip::getRuleTipWithFrame(6)); }

void BattleGuideView2::_showSoldierRuleTip() {
  addChild(BattleRuleTip::getRuleTipWithFrame(roundNum() == 1 ? 7 : 9));
}

void BattleGuideView2::watchMovie(rt::Event&) {
  // Polled each frame: the lock is hidden only while the module exists and is entered; a missing
  // module counts as no movie.
  auto movie = CEngine::sharedEngine()->moduleManager()->getModule("CModuleBattleMovie");
  showLock(!(movie && movie->isEnter()));
}

void BattleGuideView2::showLock(bool shown) {
  // Acts on changes only. With the lock visible, _lockHidden is false and showLock(true) compares
  // false with false and returns, so the per-frame calls cost next to nothing.
  if (_lockHidden == !shown) return;
  _lockHidden = !shown;
  if (const auto& lock = GuideManager::inst()->lockButtonView()) lock->setVisible(shown);
}

void BattleGuideView2::dispose() {
  if (_watchingMovie) removeEventListener(rt::Event::ENTER_FRAME, _onWatchMovie);
  _watchingMovie = false;
  // The lock belongs to GuideManager, not to this table. A table disposed during the movie would
  // otherwise leave it invisible for the next user.
  showLock(true);
  BattleGuideView::dispose();
  _netController2.reset();
}
