// The friends module (registered as "CModulFriend"): the one sender of the friend routes and of the
// hero-card route the player cards use, the keeper of the cached friend list, and the friends screen
// of an entry. It lives as long as the game, so its operations work whether or not the screen shows.
//
// Entered with {showAddFriendView: true} only the player search shows, over the running scene; any other
// entry pushes a scene of its own with the friend list ({newFriendRequest: true} shows the list's
// new-request mark). Leaving takes down only what this entry put up: a failed friend list leaves before
// anything is shown, and the search of a showAddFriendView entry is disposed with its listeners.
//
// Failure boxes show the server's text; the channel's own 201-203 (nothing came back) show the text of
// "LOGIN_CONNECT_FAIL", any other reply without a text the general failure text.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "services/FeatureServices.h"

class FriendItemBaseData;
class FriendMainView;
class VFlashLayerScene;

class CModuleFriend : public CModuleBase, public IFriendRequester, public IFriendProfileSource {
  KESTROVE_CLASS(CModuleFriend, CModuleBase, "kestrove.social")
 public:
  using Callback = std::function<void()>;
  using ValueCallback = std::function<void(const rt::Value&)>;
  using RecordPtr = std::shared_ptr<FriendItemBaseData>;

  static constexpr const char* NAME = "CModulFriend";
  static constexpr const char* LIST_ROUTE = "main.friendHandler.getFriends2";
  static constexpr const char* KEYWORD_ROUTE = "main.friendHandler.getStrongerListByKeyWord";
  static constexpr const char* REQUESTS_ROUTE = "main.friendHandler.getRequestList";
  static constexpr const char* REQUEST_ROUTE = "main.friendHandler.requestBeFriend";
  static constexpr const char* AGREE_ADD_ROUTE = "main.friendHandler.agreeAddFriend";
  static constexpr const char* REFUSE_ADD_ROUTE = "main.friendHandler.refuseAddFriend";
  static constexpr const char* DELETE_ROUTE = "main.friendHandler.deleteFriend";
  static constexpr const char* FIGHT_ROUTE = "main.friendHandler.requestFight";
  static constexpr const char* CANCEL_FIGHT_ROUTE = "main.friendHandler.cancelaRequestFight";
  static constexpr const char* REFUSE_FIGHT_ROUTE = "main.friendHandler.refuseaRequestFight";
  static constexpr const char* AGREE_FIGHT_ROUTE = "main.friendHandler.agreeReuqestFight";
  static constexpr const char* HERO_CARD_ROUTE = "main.heroCardHandler.getHeroCard";
  static constexpr const char* RANK_ROUTE = "main.friendHandler.requestRankAndScore";
  static constexpr const char* RECOMMEND_ROUTE = "main.friendHandler.getRecommendFriend";
  // The art libraries of the screen, loaded together.
  static const std::vector<std::string>& libraries();

  CModuleFriend() : CModuleBase(NAME) {}
  // The registered module, or null.
  static std::shared_ptr<CModuleFriend> registered();

  // The last friend list received: the array itself (records by reference), [] before any.
  const rt::Value& friendCachedList() const { return _friendCachedList; }
  const rt::Value& enterParam() const { return _enterParam; }
  const std::shared_ptr<FriendMainView>& friendMainView() const { return _friendMainView; }
  const RecordPtr& fightUserData() const { return _fightUserData; }

  // Opens the waiting dialog of a challenge of that friend, on the main view of this or an earlier entry;
  // without one the art is loaded and a main view built off screen first.
  void showrequestFight(const RecordPtr& record);
  void requestFight(const RecordPtr& record, Callback cb);
  void cancelFight(const RecordPtr& record, Callback cb);
  void agreeFight(const rt::Value& rid, Callback cb);
  void refuseFight(const rt::Value& rid, Callback cb);
  // A friend's answer to the player's challenge: acts only while the module is entered and the waiting
  // dialog shows.
  void onGetRefuseRequest();
  void onGetAgreeRequest();

  // The friend list: on success the records replace the cache (sends left 0 or less marks every record
  // giveFriendHongBao), then cb(list), in any state; a failure (a refusal, or a reply without its "list"
  // of records) tells the player, leaves the module and calls nothing.
  void getAllFriends(ValueCallback cb);
  void getUserListByKeyword(const std::string& keyword, ValueCallback cb);
  // Records of the players the server recommends: only keys whose value is a player object count.
  void getRecommendFriend(ValueCallback cb);
  void getFriendRequests(ValueCallback cb);
  void requestBeFriend(const std::string& targetId, std::function<void()> cb) override;
  void agreeAddFriend(const rt::Value& rid, Callback cb);
  void refuseAddFriend(const rt::Value& rid, Callback cb);
  // cb(reply) on success.
  void deleteFriend(const rt::Value& fuid, ValueCallback cb);
  // Removes the first cached record whose uid equals uid loosely ("7" and 7 alike).
  void deleteFriendFromCache(const rt::Value& uid);
  // cb(heroCard of the reply).
  void getHeroCardInfo(ValueCallback cb) override;
  // cb(the whole reply: rank, score); uid null asks for the player himself.
  void requestFriendRank(ValueCallback cb, const rt::Value& uid = nullptr) override;

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::weak_ptr<CModuleFriend> weakSelf();
  // A new main view on the container art, or null (logged) when the art has no container.
  std::shared_ptr<FriendMainView> buildMainView();
  void onUILoaded(unsigned entry);
  void onListShown(unsigned entry);

  rt::Value _friendCachedList = rt::Value::array();
  rt::Value _enterParam;
  RecordPtr _fightUserData;
  std::shared_ptr<FriendMainView> _friendMainView;
  std::shared_ptr<VFlashLayerScene> _friendScence;
  bool _pushed = false;       // this entry pushed _friendScence
  bool _placedAbove = false;  // this entry laid the view over the running scene
};
