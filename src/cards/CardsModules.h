// The cards subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built; the card-capacity check
// (CModuleCardCountsCheck.h), the deck editor (CModuleCardEdit.h), the deck overview (CModuleCardGroup.h)
// and the card library (CModuleCardLib.h) are built; the upgrade host is in
// upgrade/CModuleCardUpgraderStarling.h; the hero card's modules are in hero/; the decomposition host
// is in workshop/CModuleDecomposeStarling.h, the fragment compose host in workshop/CModuleFragment.h.
#pragma once

#include "cards/CModuleCardCountsCheck.h"
#include "cards/CModuleCardEdit.h"
#include "cards/CModuleCardGroup.h"
#include "cards/CModuleCardLib.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"
