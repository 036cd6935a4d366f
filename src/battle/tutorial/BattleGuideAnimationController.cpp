#include "tutorial/BattleGuideAnimationController.h"

#include "views/BattleView.h"

BattleGuideAnimationController::BattleGuideAnimationController(IBattleTable* table)
    : RoundAnimationController(dynamic_cast<BattleView*>(table)) {}
