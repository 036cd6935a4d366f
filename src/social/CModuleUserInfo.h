// The player card module ("CModuleUserInfo", entered with {uid}): behind the wait overlay it loads the
// friends art, lays a new card over the running display-list scene (a combined scene's display-list
// half), asks whether the player is a friend, then for his account record, and shows the card. A failed
// answer takes the card down, leaves the module and shows the server's text (else the connection
// failure text). Entering again replaces the card; leaving removes it.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class UserInfoView;

class CModuleUserInfo : public CModuleBase {
  KESTROVE_CLASS(CModuleUserInfo, CModuleBase, "kestrove.social")
 public:
  static constexpr const char* NAME = "CModuleUserInfo";
  static constexpr const char* FRIEND_ROUTE = "main.friendHandler.checkIsFriend";
  static constexpr const char* INFO_ROUTE = "main.userAccountHandler.getUserInfo";
  CModuleUserInfo() : CModuleBase(NAME) {}

  const std::shared_ptr<UserInfoView>& mainView() const { return _mainView; }
  bool isFriend() const { return _isFriend; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void onModuleUILoaded(unsigned entry);
  void moduleRequest(unsigned entry);
  void onUserInfo(unsigned entry, const rt::Value& reply);
  void fail(const rt::Value& reply);
  void overlayOut();

  std::shared_ptr<UserInfoView> _mainView;
  rt::Value _enterParam;
  bool _isFriend = false;
  bool _overlayUp = false;
};
