// The first tutorial battle's end gate: the ordinary end gate's drawing; its closing callback leaves the
// tutorial battle.
#pragma once

#include "views/SBattleGateEndSprite.h"

class BattleGuideGateEndView : public SBattleGateEndSprite {
  KESTROVE_CLASS(BattleGuideGateEndView, SBattleGateEndSprite, "vuxt.game.ui.battle.guide")
 public:
  explicit BattleGuideGateEndView(std::function<void()> onClosed) : SBattleGateEndSprite(std::move(onClosed)) {}
};
