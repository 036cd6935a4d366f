// The home subsystem's resident modules, registered by name. The home screen's own module is
// CModuleMainSceneStarling; the chat window's is CModuleChat.
#pragma once

#include "home/CModuleChat.h"
#include "home/CModuleChatListener.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/CModuleSysMsgListener.h"
#include "kernel/CModuleBase.h"
