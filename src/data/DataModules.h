// The data subsystem's data modules, registered by name by the game's registrations.
#pragma once

#include "data/CDataCardStatistics.h"
#include "data/CDataCards.h"
#include "data/CDataDigInfo.h"
#include "data/CDataEventLog.h"
#include "data/CDataPublicConfig.h"
#include "data/CDataStory.h"
#include "data/CDataUserInfo.h"
#include "data/CSystemSetting.h"
