// The ui subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built. The waiting overlays are in
// common/LoadingModules.h.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleScrollSelector : public CModuleBase {
  KESTROVE_CLASS(CModuleScrollSelector, CModuleBase, "kestrove.ui")
 public:
  CModuleScrollSelector() : CModuleBase("CModuleScrollSelector") {}
};
