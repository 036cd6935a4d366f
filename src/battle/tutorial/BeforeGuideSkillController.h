// The round playback of every prelude fight (battle type 7, any level): the ordinary step player, which
// halts where the level's script explains the round.
//   "0-1-0", "0-2-0": at the end of every strength comparison the table's strength explanation; its tap
//     hides both strength expressions and ends the step.
//   "0-4-0": before the round's first "Attack" trigger (28) the power explanation; then it plays.
//   "0-5-0", round 1: after each "resolve" step whose first target has a "life" of its own, 1000 ms
//     (not scaled by the battle speed), drama 484, then the step ends.
// A new player plays each round, so the power explanation comes once a round. A playback that ends while
// an explanation it asked for waits takes the guide clip off and drops its click.
#pragma once

#include <memory>

#include "anim/SkillStepPlayer.h"

class BattleView;

namespace beforeguide {

class SkillGuideController : public SkillStepPlayer {
 public:
  static constexpr int ATTACK = 28;
  static constexpr int LIFE_DRAMA = 484;
  static constexpr double LIFE_WAIT_MS = 1000;

  using SkillStepPlayer::SkillStepPlayer;
  bool guided() const { return _guided; }

  void end() override;
  void _showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                        const std::shared_ptr<BattleCardView>& cardView2) override;
  void _showTriggerAnimation(const rt::Value& opp) override;
  void _onBattleSkillPlayEnd() override;

 protected:
  static std::string level();
  bool _guided = false;
  // An explanation of this player waits on the table.
  bool _waiting = false;
  // The step ended by the life explanation (so the base end runs once it is over).
  bool _lifeExplained = false;
};

}  // namespace beforeguide
