// The social subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"
#include "startup/FeatureServices.h"

class CModuleMail : public CModuleBase {
  KESTROVE_CLASS(CModuleMail, CModuleBase, "kestrove.social")
 public:
  CModuleMail() : CModuleBase("CModuleMail") {}
};

// The friends module (registered as "CModulFriend"): so far only the friend request that other screens
// make. A reply's err_msg is shown as plain text; a reply without one shows the request's failure text.
class CModuleFriend : public CModuleBase, public IFriendRequester {
  KESTROVE_CLASS(CModuleFriend, CModuleBase, "kestrove.social")
 public:
  static constexpr const char* REQUEST_ROUTE = "main.friendHandler.requestBeFriend";
  CModuleFriend() : CModuleBase("CModulFriend") {}
  void requestBeFriend(const std::string& targetId, std::function<void()> cb) override;
};

// Another player's profile, not built yet: entries are recorded ({uid}).
class CModuleUserInfo : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleUserInfo, CModuleBase, "kestrove.social")
 public:
  CModuleUserInfo() : CModuleRecordingPlaceholder("CModuleUserInfo") {}
};
