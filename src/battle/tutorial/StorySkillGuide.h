// The guided story stages' round playback (a new one per round, for the story tables outside the
// prelude fights): at "1-1-1" every "Attack" trigger reports "EVENT_BEGIN_1_ANIM_END" and every
// strength comparison ends through the table's strength explanation; at "1-2-1" the first "Attack" of
// the round waits for the power explanation; at "1-4-1" the first "SubLifeContLimit" of round 1 waits
// for the skill explanation; at "1-3-1", in round 1, a resolve step whose first target changes a life
// is followed, 1000 ms later (whatever the battle speed), by voice 9 and click guide 23.
//
// The player's own click guide shares the table's clip; when the playback ends the player takes off
// what it showed and drops the click it armed.
#pragma once

#include <functional>
#include <memory>

#include "anim/SkillStepPlayer.h"
#include "tutorial/StoryGuideClip.h"

namespace newLevelGuide {

class SkillGuideController : public SkillStepPlayer {
 public:
  static constexpr int ATTACK = 28;
  static constexpr int SUB_LIFE_CONT_LIMIT = 25;
  static constexpr double LIFE_WAIT_MS = 1000;

  explicit SkillGuideController(BattleView* battleView);
  ~SkillGuideController() override;
  bool guided() const { return _guided; }

  void _showCalStrengthAnimationPlayEnd(const std::shared_ptr<BattleCardView>& cardView1,
                                        const std::shared_ptr<BattleCardView>& cardView2) override;
  void _showTriggerAnimation(const rt::Value& opp) override;
  void _onBattleSkillPlayEnd() override;
  void end() override;

  void showClickGuide(int frame, std::function<void()> callback = nullptr);
  void hideGuide();

 protected:
  bool _guided = false;
  GuideClipHold _hold;
};

// Makes story tables (outside the prelude fights) play their rounds with SkillGuideController.
void installStorySkillGuide();

}  // namespace newLevelGuide
