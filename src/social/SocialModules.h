// The social subsystem's modules, registered by name: the friends module, the player card and the
// mailbox (a recording placeholder until it is built).
#pragma once

#include "kernel/CModuleBase.h"
#include "social/CModuleFriend.h"
#include "social/CModuleUserInfo.h"
#include "startup/FeatureServices.h"

// The mailbox, not built yet: entries are recorded (the player card's {route: "write", data}).
class CModuleMail : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleMail, CModuleBase, "kestrove.social")
 public:
  CModuleMail() : CModuleRecordingPlaceholder("CModuleMail") {}
};
