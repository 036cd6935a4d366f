// The session subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "session/CDataAuth.h"
#include "session/CDataDeviceInfo.h"
#include "session/CModuleConnectServer.h"

class CModuleLogin : public CModuleBase {
  KESTROVE_CLASS(CModuleLogin, CModuleBase, "kestrove.session")
 public:
  CModuleLogin() : CModuleBase("CModuleLogin") {}
};


class CModuleRoleInit : public CModuleBase {
  KESTROVE_CLASS(CModuleRoleInit, CModuleBase, "kestrove.session")
 public:
  CModuleRoleInit() : CModuleBase("CModuleRoleInit") {}
};

