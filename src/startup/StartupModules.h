// The startup subsystem's modules, registered by name; each has a header of its own.
#pragma once

#include "kernel/CModuleBase.h"
#include "startup/CModuleGameInit.h"
#include "startup/CModuleLoadingAndUpdate.h"
#include "startup/CModuleVUXPic.h"
#include "startup/CModuleWakeup.h"
