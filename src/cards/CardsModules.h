// The cards subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built; the card-capacity check
// (CModuleCardCountsCheck.h), the deck editor (CModuleCardEdit.h) the deck overview
// (CModuleCardGroup.h) and the card library (CModuleCardLib.h) are built.
#pragma once

#include "cards/CModuleCardCountsCheck.h"
#include "cards/CModuleCardEdit.h"
#include "cards/CModuleCardGroup.h"
#include "cards/CModuleCardLib.h"
#include "kernel/CModuleBase.h"

class CModuleCardShow : public CModuleBase {
  KESTROVE_CLASS(CModuleCardShow, CModuleBase, "kestrove.cards")
 public:
  CModuleCardShow() : CModuleBase("CModuleCardShow") {}
};

class CModuleHandbook : public CModuleBase {
  KESTROVE_CLASS(CModuleHandbook, CModuleBase, "kestrove.cards")
 public:
  CModuleHandbook() : CModuleBase("CModuleHandbook") {}
};

class CModuleCardUpgraderStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleCardUpgraderStarling, CModuleBase, "kestrove.cards")
 public:
  CModuleCardUpgraderStarling() : CModuleBase("CModuleCardUpgraderStarling") {}
};

class CModuleFragment : public CModuleBase {
  KESTROVE_CLASS(CModuleFragment, CModuleBase, "kestrove.cards")
 public:
  CModuleFragment() : CModuleBase("CModuleFragment") {}
};

class CModuleDecomposeStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleDecomposeStarling, CModuleBase, "kestrove.cards")
 public:
  CModuleDecomposeStarling() : CModuleBase("CModuleDecomposeStarling") {}
};

class CModuleHeroCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardEdit, CModuleBase, "kestrove.cards")
 public:
  CModuleHeroCardEdit() : CModuleBase("CModuleHeroCardEdit") {}
};

class CModuleHeroCardUpgrade : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardUpgrade, CModuleBase, "kestrove.cards")
 public:
  CModuleHeroCardUpgrade() : CModuleBase("CModuleHeroCardUpgrade") {}
};
