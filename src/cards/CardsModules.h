// The cards subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleCardShow : public CModuleBase {
  KESTROVE_CLASS(CModuleCardShow, CModuleBase, "kestrove.cards.CModuleCardShow")
 public:
  CModuleCardShow() : CModuleBase("CModuleCardShow") {}
};

class CModuleHandbook : public CModuleBase {
  KESTROVE_CLASS(CModuleHandbook, CModuleBase, "kestrove.cards.CModuleHandbook")
 public:
  CModuleHandbook() : CModuleBase("CModuleHandbook") {}
};

class CModuleCardGroup : public CModuleBase {
  KESTROVE_CLASS(CModuleCardGroup, CModuleBase, "kestrove.cards.CModuleCardGroup")
 public:
  CModuleCardGroup() : CModuleBase("CModuleCardGroup") {}
};

class CModuleCardLib : public CModuleBase {
  KESTROVE_CLASS(CModuleCardLib, CModuleBase, "kestrove.cards.CModuleCardLib")
 public:
  CModuleCardLib() : CModuleBase("CModuleCardLib") {}
};

class CModuleCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleCardEdit, CModuleBase, "kestrove.cards.CModuleCardEdit")
 public:
  CModuleCardEdit() : CModuleBase("CModuleCardEdit") {}
};

class CModuleCardCountsCheck : public CModuleBase {
  KESTROVE_CLASS(CModuleCardCountsCheck, CModuleBase, "kestrove.cards.CModuleCardCountsCheck")
 public:
  CModuleCardCountsCheck() : CModuleBase("CModuleCardCountsCheck") {}
};

class CModuleCardUpgraderStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleCardUpgraderStarling, CModuleBase, "kestrove.cards.CModuleCardUpgraderStarling")
 public:
  CModuleCardUpgraderStarling() : CModuleBase("CModuleCardUpgraderStarling") {}
};

class CModuleFragment : public CModuleBase {
  KESTROVE_CLASS(CModuleFragment, CModuleBase, "kestrove.cards.CModuleFragment")
 public:
  CModuleFragment() : CModuleBase("CModuleFragment") {}
};

class CModuleDecomposeStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleDecomposeStarling, CModuleBase, "kestrove.cards.CModuleDecomposeStarling")
 public:
  CModuleDecomposeStarling() : CModuleBase("CModuleDecomposeStarling") {}
};

class CModuleHeroCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardEdit, CModuleBase, "kestrove.cards.CModuleHeroCardEdit")
 public:
  CModuleHeroCardEdit() : CModuleBase("CModuleHeroCardEdit") {}
};

class CModuleHeroCardUpgrade : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardUpgrade, CModuleBase, "kestrove.cards.CModuleHeroCardUpgrade")
 public:
  CModuleHeroCardUpgrade() : CModuleBase("CModuleHeroCardUpgrade") {}
};
