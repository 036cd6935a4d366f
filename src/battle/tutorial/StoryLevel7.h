// The story stage "1-7-1" while its guide is not done: the plain table (nothing hidden) whose
// controller, at the start of the player's choice in round 1, lays the tip "battleGuide1_1" (frame 11)
// over everything until it is tapped or the table switches to entrusting. Its rounds play with the
// plain step player.
#pragma once

#include <memory>

#include "tutorial/StoryGuideClip.h"
#include "tutorial/StoryLevelController.h"
#include "views/BattleView.h"

namespace levelguide::level7 {

class BattleGuideView : public BattleView {
  KESTROVE_CLASS(BattleGuideView, BattleView, "vuxt.game.ui.battle.levelguide.level7")
 public:
  static constexpr const char* GUIDE_ASSET = "battleGuide1_1";
  static constexpr int TIP_FRAME = 11;
  explicit BattleGuideView(std::shared_ptr<fl::DisplayObject> movieclip = nullptr);

  void lockMyCardRound1();
  void _entrust() override;
  void dispose() override;

  // The controller's hand-over, in the player's turn of round.
  void onPlayerStartChoose(int round) {
    if (round == 1) lockMyCardRound1();
  }

 protected:
  void _initView() override;

  newLevelGuide::GuideClipHold _hold{GUIDE_ASSET};
};

using BattleGuideController = newLevelGuide::StoryLevelController<BattleGuideView, false>;

}  // namespace levelguide::level7
