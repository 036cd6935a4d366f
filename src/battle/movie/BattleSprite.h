// The common base of the battle movie's sprites (soldiers, towers, heroes): a view sprite with no name
// and no parameters.
#pragma once

#include "ui/VUXSprite.h"

class BattleSprite : public VUXSprite {
  KESTROVE_CLASS(BattleSprite, VUXSprite, "vuxt.game.ui.battleMovie")
 public:
  BattleSprite() : VUXSprite("", nullptr) {}
};
