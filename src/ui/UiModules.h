// The ui subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleBlankLoading : public CModuleBase {
  KESTROVE_CLASS(CModuleBlankLoading, CModuleBase, "kestrove.ui")
 public:
  CModuleBlankLoading() : CModuleBase("CModuleBlankLoading") {}
};

class CModuleNetworkLoading : public CModuleBase {
  KESTROVE_CLASS(CModuleNetworkLoading, CModuleBase, "kestrove.ui")
 public:
  CModuleNetworkLoading() : CModuleBase("CModuleNetworkLoading") {}
};

class CModuleScrollSelector : public CModuleBase {
  KESTROVE_CLASS(CModuleScrollSelector, CModuleBase, "kestrove.ui")
 public:
  CModuleScrollSelector() : CModuleBase("CModuleScrollSelector") {}
};
