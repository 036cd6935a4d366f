// The pvp subsystem's modules, registered by name: the hall, matchmaking, the free and ladder lobbies,
// the ladder ranking and rewards, and the modules not built yet, which log their lifecycle steps and
// do nothing else.
#pragma once

#include "kernel/CModuleBase.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHall.h"
#include "pvp/CModuleHallFree.h"
#include "pvp/CModuleHallLadder.h"
#include "pvp/CModuleHallLadderRank.h"
#include "pvp/CModuleHallLadderReward.h"

class CModuleHallArena : public CModuleBase {
  KESTROVE_CLASS(CModuleHallArena, CModuleBase, "kestrove.pvp")
 public:
  CModuleHallArena() : CModuleBase("CModuleHallArena") {}
};

class CModuleArenaDraw : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaDraw, CModuleBase, "kestrove.pvp")
 public:
  CModuleArenaDraw() : CModuleBase("CModuleArenaDraw") {}
};

class CModuleArenaCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaCardEdit, CModuleBase, "kestrove.pvp")
 public:
  CModuleArenaCardEdit() : CModuleBase("CModuleArenaCardEdit") {}
};

class CModuleArenaCardGroup : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaCardGroup, CModuleBase, "kestrove.pvp")
 public:
  CModuleArenaCardGroup() : CModuleBase("CModuleArenaCardGroup") {}
};

class CModuleArenaReward : public CModuleBase {
  KESTROVE_CLASS(CModuleArenaReward, CModuleBase, "kestrove.pvp")
 public:
  CModuleArenaReward() : CModuleBase("CModuleArenaReward") {}
};
