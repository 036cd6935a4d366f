// The profile subsystem's modules, registered by name.
#pragma once

#include "profile/CModuleEditSignature.h"
#include "profile/CModuleLevelListener.h"
#include "profile/CModuleMenu.h"
#include "profile/CModulePlayerInfo.h"
#include "services/FeatureServices.h"
