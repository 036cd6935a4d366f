/*
 * Leads the player through the first tutorial battle on the ordinary battle table. Each stop shows
 * one frame of a shared guide clip, either on the table, where presses pass through it, or on the
 * root's above layer, where a tap on it goes on. The step count lives in BattleGuideController: a
 * card click moves the guide on at step 1 and a fight at step 3. The fight then posts the
 * opponent's choice, the round end and the duel end through the substitute. The screen lock is
 * lifted while a root stop waits for its tap.
 */
#include "tutorial/BattleGuideView.h"

#include "artlib/SwfSprite.h"
#include "assets/CImageUtils.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "guide/GuideManager.h"
#include "tutorial/BattleGuideController.h"
#include "tutorial/BattleGuideNetController.h"
#include "ui/VFlashRootNode.h"
#include "views/BattleRuleTip.h"
#include "views/BattleStarlingView.h"

namespace {
void guideEvent(int step) { UmengameManager::Event(rt::Value("EVENT_BATTLE_GUIDE_1_" + std::to_string(step))); }
void setDimmed(const std::shared_ptr<fl::DisplayObject>& o, bool dimmed) {
  if (o) o->setFilters(dimmed ? CImageUtils::GetBrigtnessFilter(-100) : CImageUtils::FilterList{});
}
std::shared_ptr<fl::DisplayObject> panelChild(const std::shared_ptr<fl::DisplayObjectContainer>& panel,
                                              const char* name) {
  return panel ? panel->getChildByName(name) : nullptr;
}
}  // namespace

BattleGuideView::BattleGuideView(std::shared_ptr<fl::DisplayObject> movieclip) : BattleView(std::move(movieclip)) {}

BattleGuideView::~BattleGuideView() {
  // Covers a view destroyed without dispose; after dispose the flag is already false and the bus
  // is left alone.
  _click.drop();
  if (_busListening) {
    CEventBus::sharedBus()->removeEventListener("KBattlePopOppoCardLayer", _onPop);
    CEventBus::sharedBus()->removeEventListener("KBattleCloseOppoCardLayer", _onClose);
  }
}

std::weak_ptr<BattleGuideView> BattleGuideView::weakGuide() {
  return std::static_pointer_cast<BattleGuideView>(shared_from_this());
}

std::shared_ptr<fl::MovieClip> BattleGuideView::guideClip(const char* name) {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(name));
  if (!clip) CToolLog::o()->warn(std::string("tutorial battle: no guide clip ") + name + "; the step shows nothing");
  return clip;
}

void BattleGuideView::lockScreen() {
  GuideManager::inst()->manuLock(LOCK_X, LOCK_Y, LOCK_WIDTH, LOCK_HEIGHT, 0, "", 0, 0, nullptr);
}

void BattleGuideView::_initView() {
  BattleView::_initView();
  if (auto overlay = battleStarlingView(); overlay && overlay->contentSprite()) {
    for (const char* name : {"escapeButton", "entrustButton", "cancelEntrustButton", "settingButton"})
      if (auto button = overlay->contentSprite()->getChildByName(name)) button->removeFromParent(true);
  } else {
    CToolLog::o()->debug("BattleGuideView: no overlay buttons to remove");
  }
  for (const char* name : {"abuseButton", "inspireButton"})
    if (auto button = panelChild(_chooseNumPanel, name); button && button->parent()) button->parent()->removeChild(button);
  if (auto close = panelChild(_chooseNumPanel, "closeButton")) close->setVisible(false);
  // Running _initView again must not add the listeners twice.
  if (!_busListening) {
    CEventBus::sharedBus()->addEventListener("KBattlePopOppoCardLayer", _onPop);
    CEventBus::sharedBus()->addEventListener("KBattleCloseOppoCardLayer", _onClose);
    _busListening = true;
  }
}

std::shared_ptr<BattleBigCardView> BattleGuideView::_createBattleBigCardView() {
  return std::make_shared<BattleGuideBigCardView>();
}

