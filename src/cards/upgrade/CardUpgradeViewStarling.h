// The GPU half of the card upgrade and awakening screens: the candidate list, the target's face and the
// experience bars. The host module shows it beside the display-list screen as one scene.
#pragma once

#include "ui/VUXSprite.h"

class CardUpgradeViewStarling : public VUXSprite {
  KESTROVE_CLASS(CardUpgradeViewStarling, VUXSprite, "kestrove.cards.upgrade")
 public:
  CardUpgradeViewStarling();
};
