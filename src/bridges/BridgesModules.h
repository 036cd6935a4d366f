// The bridges subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleShareWeibo : public CModuleBase {
  KESTROVE_CLASS(CModuleShareWeibo, CModuleBase, "kestrove.bridges")
 public:
  CModuleShareWeibo() : CModuleBase("CModuleShareWeibo") {}
};

class CModuleLocalNotification : public CModuleBase {
  KESTROVE_CLASS(CModuleLocalNotification, CModuleBase, "kestrove.bridges")
 public:
  CModuleLocalNotification() : CModuleBase("CModuleLocalNotification") {}
  // Subscribes the module to "KActivate", "KDeactivate" and "KDataDigInfo" on the bus.
  void addEventListener();
  // While true, going to the background schedules nothing; cleared on every activate.
  static inline bool SWITCH_ACITIVITY = false;
};

class CModulePushNotification : public CModuleBase {
  KESTROVE_CLASS(CModulePushNotification, CModuleBase, "kestrove.bridges")
 public:
  CModulePushNotification() : CModuleBase("CModulePushNotification") {}
};

class CModuleMemWarn : public CModuleBase {
  KESTROVE_CLASS(CModuleMemWarn, CModuleBase, "kestrove.bridges")
 public:
  CModuleMemWarn() : CModuleBase("CModuleMemWarn") {}
};

class CModuleUmengPay : public CModuleBase {
  KESTROVE_CLASS(CModuleUmengPay, CModuleBase, "kestrove.bridges")
 public:
  CModuleUmengPay() : CModuleBase("CModuleUmengPay") {}
};

class CModuleGetui : public CModuleBase {
  KESTROVE_CLASS(CModuleGetui, CModuleBase, "kestrove.bridges")
 public:
  CModuleGetui() : CModuleBase("CModuleGetui") {}
};
