// The kernel subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleSound : public CModuleBase {
  KESTROVE_CLASS(CModuleSound, CModuleBase, "kestrove.kernel")
 public:
  CModuleSound() : CModuleBase("CModuleSound") {}
};
