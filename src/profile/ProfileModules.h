// The profile subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModulePlayerInfo : public CModuleBase {
  KESTROVE_CLASS(CModulePlayerInfo, CModuleBase, "kestrove.profile")
 public:
  CModulePlayerInfo() : CModuleBase("CModulePlayerInfo") {}
};

class CModuleEditSignature : public CModuleBase {
  KESTROVE_CLASS(CModuleEditSignature, CModuleBase, "kestrove.profile")
 public:
  CModuleEditSignature() : CModuleBase("CModuleEditSignature") {}
};

class CModuleLevelListener : public CModuleBase {
  KESTROVE_CLASS(CModuleLevelListener, CModuleBase, "kestrove.profile")
 public:
  CModuleLevelListener() : CModuleBase("CModuleLevelListener") {}
};

class CModuleMenu : public CModuleBase {
  KESTROVE_CLASS(CModuleMenu, CModuleBase, "kestrove.profile")
 public:
  CModuleMenu() : CModuleBase("CModuleMenu") {}
};
