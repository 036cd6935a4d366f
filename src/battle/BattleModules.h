// The battle subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "model/CDataModuleDuel.h"

class CModuleBattle : public CModuleBase {
  KESTROVE_CLASS(CModuleBattle, CModuleBase, "kestrove.battle")
 public:
  CModuleBattle() : CModuleBase("CModuleBattle") {}
};

class CModuleBattleSingle : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleSingle, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleSingle() : CModuleBase("CModuleBattleSingle") {}
};

class CModuleBattleAccount : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleAccount, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleAccount() : CModuleBase("CModuleBattleAccount") {}
};

class CModuleBattleReady : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleReady, CModuleBase, "kestrove.battle")
 public:
  explicit CModuleBattleReady(std::string name = "CModuleBattleReady") : CModuleBase(std::move(name)) {}
};

class CModuleBattleLoading : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleLoading, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleLoading() : CModuleBase("CModuleBattleLoading") {}
};

class CModuleBattleRule : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleRule, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleRule() : CModuleBase("CModuleBattleRule") {}
};

class CModuleBattleRecovery : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleRecovery, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleRecovery() : CModuleBase("CModuleBattleRecovery") {}
};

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

class CModuleBattleMovie : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleMovie, CModuleBase, "kestrove.battle")
 public:
  CModuleBattleMovie() : CModuleBase("CModuleBattleMovie") {}
};
