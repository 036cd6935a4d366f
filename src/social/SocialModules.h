// The social subsystem's modules, registered by name: the friends module, the player card and the
// mailbox.
#pragma once

#include "kernel/CModuleBase.h"
#include "social/CModuleFriend.h"
#include "social/CModuleMail.h"
#include "social/CModuleUserInfo.h"
#include "services/FeatureServices.h"
