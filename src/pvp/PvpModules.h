// The pvp subsystem's modules, registered by name: the hall, matchmaking, the free and ladder lobbies,
// the ladder ranking and rewards, the arena lobby, draft, deck editor and deck view, and the modules not
// built yet, which record their entries and do nothing else.
#pragma once

#include "kernel/CModuleBase.h"
#include "pvp/CModuleArenaCardEdit.h"
#include "pvp/CModuleArenaCardGroup.h"
#include "pvp/CModuleArenaDraw.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHall.h"
#include "pvp/CModuleHallArena.h"
#include "pvp/CModuleHallFree.h"
#include "pvp/CModuleHallLadder.h"
#include "pvp/CModuleHallLadderRank.h"
#include "pvp/CModuleHallLadderReward.h"
#include "startup/FeatureServices.h"

class CModuleArenaReward : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleArenaReward, CModuleBase, "kestrove.pvp")
 public:
  CModuleArenaReward() : CModuleRecordingPlaceholder("CModuleArenaReward") {}
};
