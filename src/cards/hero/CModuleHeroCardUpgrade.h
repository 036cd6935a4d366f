// The hero's skill-tree module: registered by name; it logs its lifecycle steps until its screen is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleHeroCardUpgrade : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardUpgrade, CModuleBase, "kestrove.cards")
 public:
  CModuleHeroCardUpgrade() : CModuleBase("CModuleHeroCardUpgrade") {}
};
