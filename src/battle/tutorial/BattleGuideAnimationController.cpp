/*
 * Plays a round's skills with two stops for the tutorial. _playSkillAnim gives the round's
 * operations to a new SkillGuideController and goes on when that reports its end. At each stop the
 * player hands the guide view a callback and returns, so playback rests until the callback takes
 * it up again; with a table that is no BattleGuideView both steps run as in the base.
 */
#include "tutorial/BattleGuideAnimationController.h"

#include "kernel/CToolLog.h"
#include "model/SkillConsts.h"
#include "tutorial/BattleGuideView.h"
#include "views/BattleCardView.h"

BattleGuideAnimationController::BattleGuideAnimationController(IBattleTable* table)
    : RoundAnimationController(dynamic_cast<BattleView*>(table)) {}

void BattleGuideAnimationController::_playSkillAnim() {
  auto table = _battleView.lock();
  if (!table || !table->alive()) return;
  auto player = std::make_shared<SkillGuideController>(table.get());
  player->operations(_round ? _round->operations() : rt::Value::array());
  auto me = self();
  // Shared by all copies of the listener, so a repeated end event cannot finish the round twice.
  auto once = std::make_shared<bool>(false);
  player->addEventListener(BattleEvent::All_Skill_End, gpu::EventListener([me, once](gpu::Event&) {
                             if (*once) return;
                             *once = true;
                             me->_onAllSkillEnd();
                           }));
  // Started after the listener is set, so an end raised during the start is heard too.
  player->start();
}

void SkillGuideController::_showTriggerAnimation(const rt::Value& opp) {
  auto guide = std::dynamic_pointer_cast<BattleGuideView>(table());
  // _guided belongs to the player, and each playback makes a new one, so the stop can come once
  // per round. The callback sets it before calling this method again with the same operation;
  // otherwise the second pass would open the explanation again.
  if (!_guided && guide && typeByValue(opp["type"]) == ATTACK) {
    guide->showAttackGuide(stepCallback([opp](SkillStepPlayer& p) {
      auto& me = static_cast<SkillGuideController&>(p);
      me._guided = true;
      me._showTriggerAnimation(opp);
    }));
    return;
  }
  SkillStepPlayer::_showTriggerAnimation(opp);
}

void SkillGuideController::_showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                                            const std::shared_ptr<BattleCardView>& cardView2) {
  auto guide = std::dynamic_pointer_cast<BattleGuideView>(table());
  if (!guide) {
    CToolLog::o()->debug("SkillGuideController: no guided table; the comparison ends as usual");
    SkillStepPlayer::_showCalStrengthAnimationPlayEnd(cardView1, cardView2);
    return;
  }
  // The cards may go away while the explanation waits for its tap. Hiding is then skipped, but the
  // step's end is still reported and the playback moves on.
  std::weak_ptr<BattleCardView> weak1 = cardView1, weak2 = cardView2;
  guide->showStrengthGuide(stepCallback([weak1, weak2](SkillStepPlayer& p) {
    if (auto a = weak1.lock()) a->hideStrengthExpression();
    if (auto b = weak2.lock()) b->hideStrengthExpression();
    p._onBattleSkillPlayEnd();
  }));
}
