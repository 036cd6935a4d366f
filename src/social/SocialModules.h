// The social subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleMail : public CModuleBase {
  KESTROVE_CLASS(CModuleMail, CModuleBase, "kestrove.social")
 public:
  CModuleMail() : CModuleBase("CModuleMail") {}
};

class CModuleFriend : public CModuleBase {
  KESTROVE_CLASS(CModuleFriend, CModuleBase, "kestrove.social")
 public:
  CModuleFriend() : CModuleBase("CModulFriend") {}
};

class CModuleUserInfo : public CModuleBase {
  KESTROVE_CLASS(CModuleUserInfo, CModuleBase, "kestrove.social")
 public:
  CModuleUserInfo() : CModuleBase("CModuleUserInfo") {}
};
