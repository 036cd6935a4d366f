// The startup subsystem's modules, registered by name. The splash, logo and loading modules have
// headers of their own; each one here logs its lifecycle steps and does nothing else until its feature
// is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "startup/CModuleGameInit.h"
#include "startup/CModuleLoadingAndUpdate.h"
#include "startup/CModuleVUXPic.h"

class CModuleWakeup : public CModuleBase {
  KESTROVE_CLASS(CModuleWakeup, CModuleBase, "kestrove.startup")
 public:
  CModuleWakeup() : CModuleBase("CModuleWakeup") {}
};