// The opponent's card layer needs the player's presses, so the lock is lifted while it is up and
// put back when it closes.
void BattleGuideView::_onPopOppoCardLayer(gpu::Event&) { GuideManager::inst()->unlock(); }

void BattleGuideView::_onCloseOppoCardLayer(gpu::Event&) { lockScreen(); }

void BattleGuideView::showClip(int frame, bool onRoot, bool takesPresses) {
  auto clip = guideClip(guideAsset());
  if (!clip) return;
  clip->gotoAndStop(frame);
  // With both flags off the clip is no mouse target, so a press reaches the control it points at.
  clip->setMouseEnabled(takesPresses);
  clip->setMouseChildren(takesPresses);
  if (onRoot) {
    if (auto root = VFlashRootNode::o()) root->aboveLayer()->addChild(clip);
  } else {
    addChild(clip);
  }
}

void BattleGuideView::removeClip(bool fromRoot) {
  auto clip = guideClip(guideAsset());
  if (!clip || !clip->parent()) return;
  auto root = VFlashRootNode::o();
  fl::DisplayObjectContainer* from =
      fromRoot ? (root ? static_cast<fl::DisplayObjectContainer*>(root->aboveLayer().get()) : nullptr) : this;
  // The clip is shared between both places, so it is taken off only when it sits where the caller
  // means; if the root is asked for but missing, from is null and nothing is removed.
  if (clip->parent() == from) clip->parent()->removeChild(clip);
}

void BattleGuideView::_addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb) {
  auto weak = weakGuide();
  // Callbacks may capture this: they run only while the locked pointer holds the view and alive()
  // is true, so a tap after the table has gone does nothing.
  _click.arm(mc, [weak, cb] {
    auto self = weak.lock();
    if (self && self->alive() && cb) cb();
  });
}

void BattleGuideView::lockMyCard() { showClip(1, false, false); }

bool BattleGuideView::_onClickMyCard(gpu::Event& e) {
  BattleView::_onClickMyCard(e);
  auto* steps = BattleGuideController::o();
  // Past step 1 a click gets only the base handling, so the guide does not start over.
  if (steps->guideStep() == BattleGuideController::GUIDESTEP_LOCKMYCARD) {
    guideEvent(2);
    GuideManager::inst()->unlock();
    steps->nextStep();
    showClip(2, true, true);
    _addOnceClickListener(guideClip(), [this] { lockSoldierNumButton(); });
  }
  return true;
}

void BattleGuideView::lockSoldierNumButton() {
  guideEvent(3);
  // The start button stays dimmed and off until lockStartFightButton, so the player cannot press
  // it before the number is chosen.
  if (auto start = std::dynamic_pointer_cast<fl::InteractiveObject>(panelChild(_chooseNumPanel, "startFightButton"))) {
    setDimmed(start, true);
    start->setMouseEnabled(false);
  }
  showClip(3, false, false);
}

void BattleGuideView::lockStartFightButton() {
  guideEvent(4);
  // Plays a mouse-up into the slider's handler, as if the player had let go, before the controls
  // are dimmed.
  rt::Event up("mouseUp");
  _onSodierSliderUp(up);
  if (auto start = std::dynamic_pointer_cast<fl::InteractiveObject>(panelChild(_chooseNumPanel, "startFightButton"))) {
    setDimmed(start, false);
    start->setMouseEnabled(true);
  }
  setDimmed(_soldierSliderButton, true);
  setDimmed(panelChild(_chooseNumPanel, "plusButton"), true);
  setDimmed(panelChild(_chooseNumPanel, "minusButton"), true);
  GuideManager::inst()->unlock();
  showClip(4, true, true);
  _addOnceClickListener(guideClip(), [this] {
    guideEvent(5);
    showClip(5, false, false);
  });
}

