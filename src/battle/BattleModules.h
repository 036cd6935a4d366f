// The battle subsystem's modules and data modules, registered by name. The flow modules live in flow/;
// the rest log their lifecycle steps and do nothing else until their feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "flow/CModuleBattle.h"
#include "flow/CModuleBattleAccount.h"
#include "flow/CModuleBattleLoading.h"
#include "flow/CModuleBattleReady.h"
#include "flow/CModuleBattleRecovery.h"
#include "flow/CModuleBattleRule.h"
#include "flow/CModuleBattleSingle.h"
#include "model/CDataModuleDuel.h"
#include "movie/CModuleBattleMovie.h"

class CModuleBattleGuide : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleGuide, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleGuide() : CModuleBase("CModuleBattleGuide") {}
};

class CModuleBattleGuideLoading : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleGuideLoading, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleGuideLoading() : CModuleBase("CModuleBattleGuideLoading") {}
};

class CModuleBattleGuideReady : public CModuleBattleReady {
  KESTROVE_CLASS(CModuleBattleGuideReady, CModuleBattleReady, "kestrove.battle")
 public:
  CModuleBattleGuideReady() : CModuleBattleReady("CModuleBattleGuideReady") {}
};

class CModuleChooseHero : public CModuleBase {
  KESTROVE_CLASS(CModuleChooseHero, CModuleBase, "kestrove.battle")
 public:
  CModuleChooseHero() : CModuleBase("CModuleChooseHero") {}
};
