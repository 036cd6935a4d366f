/*
 * Connects each prelude level's table to the bus events that move its guide on. A controller is
 * bound to a table by initialize; when the player's choosing starts, it checks that the table
 * lives and the turn is the player's, then calls the table's matching step. Level 2 also follows
 * the soldier count, and level 3 reacts to neither event. installPreludeGuides registers the table
 * and controller pairs and sets the playback and end gate hooks.
 */
#include "tutorial/BeforeGuideControllers.h"

#include <string>

#include "anim/RoundAnimationController.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "kernel/GameSlot.h"
#include "model/BattleNetController.h"
#include "tutorial/BeforeGuideGateEndView.h"
#include "tutorial/BeforeGuideLevelViews.h"
#include "tutorial/BeforeGuideSkillController.h"
#include "views/SBattleGateEndSprite.h"

namespace beforeguide {

namespace {
// The slot keeps one object per type, so a separate wrapper type for each C gives each level its
// own controller.
template <class C>
struct ControllerSlot {
  std::shared_ptr<C> controller = std::make_shared<C>();
};
}  // namespace

template <class C>
std::shared_ptr<C> levelController() {
  return GameSlot::current()
      .single<ControllerSlot<C>>([] { return std::make_shared<ControllerSlot<C>>(); })
      .controller;
}

void LevelGuideController::initialize(const std::shared_ptr<BattleView>& view) {
  // The same controller serves every fight of its level, so the earlier subscriptions go first;
  // otherwise one event could run a step twice.
  dispose();
  _battleView = view;
  // Other tables share the clip and may have moved it. Without the clip the controller still
  // listens.
  if (auto clip = BattleGuideBaseView::guideClip()) {
    clip->setX(0);
    clip->setY(0);
  }
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(BattleNetController::START_CHOOSE, _startChoose);
  if (listensToSoldiers()) bus->addEventListener("KBattleSoliderNumChanged", _soldierNum);
  _listening = true;
}

void LevelGuideController::dispose() {
  // Makes repeated calls harmless, including the one at the start of initialize. The table stays
  // bound, which is why the handlers check it through boundView.
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(BattleNetController::START_CHOOSE, _startChoose);
  bus->removeEventListener("KBattleSoliderNumChanged", _soldierNum);
}

namespace {
// The bound table as the level's table, only while it lives.
template <class V>
std::shared_ptr<V> boundView(const LevelGuideController& c) {
  // Null when the table has gone, has ended, or belongs to another level, so a late event does
  // nothing.
  auto view = std::dynamic_pointer_cast<V>(c.battleView());
  return view && view->alive() ? view : nullptr;
}
}  // namespace

namespace level1 {
std::shared_ptr<BattleGuideController> BattleGuideController::o() { return levelController<BattleGuideController>(); }
void BattleGuideController::_onPlayerStartChoose(gpu::Event&) {
  auto view = boundView<BattleGuideView>(*this);
  // The round is not checked: despite the step's name it runs at every choosing start in the
  // player's turn.
  if (view && BattleGuideBaseView::isMyTurn()) view->lockMyCardRound1();
}
}  // namespace level1

namespace level2 {
std::shared_ptr<BattleGuideController> BattleGuideController::o() { return levelController<BattleGuideController>(); }
void BattleGuideController::_onPlayerStartChoose(gpu::Event&) {
  auto view = boundView<BattleGuideView>(*this);
  if (view && BattleGuideBaseView::isMyTurn()) view->lockMyCardRound1();
}
void BattleGuideController::_onSoldierNumChanged(gpu::Event& e) {
  auto view = boundView<BattleGuideView>(*this);
  if (!view || !BattleGuideBaseView::isMyTurn()) return;
  double count = e.data().toNumber();
  // With 10 soldiers remaining, a count of 7 points at the soldiers again, while 10 or 12 passes
  // 10 to choosedSoliderNum and moves on to the fight button.
  if (count >= view->remainSoliderNum()) {
    view->choosedSoliderNum(view->remainSoliderNum());
    view->showStartFightGuide();
  } else {
    view->pointSoldier();
  }
}
}  // namespace level2

namespace level3 {
// Without an override the start event runs the base's empty handler; initialize still binds the
// table and places the clip.
std::shared_ptr<BattleGuideController> BattleGuideController::o() { return levelController<BattleGuideController>(); }
}  // namespace level3

namespace level4 {
std::shared_ptr<BattleGuideController> BattleGuideController::o() { return levelController<BattleGuideController>(); }
void BattleGuideController::_onPlayerStartChoose(gpu::Event&) {
  auto view = boundView<BattleGuideView>(*this);
  if (view && BattleGuideBaseView::isMyTurn()) view->lockMyCardRound1();
}
}  // namespace level4

namespace level5 {
std::shared_ptr<BattleGuideController> BattleGuideController::o() { return levelController<BattleGuideController>(); }
void BattleGuideController::_onPlayerStartChoose(gpu::Event&) {
  auto view = boundView<BattleGuideView>(*this);
  if (!view || !BattleGuideBaseView::isMyTurn()) return;
  // isMyTurn has already ruled out a missing round, so the else branch means a real round other
  // than 1, not the 0 of no round.
  if (BattleGuideBaseView::roundNum() == 1)
    view->lockMyCardRound1();
  else
    view->lockMyCardRound2();
}
}  // namespace level5

namespace level6 {
std::shared_ptr<BattleGuideController> BattleGuideController::o() { return levelController<BattleGuideController>(); }
void BattleGuideController::_onPlayerStartChoose(gpu::Event&) {
  auto view = boundView<BattleGuideView>(*this);
  // Only round 1 is guided from here; in later rounds the event passes without a step.
  if (view && BattleGuideBaseView::isMyTurn() && BattleGuideBaseView::roundNum() == 1) view->lockMyCardRound1();
}
}  // namespace level6

namespace {
template <class V, class C>
void addLevel(int n) {
  // Builds the key from the number, so 3 gives "beforeguide.level3". Each call of the first
  // function makes a new table, while the second returns the level's one controller, looked up
  // when asked for and not at registration.
  BattleGuideLevels::add("beforeguide.level" + std::to_string(n),
                         {[](std::shared_ptr<fl::DisplayObject> clip) -> std::shared_ptr<BattleView> {
                            return std::make_shared<V>(std::move(clip));
                          },
                          []() -> std::shared_ptr<IBattleGuideController> { return C::o(); }});
}
}  // namespace

void installPreludeGuides() {
  // All levels use the same two class names, so namespace and number must agree. A table paired
  // with another level's controller would fail the cast in boundView and its steps would silently
  // not run.
  addLevel<level1::BattleGuideView, level1::BattleGuideController>(1);
  addLevel<level2::BattleGuideView, level2::BattleGuideController>(2);
  addLevel<level3::BattleGuideView, level3::BattleGuideController>(3);
  addLevel<level4::BattleGuideView, level4::BattleGuideController>(4);
  addLevel<level5::BattleGuideView, level5::BattleGuideController>(5);
  addLevel<level6::BattleGuideView, level6::BattleGuideController>(6);
  // Both hooks hold a single function, so an assignment here replaces what was set before. Each
  // call makes a new object: the playback gets the table as a raw pointer, the gate takes over
  // onClosed.
  StepPlayerHooks::o().guidePrelude = [](BattleView* view) -> std::shared_ptr<SkillAnimationController> {
    return std::make_shared<SkillGuideController>(view);
  };
  GateEndHooks::o().guideGate = [](std::function<void()> onClosed) -> std::shared_ptr<SBattleGateEndSprite> {
    return std::make_shared<GuideGateEndView>(std::move(onClosed));
  };
}

}  // namespace beforeguide
