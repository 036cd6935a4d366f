// The seven game states. A state enters, on its entry, the modules and data modules of its phase and
// leaves them on its exit; the modules it enters decide when the game moves on.
#pragma once

#include "kernel/CModuleBase.h"

class CStateNotLogin : public CStateBase {
  KESTROVE_CLASS(CStateNotLogin, CStateBase, "kestrove.game")
 public:
  CStateNotLogin() : CStateBase("CStateNotLogin") {}

 protected:
  // The login record, the settings and the login screen; then the local notifications start listening
  // and the task data is prepared. Leaving leaves them all entered.
  void onEnter(const rt::Value& params) override;
};

class CStateGaming : public CStateBase {
  KESTROVE_CLASS(CStateGaming, CStateBase, "kestrove.game")
 public:
  CStateGaming() : CStateBase("CStateGaming") {}

 protected:
  // The nine resident modules of the game, then the special-event notifier (initialised only).
  void onEnter(const rt::Value& params) override;
  // Destroys the notifier, leaves the modules and the player's data modules.
  void onExit(const rt::Value& params) override;
};

class CStateInitRole : public CStateBase {
  KESTROVE_CLASS(CStateInitRole, CStateBase, "kestrove.game")
 public:
  CStateInitRole() : CStateBase("CStateInitRole") {}

 protected:
  // Asks whether the rate-the-application offer is open, then enters role creation.
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
};

class CStateAutoUpdate : public CStateBase {
  KESTROVE_CLASS(CStateAutoUpdate, CStateBase, "kestrove.game")
 public:
  CStateAutoUpdate() : CStateBase("CStateAutoUpdate") {}

 protected:
  // The loading and update module, which leaves itself.
  void onEnter(const rt::Value& params) override;
};

class CStateGameInit : public CStateBase {
  KESTROVE_CLASS(CStateGameInit, CStateBase, "kestrove.game")
 public:
  CStateGameInit() : CStateBase("CStateGameInit") {}

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
};

class CStateFirstGuide : public CStateBase {
  KESTROVE_CLASS(CStateFirstGuide, CStateBase, "kestrove.game")
 public:
  CStateFirstGuide() : CStateBase("CStateFirstGuide") {}

 protected:
  // The wake-up scene, the comic or the first guide, as the tuning table "xdataDic" says.
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
};

class CStateLogo : public CStateBase {
  KESTROVE_CLASS(CStateLogo, CStateBase, "kestrove.game")
 public:
  CStateLogo() : CStateBase("CStateLogo") {}

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
};
