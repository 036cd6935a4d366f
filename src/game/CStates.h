// The seven game states. A state enters, on its entry, the modules and data modules of its phase and
// leaves them on its exit.
#pragma once

#include "kernel/CModuleBase.h"

class CStateNotLogin : public CStateBase {
  KESTROVE_CLASS(CStateNotLogin, CStateBase, "kestrove.game.CStateNotLogin")
 public:
  CStateNotLogin() : CStateBase("CStateNotLogin") {}
};

class CStateGaming : public CStateBase {
  KESTROVE_CLASS(CStateGaming, CStateBase, "kestrove.game.CStateGaming")
 public:
  CStateGaming() : CStateBase("CStateGaming") {}
};

class CStateInitRole : public CStateBase {
  KESTROVE_CLASS(CStateInitRole, CStateBase, "kestrove.game.CStateInitRole")
 public:
  CStateInitRole() : CStateBase("CStateInitRole") {}
};

class CStateAutoUpdate : public CStateBase {
  KESTROVE_CLASS(CStateAutoUpdate, CStateBase, "kestrove.game.CStateAutoUpdate")
 public:
  CStateAutoUpdate() : CStateBase("CStateAutoUpdate") {}
};

class CStateGameInit : public CStateBase {
  KESTROVE_CLASS(CStateGameInit, CStateBase, "kestrove.game.CStateGameInit")
 public:
  CStateGameInit() : CStateBase("CStateGameInit") {}
};

class CStateFirstGuide : public CStateBase {
  KESTROVE_CLASS(CStateFirstGuide, CStateBase, "kestrove.game.CStateFirstGuide")
 public:
  CStateFirstGuide() : CStateBase("CStateFirstGuide") {}
};

class CStateLogo : public CStateBase {
  KESTROVE_CLASS(CStateLogo, CStateBase, "kestrove.game.CStateLogo")
 public:
  CStateLogo() : CStateBase("CStateLogo") {}
};
