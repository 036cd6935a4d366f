// The profile subsystem's modules, registered by name. The ones not built yet log their lifecycle steps
// and do nothing else.
#pragma once

#include "kernel/CModuleBase.h"
#include "profile/CModuleEditSignature.h"
#include "profile/CModuleLevelListener.h"
#include "profile/CModulePlayerInfo.h"
#include "startup/FeatureServices.h"

class CModuleMenu : public CModuleBase {
  KESTROVE_CLASS(CModuleMenu, CModuleBase, "kestrove.profile")
 public:
  CModuleMenu() : CModuleBase("CModuleMenu") {}
};
