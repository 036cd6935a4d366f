// The startup subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "startup/CModuleGameInit.h"

class CModuleVUXPic : public CModuleBase {
  KESTROVE_CLASS(CModuleVUXPic, CModuleBase, "kestrove.startup")
 public:
  CModuleVUXPic() : CModuleBase("CModuleVUXPic") {}
};

class CModuleLogo : public CModuleBase {
  KESTROVE_CLASS(CModuleLogo, CModuleBase, "kestrove.startup")
 public:
  CModuleLogo() : CModuleBase("CModuleLogo") {}
};

class CModuleLoadingAndUpdate : public CModuleBase {
  KESTROVE_CLASS(CModuleLoadingAndUpdate, CModuleBase, "kestrove.startup")
 public:
  CModuleLoadingAndUpdate() : CModuleBase("CModuleLoadingAndUpdate") {}
};

class CModuleWakeup : public CModuleBase {
  KESTROVE_CLASS(CModuleWakeup, CModuleBase, "kestrove.startup")
 public:
  CModuleWakeup() : CModuleBase("CModuleWakeup") {}
};
