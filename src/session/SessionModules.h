// The session subsystem's modules and data modules, registered by name.
#pragma once

#include "kernel/CModuleBase.h"
#include "session/CDataAuth.h"
#include "session/CDataDeviceInfo.h"
#include "session/CModuleConnectServer.h"
