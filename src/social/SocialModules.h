// The social subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "social/CModuleFriend.h"
#include "startup/FeatureServices.h"

class CModuleMail : public CModuleBase {
  KESTROVE_CLASS(CModuleMail, CModuleBase, "kestrove.social")
 public:
  CModuleMail() : CModuleBase("CModuleMail") {}
};

// Another player's profile, not built yet: entries are recorded ({uid}).
class CModuleUserInfo : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleUserInfo, CModuleBase, "kestrove.social")
 public:
  CModuleUserInfo() : CModuleRecordingPlaceholder("CModuleUserInfo") {}
};
