// The first tutorial battle's round playback: the ordinary playback of a round's end on the guided table.
#pragma once

#include "anim/RoundAnimationController.h"

class IBattleTable;

class BattleGuideAnimationController : public RoundAnimationController {
 public:
  // table: the guided table (any other table plays nothing and completes as the ordinary one does).
  explicit BattleGuideAnimationController(IBattleTable* table);
};
