// The profile subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "startup/FeatureServices.h"

// The player's own profile, not built yet: entries are recorded ({noEdit}).
class CModulePlayerInfo : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModulePlayerInfo, CModuleBase, "kestrove.profile")
 public:
  CModulePlayerInfo() : CModuleRecordingPlaceholder("CModulePlayerInfo") {}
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
