// The home subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleMainSceneStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleMainSceneStarling, CModuleBase, "kestrove.home")
 public:
  CModuleMainSceneStarling() : CModuleBase("CModuleMainSceneStarling") {}
};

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
