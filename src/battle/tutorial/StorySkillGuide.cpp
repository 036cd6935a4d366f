/*
 * Plays a guided stage's round through SkillStepPlayer and stops it at chosen steps for an
 * explanation. Each override checks the stage and the kind of step, then gives the table or its
 * own click guide a callback and returns without calling the base, so the round stands still until
 * that callback runs. When no explanation applies, or the table's method returns false, the step
 * goes straight on to the base. The install function makes these players for guided tables.
 */
#include "tutorial/StorySkillGuide.h"

#include "anim/RoundAnimationController.h"
#include "extensions/UmengameManager.h"
#include "model/BattleConsts.h"
#include "model/Round.h"
#include "tutorial/StoryGuideBaseView.h"
#include "views/BattleCardView.h"

namespace newLevelGuide {

SkillGuideController::SkillGuideController(BattleView* battleView)
    : SkillStepPlayer(battleView), _hold(BattleGuideBaseView::GUIDE_ASSET) {}

SkillGuideController::~SkillGuideController() = default;

// The callback takes over the ending: it hides both expressions, then calls _onBattleSkillPlayEnd
// itself. It holds the cards weakly because they may be gone before the player finishes reading.
void SkillGuideController::_showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                                            const std::shared_ptr<BattleCardView>& cardView2) {
  auto view = std::dynamic_pointer_cast<BattleGuideBaseView>(table());
  std::weak_ptr<BattleCardView> weak1 = cardView1, weak2 = cardView2;
  auto then = stepCallback([weak1, weak2](SkillStepPlayer& p) {
    if (auto a = weak1.lock()) a->hideStrengthExpression();
    if (auto b = weak2.lock()) b->hideStrengthExpression();
    p._onBattleSkillPlayEnd();
  });
  if (view && BattleGuideBaseView::level() == "1-1-1" && view->showStrengthGuide(then)) return;
  SkillStepPlayer::_showCalStrengthAnimationPlayEnd(cardView1, cardView2);
}

// The callback sets _guided before it calls this method again with the same step, so the second
// pass skips the explanations and reaches the base. Without the flag the same explanation would
// open again. At "1-1-1" nothing here sets it, so each attack there is reported.
void SkillGuideController::_showTriggerAnimation(const rt::Value& opp) {
  std::string level = BattleGuideBaseView::level();
  auto type = typeByValue(opp["type"]);
  if (!_guided && level == "1-1-1" && type == ATTACK) UmengameManager::Event("EVENT_BEGIN_1_ANIM_END");
  auto view = std::dynamic_pointer_cast<BattleGuideBaseView>(table());
  if (!_guided && view) {
    auto again = stepCallback([opp](SkillStepPlayer& p) {
      auto& me = static_cast<SkillGuideController&>(p);
      me._guided = true;
      me._showTriggerAnimation(opp);
    });
    if (level == "1-2-1" && type == ATTACK && view->showPowerGuide(again)) return;
    auto round = BattleGuideBaseView::currentRound();
    if (level == "1-4-1" && type == SUB_LIFE_CONT_LIMIT && round && round->roundNum() == 1 &&
        view->showSkillGuide(again))
      return;
  }
  SkillStepPlayer::_showTriggerAnimation(opp);
}

// The target may be a list or a single record; only the first entry of a list is looked at.
void SkillGuideController::_onBattleSkillPlayEnd() {
  if (!_ended && BattleGuideBaseView::level() == "1-3-1") {
    auto round = BattleGuideBaseView::currentRound();
    rt::Value op = _operations[_oppIndex];
    rt::Value target = op.isObject() ? op["target"] : rt::Value();
    rt::Value first = target.isArray() ? target[0] : target;
    if (round && round->roundNum() == 1 && op.isObject() && op["step"] == rt::Value("resolve") &&
        first.isObject() && !first.isArray() && first.has("life")) {
      after(LIFE_WAIT_MS, [](SkillStepPlayer& p) {
        auto& me = static_cast<SkillGuideController&>(p);
        auto view = me.table();
        if (!view || !view->alive()) return;  // the battle went during the wait
        GuideController::playGuideSound(9);
        // The base version is named outright: a virtual call would run the test above again and
        // could bring the guide back instead of ending the step.
        me.showClickGuide(23, me.stepCallback([](SkillStepPlayer& q) {
          static_cast<SkillGuideController&>(q).hideGuide();
          q.SkillStepPlayer::_onBattleSkillPlayEnd();
        }));
      });
      return;
    }
  }
  SkillStepPlayer::_onBattleSkillPlayEnd();
}

void SkillGuideController::showClickGuide(int frame, std::function<void()> callback) {
  _hold.clickGuide(frame, std::move(callback));
}

void SkillGuideController::hideGuide() { _hold.hide(); }

void SkillGuideController::end() {
  SkillStepPlayer::end();
  _hold.release();
}

// The factory returns null for a prelude fight or a table that is not a guided one. Parameters
// that are no object do not count as a prelude.
void installStorySkillGuide() {
  StepPlayerHooks::o().guideTable = [](BattleView* view) -> std::shared_ptr<SkillAnimationController> {
    rt::Value params = BattleParams::params();
    bool prelude = params.isObject() && rt::Value::looseEquals(params["battleType"], CBattleConsts::GuideLevel);
    if (prelude || !dynamic_cast<BattleGuideBaseView*>(view)) return nullptr;
    return std::make_shared<SkillGuideController>(view);
  };
}

}  // namespace newLevelGuide
