// The shop subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleEnergy : public CModuleBase {
  KESTROVE_CLASS(CModuleEnergy, CModuleBase, "kestrove.shop")
 public:
  CModuleEnergy() : CModuleBase("CModuleEnergy") {}
};

class CModuleShop : public CModuleBase {
  KESTROVE_CLASS(CModuleShop, CModuleBase, "kestrove.shop")
 public:
  CModuleShop() : CModuleBase("CModuleShop") {}
};

class CModuleShopB : public CModuleBase {
  KESTROVE_CLASS(CModuleShopB, CModuleBase, "kestrove.shop")
 public:
  CModuleShopB() : CModuleBase("CModuleShopB") {}
};

class CModuleVip : public CModuleBase {
  KESTROVE_CLASS(CModuleVip, CModuleBase, "kestrove.shop")
 public:
  CModuleVip() : CModuleBase("CModuleVip") {}
};

class CModuleVipListener : public CModuleBase {
  KESTROVE_CLASS(CModuleVipListener, CModuleBase, "kestrove.shop")
 public:
  CModuleVipListener() : CModuleBase("CModuleVipListener") {}
};

class CModuleIAP : public CModuleBase {
  KESTROVE_CLASS(CModuleIAP, CModuleBase, "kestrove.shop")
 public:
  CModuleIAP() : CModuleBase("CModuleIAP") {}
};
