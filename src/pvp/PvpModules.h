// The pvp subsystem's modules, registered by name: the hall, matchmaking, the free and ladder lobbies,
// the ladder ranking and rewards, the arena lobby, draft, deck editor, deck view and rewards.
#pragma once

#include "kernel/CModuleBase.h"
#include "pvp/CModuleArenaCardEdit.h"
#include "pvp/CModuleArenaCardGroup.h"
#include "pvp/CModuleArenaDraw.h"
#include "pvp/CModuleArenaReward.h"
#include "pvp/CModuleBattleDouble.h"
#include "pvp/CModuleHall.h"
#include "pvp/CModuleHallArena.h"
#include "pvp/CModuleHallFree.h"
#include "pvp/CModuleHallLadder.h"
#include "pvp/CModuleHallLadderRank.h"
#include "pvp/CModuleHallLadderReward.h"
