// The battle subsystem's modules and data modules, registered by name: the flow modules (flow/), the duel
// data module (model/), the battle movie (movie/) and the tutorial battles' modules (tutorial/).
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
#include "tutorial/CModuleBattleGuide.h"