// The arguments are not read, because the script's result is fixed at 12 soldiers against 3. The
// base request is not called either; the scripted answers below take its place.
void BattleGuideView::_startFightRequest(int, int, bool, bool) {
  guideEvent(6);
  setDimmed(_soldierSliderButton, false);
  setDimmed(panelChild(_chooseNumPanel, "plusButton"), false);
  setDimmed(panelChild(_chooseNumPanel, "minusButton"), false);
  lockScreen();
  auto* steps = BattleGuideController::o();
  if (steps->guideStep() != BattleGuideController::GUIDESTEP_LOCKSTARTFIGHT) {
    CToolLog::o()->debug("BattleGuideView: a fight before the start-fight step posts nothing");
    return;
  }
  removeClip(false);
  steps->nextStep();
  // Posted in the order the queue must play them: choice, round end, duel end. The duel end waits
  // in the queue until the round end has completed. Each step looks the substitute up afresh
  // because it may have gone since.
  chain(ANSWER_DELAY_MS, {[](BattleGuideView& v) {
                            if (auto net = v.netController()) net->simulateOppoChoose();
                          },
                          [](BattleGuideView& v) {
                            if (auto net = v.netController()) net->simulateRoundEnd();
                          },
                          [](BattleGuideView& v) {
                            if (auto net = v.netController()) net->simulateDuelEnd();
                          }});
}

// The callback runs only after the tap, with the screen locked again and the clip gone, so
// whatever the caller does next waits for the player.
void BattleGuideView::showStrengthGuide(std::function<void()> callback) {
  GuideManager::inst()->unlock();
  guideEvent(7);
  showClip(6, true, true);
  _addOnceClickListener(guideClip(), [this, callback] {
    lockScreen();
    removeClip(true);
    if (callback) callback();
  });
}

void BattleGuideView::showAttackGuide(std::function<void()> callback) {
  guideEvent(8);
  GuideManager::inst()->unlock();
  showClip(7, true, true);
  _addOnceClickListener(guideClip(), [this, callback] {
    guideEvent(9);
    lockScreen();
    removeClip(true);
    if (callback) callback();
  });
}

void BattleGuideView::_showNormalRuleTip() { addChild(BattleRuleTip::getRuleTipWithFrame(1)); }

void BattleGuideView::_showSoldierRuleTip() { addChild(BattleRuleTip::getRuleTipWithFrame(2)); }

namespace {
using GuideSteps = std::vector<std::function<void(BattleGuideView&)>>;
void runGuideStep(const std::weak_ptr<BattleGuideView>& weak, const std::shared_ptr<GuideSteps>& steps, size_t i) {
  auto self = weak.lock();
  // Checked before each step, so once the table is no longer alive the rest of the chain is
  // dropped. An empty list also ends here.
  if (!self || !self->alive() || i >= steps->size()) return;
  (*steps)[i](*self);
  // Each following step gets its own timer turn at 0 ms, so three steps make three turns, the
  // first after firstMs. The list is shared with the timers because it must outlive the call to
  // chain.
  if (i + 1 < steps->size()) rt::setTimeout([weak, steps, i] { runGuideStep(weak, steps, i + 1); }, 0);
}
}  // namespace

void BattleGuideView::chain(double firstMs, std::vector<std::function<void(BattleGuideView&)>> steps) {
  auto list = std::make_shared<GuideSteps>(std::move(steps));
  rt::setTimeout([weak = weakGuide(), list] { runGuideStep(weak, list, 0); }, firstMs);
}

void BattleGuideView::dispose() {
  // The tap is dropped first, so its callback cannot run on a table being torn down.
  _click.drop();
  removeClip(true);  // a stop still up on the root goes with the table
  BattleView::dispose();
  if (_busListening) {
    CEventBus::sharedBus()->removeEventListener("KBattlePopOppoCardLayer", _onPop);
    CEventBus::sharedBus()->removeEventListener("KBattleCloseOppoCardLayer", _onClose);
    _busListening = false;
  }
  _netController.reset();
}
