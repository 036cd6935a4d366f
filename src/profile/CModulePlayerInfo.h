// The player's own profile ("CModulePlayerInfo", entered with nothing or {noEdit}): behind the wait
// overlay it loads the profile art and asks for a fresh copy of the own account (the uid of
// "CDataUserInfo", never one of the entry's), then lays one PlayerInfoView on the above layer of the
// running display-list scene. No scene is pushed; the screen leaves by exiting the module.
//
// Answers of an earlier entry build nothing: a second entry replaces the first (its view removed and
// disposed), and leaving drops what is still on the way. A refused account answer takes the overlay down
// and shows nothing; the module stays entered until it is left.
//
// It also carries the profile's three requests (titles, title change, head picture change): behind the
// overlay; a refusal shows the server's errmsg and calls nothing.
#pragma once

#include <functional>
#include <memory>

#include "kernel/CModuleBase.h"

class CAccountInfo;
class PlayerInfoView;
namespace fl {
class MovieClip;
}

class CModulePlayerInfo : public CModuleBase {
  KESTROVE_CLASS(CModulePlayerInfo, CModuleBase, "kestrove.profile")
 public:
  using ReplyCallback = std::function<void(const rt::Value&)>;
  static constexpr const char* NAME = "CModulePlayerInfo";
  static constexpr const char* LIBRARY = "player_info.swf";
  static constexpr const char* SYMBOL = "player.info";
  static constexpr const char* INFO_ROUTE = "main.userAccountHandler.getUserInfo";
  static constexpr const char* TITLES_ROUTE = "main.userAccountHandler.getUserTitles";
  static constexpr const char* TITLE_ROUTE = "main.userAccountHandler.updateUserTitle";
  static constexpr const char* HEAD_ROUTE = "main.userAccountHandler.updateUserHeadPic";
  CModulePlayerInfo();
  ~CModulePlayerInfo() override;

  // The running module, or null.
  static std::shared_ptr<CModulePlayerInfo> running();

  void getTitles(ReplyCallback cb);
  // cb(reply) first, then the record's titleid = Number(newTitle).
  void changeTitle(const rt::Value& newTitle, ReplyCallback cb);
  // The own account object's "headpic" = newHeadPic first, then cb(reply); the record stays.
  void changeHeadPic(const rt::Value& newHeadPic, ReplyCallback cb);

  const std::shared_ptr<PlayerInfoView>& view() const { return _view; }
  const std::shared_ptr<CAccountInfo>& userData() const { return _userData; }
  const std::shared_ptr<fl::MovieClip>& mc() const { return _mc; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void onArt(unsigned entry, const rt::Value& cls);
  void onAccount(unsigned entry, const rt::Value& uid, const rt::Value& reply);
  void completionCheck();
  void overlayOut();
  // Sends route behind the overlay; cb(reply) on success, the errmsg box on a refusal (the
  // connection-failure text without one). A success whose reply lacks what the caller reads (answered
  // says whether it has it) is told as a failure too, and the callback is not called.
  void profileRequest(const char* route, const rt::Value& message, ReplyCallback onSuccess,
                      std::function<bool(const rt::Value&)> answered);

  std::shared_ptr<PlayerInfoView> _view;
  std::shared_ptr<CAccountInfo> _userData;
  std::shared_ptr<fl::MovieClip> _mc;
  rt::Value _pramas;
  bool _uiLoaded = false, _networkLoaded = false, _overlayUp = false;
};
