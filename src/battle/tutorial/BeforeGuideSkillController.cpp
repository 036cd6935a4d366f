/*
 * Plays a round's steps and pauses them where the level has something to explain. Each override
 * either starts an explanation and returns without calling the base, or falls through to it. The
 * explanation's callback later resumes the step, so a step goes on once, from one of the two
 * places. _waiting marks an explanation held by the table, which end must cancel.
 */
#include "tutorial/BeforeGuideSkillController.h"

#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "model/BattleConsts.h"
#include "tutorial/BeforeGuideBaseView.h"
#include "views/BattleCardView.h"

namespace beforeguide {

std::string SkillGuideController::level() {
  rt::Value params = BattleParams::params();
  // Missing params or a level that is not a string give an empty name, which matches none of the
  // levels below, so the round plays plainly.
  return params.isObject() && params["level"].isString() ? params["level"].toString() : std::string();
}

void SkillGuideController::end() {
  // Only a guide this player asked for is cancelled, and only before the base end has run, so a
  // repeated end leaves the table's guide alone.
  if (_waiting && !ended())
    if (auto guide = std::dynamic_pointer_cast<BattleGuideBaseView>(table())) guide->cancelGuide();
  _waiting = false;
  SkillStepPlayer::end();
}

void SkillGuideController::_showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                                            const std::shared_ptr<BattleCardView>& cardView2) {
  std::string at = level();
  auto guide = std::dynamic_pointer_cast<BattleGuideBaseView>(table());
  if ((at == "0-1-0" || at == "0-2-0") && guide) {
    std::weak_ptr<BattleCardView> weak1 = cardView1, weak2 = cardView2;
    // Set before the request, because a callback run at once clears it; setting it afterwards
    // would leave it true with nothing waiting.
    _waiting = true;
    bool offered = guide->showStrengthGuide(stepCallback([weak1, weak2](SkillStepPlayer& p) {
      static_cast<SkillGuideController&>(p)._waiting = false;
      if (auto a = weak1.lock()) a->hideStrengthExpression();
      if (auto b = weak2.lock()) b->hideStrengthExpression();
      p._onBattleSkillPlayEnd();
    }));
    // A false answer means the table has no explanation here, so the mark is taken back and the
    // base step plays.
    if (offered) return;
    _waiting = false;
  }
  SkillStepPlayer::_showCalStrengthAnimationPlayEnd(cardView1, cardView2);
}

void SkillGuideController::_showTriggerAnimation(const rt::Value& opp) {
  auto guide = std::dynamic_pointer_cast<BattleGuideBaseView>(table());
  if (!_guided && guide && level() == "0-4-0" && opp.isObject() && typeByValue(opp["type"]) == ATTACK) {
    _waiting = true;
    bool offered = guide->showPowerGuide(stepCallback([opp](SkillStepPlayer& p) {
      auto& me = static_cast<SkillGuideController&>(p);
      me._waiting = false;
      // Must be set before the call below, which enters this same method again: with it still
      // false the explanation would be asked for once more instead of the trigger playing.
      me._guided = true;
      me._showTriggerAnimation(opp);
    }));
    if (offered) return;
    _waiting = false;
  }
  SkillStepPlayer::_showTriggerAnimation(opp);
}

void SkillGuideController::_onBattleSkillPlayEnd() {
  if (ended()) return;
  // The step end passes here twice. The first pass sets _lifeExplained and returns, leaving the
  // wait and the drama to run; the drama's callback calls this method again, the flag skips the
  // block, and the base ends the step.
  if (!_lifeExplained && level() == "0-5-0" && BattleGuideBaseView::roundNum() == 1) {
    rt::Value opp = operations()[oppIndex()];
    rt::Value first = opp.isObject() && opp["target"].isArray() && opp["target"].size() > 0 ? opp["target"][0]
                                                                                            : rt::Value();
    if (opp.isObject() && opp["step"] == rt::Value("resolve") && first.isObject() && first.has("life")) {
      _lifeExplained = true;
      after(LIFE_WAIT_MS, [](SkillStepPlayer& p) {
        auto resume = static_cast<SkillGuideController&>(p).stepCallback(
            [](SkillStepPlayer& q) { q._onBattleSkillPlayEnd(); });
        rt::Value params = rt::Value::object({{"dramaID", LIFE_DRAMA}});
        params.set("callback", rt::Value::function([resume](const rt::ValueList&) -> rt::Value {
                     resume();
                     return rt::Value();
                   }));
        CEngine::enterModule(CModules::DRAMA, params);
      });
      return;
    }
  }
  // Cleared so that the next matching step in the round gets its own explanation.
  _lifeExplained = false;
  SkillStepPlayer::_onBattleSkillPlayEnd();
}

}  // namespace beforeguide
