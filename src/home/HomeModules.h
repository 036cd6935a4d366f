// The home subsystem's resident modules that are still to be built, registered by name. Each one logs
// its lifecycle steps and does nothing else until its feature is built. The home screen's own module
// is CModuleMainSceneStarling.
#pragma once

#include "home/CModuleMainSceneStarling.h"
#include "kernel/CModuleBase.h"

class CModuleSysMsgListener : public CModuleBase {
  KESTROVE_CLASS(CModuleSysMsgListener, CModuleBase, "kestrove.home")
 public:
  CModuleSysMsgListener() : CModuleBase("CModuleSysMsgListener") {}
};

class CModuleChat : public CModuleBase {
  KESTROVE_CLASS(CModuleChat, CModuleBase, "kestrove.home")
 public:
  CModuleChat() : CModuleBase("CModuleChat") {}
};

class CModuleChatListener : public CModuleBase {
  KESTROVE_CLASS(CModuleChatListener, CModuleBase, "kestrove.home")
 public:
  CModuleChatListener() : CModuleBase("CModuleChatListener") {}
};
