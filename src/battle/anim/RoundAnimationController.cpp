/*
 * Plays a round's end as a chain in which each step starts the next through a listener, a callback
 * or a timer. start sends the cards out, _hideSelected waits for both chosen cards, _playSkillAnim
 * runs a step player, and _onAllSkillEnd tidies up and tells the bus. The state moves from
 * STATE_START over STATE_SKILL_BEFORE to STATE_END, and a step that finds another state than it
 * expects does nothing. The hooks at the end choose the step player, and installRoundPlayback
 * plugs both players into the battle's factories.
 */
#include "anim/RoundAnimationController.h"

#include "anim/SkillStepPlayer.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "model/BattleConsts.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "rt/Loop.h"
#include "views/BattleCardView.h"
#include "views/BattleView.h"
#include "views/SpriteController.h"

namespace {

// Divides the waits: at speed 2 a wait of 500 ms takes 250 ms.
double speed() { return BattleParams::battleSpeed(); }

// The sprite's name is the prefix and the card index, so "card1_" with index 3 looks up "card1_3".
std::shared_ptr<BattleCardView> cardView(const char* prefix, const std::shared_ptr<RoundChoose>& choose) {
  if (!choose) return nullptr;
  return SpriteController::o().getSpriteByName(prefix + std::to_string(choose->cardIndex())).as<BattleCardView>();
}

// A view can still be held by someone after it stopped being alive, so both the pointer and
// alive() are tested.
std::shared_ptr<BattleView> alive(const std::weak_ptr<BattleView>& weak) {
  auto view = weak.lock();
  return view && view->alive() ? view : nullptr;
}

}  // namespace

RoundAnimationController::RoundAnimationController(BattleView* battleView) : BattleAnimationController(battleView) {
  // shared_from_this needs the view to be owned by a shared_ptr already, so a controller cannot be
  // made in the view's own constructor.
  if (battleView) _battleView = std::static_pointer_cast<BattleView>(battleView->shared_from_this());
}

std::shared_ptr<RoundAnimationController> RoundAnimationController::self() {
  return std::static_pointer_cast<RoundAnimationController>(shared_from_this());
}

void RoundAnimationController::after(double ms, std::function<void(RoundAnimationController&)> f) {
  auto me = self();
  rt::setTimeout(
      [me, f = std::move(f)] {
        // The table is tested when the timer fires, not when it is set, as it may go during the
        // wait.
        if (alive(me->_battleView)) f(*me);
      },
      ms);
}

void RoundAnimationController::start() {
  state(STATE_START);
  _playBattleAnimStart();
}

void RoundAnimationController::_playBattleAnimStart() {
  auto table = alive(_battleView);
  if (!table) {
    CToolLog::o()->warn("BattleAnimationController: no table to play the round on");
    return;
  }
  auto me = self();
  // Listening starts before playCardsOut, so an end sent within that call is heard too.
  table->addOnceListener(BattleEvent::One_Anim_End, rt::EventListener([me](rt::Event&) { me->_onPlayCardsOutEnd(); }));
  table->playCardsOut();
}

void RoundAnimationController::_onPlayCardsOutEnd() {
  after(500 / speed(), [](RoundAnimationController& c) { c._hideSelected(); });
}

void RoundAnimationController::_hideSelected() {
  auto card1 = _round ? cardView("card1_", _round->player1Choose()) : nullptr;
  auto choose2 = _round ? _round->player2Choose() : nullptr;
  auto card2 = cardView("card2_", choose2);
  // A missing round or choice also ends up here, because cardView answers null for it; both waits
  // are then skipped.
  if (!card1 || !card2) {
    // No view for a chosen card: the round goes straight on.
    CToolLog::o()->warn("BattleAnimationController: a chosen card has no view; the selection stays");
    _onHideSelectedEnd();
    return;
  }
  card2->soldierNum(choose2->soldierNum());
  auto me = self();
  auto left = std::make_shared<int>(2);
  auto done = [me, left] {
      // Both cards share this callback and its counter: the first call takes 2 to 1 and returns,
      // the second reaches 0 and goes on. A further call gives -1 and is ignored.
      if (--*left != 0) return;
    me->after(500 / speed(), [](RoundAnimationController& c) { c._onHideSelectedEnd(); });
  };
  card1->hideSelected(done);
  card2->hideSelected(done);
}

void RoundAnimationController::_onHideSelectedEnd() {
  if (state() != STATE_START) return;
  state(STATE_SKILL_BEFORE);
  _playSkillAnim();
}

void RoundAnimationController::_playSkillAnim() {
  auto table = alive(_battleView);
  if (!table) return;
  auto player = StepPlayerHooks::create(table.get());
  // Without a round the player gets an empty list rather than null.
  player->operations(_round ? _round->operations() : rt::Value::array());
  auto me = self();
  auto once = std::make_shared<bool>(false);
  // The operations and this listener must be in place before start(), which may already finish the
  // playback.
  player->addEventListener(BattleEvent::All_Skill_End, gpu::EventListener([me, once](gpu::Event&) {
                             if (*once) return;
                             *once = true;
                             me->_onAllSkillEnd();
                           }));
  player->start();
}

void RoundAnimationController::_onAllSkillEnd() {
  if (state() != STATE_SKILL_BEFORE) return;
  state(STATE_END);
  // With the table gone the tips are left alone, but end() still sends both events.
  _hideStrengthTip();
  end();
}

void RoundAnimationController::_hideStrengthTip() {
  if (!_round || !alive(_battleView)) return;
  auto card1 = cardView("card1_", _round->player1Choose());
  auto card2 = cardView("card2_", _round->player2Choose());
  // Tips are hidden on both cards or on neither.
  if (!card1 || !card2) return;
  card1->hideStrengthTip();
  card2->hideStrengthTip();
}

void RoundAnimationController::end() {
  CEventBus::sharedBus()->dispatchEventWith("KBattleNetCommandComplete");
  CEventBus::sharedBus()->dispatchEventWith("KBattleAllAnimEnd");
}

// ---------------------------------------------------------------- hooks

StepPlayerHooks& StepPlayerHooks::o() {
  return GameSlot::current().single<StepPlayerHooks>([] { return std::make_shared<StepPlayerHooks>(); });
}

// The prelude hook is asked first and only for its battle type, then the table hook. A hook that
// answers null passes the choice on, so a player always comes back.
std::shared_ptr<SkillAnimationController> StepPlayerHooks::create(BattleView* battleView) {
  auto& hooks = o();
  rt::Value params = BattleParams::params();
  if (hooks.guidePrelude && params.isObject() && rt::Value::looseEquals(params["battleType"], CBattleConsts::GuideLevel))
    if (auto player = hooks.guidePrelude(battleView)) return player;
  if (hooks.guideTable)
    if (auto player = hooks.guideTable(battleView)) return player;
  return std::make_shared<SkillStepPlayer>(battleView);
}

void installRoundPlayback() {
  auto& seams = BattleSeams::o();
  seams.skillAnimation = [](IBattleTable* table) -> std::shared_ptr<SkillAnimationController> {
    // A table that is no BattleView, or null, fails the cast and gets the base class player.
    if (auto* view = dynamic_cast<BattleView*>(table)) return StepPlayerHooks::create(view);
    return std::make_shared<SkillAnimationController>(table);
  };
  seams.battleAnimation = [](IBattleTable* table) -> std::shared_ptr<BattleAnimationController> {
    if (auto* view = dynamic_cast<BattleView*>(table)) return std::make_shared<RoundAnimationController>(view);
    return std::make_shared<BattleAnimationController>(table);
  };
}
