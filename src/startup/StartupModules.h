// The startup subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleVUXPic : public CModuleBase {
  KESTROVE_CLASS(CModuleVUXPic, CModuleBase, "kestrove.startup.CModuleVUXPic")
 public:
  CModuleVUXPic() : CModuleBase("CModuleVUXPic") {}
};

class CModuleLogo : public CModuleBase {
  KESTROVE_CLASS(CModuleLogo, CModuleBase, "kestrove.startup.CModuleLogo")
 public:
  CModuleLogo() : CModuleBase("CModuleLogo") {}
};

class CModuleLoadingAndUpdate : public CModuleBase {
  KESTROVE_CLASS(CModuleLoadingAndUpdate, CModuleBase, "kestrove.startup.CModuleLoadingAndUpdate")
 public:
  CModuleLoadingAndUpdate() : CModuleBase("CModuleLoadingAndUpdate") {}
};

class CModuleGameInit : public CModuleBase {
  KESTROVE_CLASS(CModuleGameInit, CModuleBase, "kestrove.startup.CModuleGameInit")
 public:
  CModuleGameInit() : CModuleBase("CModuleGameInit") {}
};

class CModuleWakeup : public CModuleBase {
  KESTROVE_CLASS(CModuleWakeup, CModuleBase, "kestrove.startup.CModuleWakeup")
 public:
  CModuleWakeup() : CModuleBase("CModuleWakeup") {}
};
