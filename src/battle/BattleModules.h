// The battle subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleBattle : public CModuleBase {
  KESTROVE_CLASS(CModuleBattle, CModuleBase, "kestrove.battle.CModuleBattle")
 public:
  CModuleBattle() : CModuleBase("CModuleBattle") {}
};

class CModuleBattleSingle : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleSingle, CModuleBase, "kestrove.battle.CModuleBattleSingle")
 public:
  CModuleBattleSingle() : CModuleBase("CModuleBattleSingle") {}
};

class CModuleBattleAccount : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleAccount, CModuleBase, "kestrove.battle.CModuleBattleAccount")
 public:
  CModuleBattleAccount() : CModuleBase("CModuleBattleAccount") {}
};

class CModuleBattleReady : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleReady, CModuleBase, "kestrove.battle.CModuleBattleReady")
 public:
  explicit CModuleBattleReady(std::string name = "CModuleBattleReady") : CModuleBase(std::move(name)) {}
};

class CModuleBattleLoading : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleLoading, CModuleBase, "kestrove.battle.CModuleBattleLoading")
 public:
  CModuleBattleLoading() : CModuleBase("CModuleBattleLoading") {}
};

class CModuleBattleRule : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleRule, CModuleBase, "kestrove.battle.CModuleBattleRule")
 public:
  CModuleBattleRule() : CModuleBase("CModuleBattleRule") {}
};

class CModuleBattleRecovery : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleRecovery, CModuleBase, "kestrove.battle.CModuleBattleRecovery")
 public:
  CModuleBattleRecovery() : CModuleBase("CModuleBattleRecovery") {}
};

class CDataModuleDuel : public CDataModuleBase {
  KESTROVE_CLASS(CDataModuleDuel, CDataModuleBase, "kestrove.battle.CDataModuleDuel")
 public:
  CDataModuleDuel() : CDataModuleBase("CDataModuleDuel") {}
};

class CModuleBattleGuide : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleGuide, CModuleBase, "kestrove.battle.CModuleBattleGuide")
 public:
  CModuleBattleGuide() : CModuleBase("CModuleBattleGuide") {}
};

class CModuleBattleGuideLoading : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleGuideLoading, CModuleBase, "kestrove.battle.CModuleBattleGuideLoading")
 public:
  CModuleBattleGuideLoading() : CModuleBase("CModuleBattleGuideLoading") {}
};

class CModuleBattleGuideReady : public CModuleBattleReady {
  KESTROVE_CLASS(CModuleBattleGuideReady, CModuleBattleReady, "kestrove.battle.CModuleBattleGuideReady")
 public:
  CModuleBattleGuideReady() : CModuleBattleReady("CModuleBattleGuideReady") {}
};

class CModuleChooseHero : public CModuleBase {
  KESTROVE_CLASS(CModuleChooseHero, CModuleBase, "kestrove.battle.CModuleChooseHero")
 public:
  CModuleChooseHero() : CModuleBase("CModuleChooseHero") {}
};

class CModuleBattleMovie : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleMovie, CModuleBase, "kestrove.battle.CModuleBattleMovie")
 public:
  CModuleBattleMovie() : CModuleBase("CModuleBattleMovie") {}
};
