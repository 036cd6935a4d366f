// The first tutorial battle's round playback: the ordinary playback whose step player always is the
// tutorial's (SkillGuideController). That player stops twice for the guide: after the strength
// comparison (until the strength explanation is tapped) and before the round's first "Attack" trigger
// (until the attack explanation is tapped); later "Attack" triggers and every other step play at once.
#pragma once

#include "anim/RoundAnimationController.h"
#include "anim/SkillStepPlayer.h"

class IBattleTable;

class BattleGuideAnimationController : public RoundAnimationController {
 public:
  // table: the guided table (any other table plays nothing, as for a table that is gone).
  explicit BattleGuideAnimationController(IBattleTable* table);
  void _playSkillAnim() override;
};

class SkillGuideController : public SkillStepPlayer {
 public:
  static constexpr int ATTACK = 28;
  using SkillStepPlayer::SkillStepPlayer;
  bool guided() const { return _guided; }

  void _showTriggerAnimation(const rt::Value& opp) override;
  void _showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                        const std::shared_ptr<BattleCardView>& cardView2) override;

 protected:
  bool _guided = false;
};
