#include "social/CModuleFriend.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "social/FriendFightDialogs.h"
#include "social/FriendItemBaseData.h"
#include "social/FriendMainView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/common/MessageBox.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";

bool statusOk(const rt::Value& reply) {
  return reply.isObject() && rt::Value::looseEquals(reply.get("status"), 200);
}
// errcode unset or 0; an empty reply confirms nothing.
bool errcodeOk(const rt::Value& reply) {
  return reply.isObject() && !reply.get("errcode").truthy() && !reply.keys().empty();
}
// The pending requests: status 200 and the records, keyed or listed.
bool requestsOk(const rt::Value& reply) {
  return statusOk(reply) && (reply.get("list").isObject() || reply.get("list").isArray());
}
// A player's place: a rank and a score that are numbers (none for an unranked player).
bool rankOk(const rt::Value& reply) {
  auto numberOrNone = [](const rt::Value& v) { return v.isNullish() || v.isNumber(); };
  return errcodeOk(reply) && numberOrNone(reply.get("rank")) && numberOrNone(reply.get("score"));
}
// A deletion answers the uid it removed: the cache drops that one.
bool deletedOk(const rt::Value& reply) {
  return statusOk(reply) && (reply.get("uid").isString() || reply.get("uid").isNumber());
}
// The friend list: errcode unset or 0, and the records, keyed or listed.
bool listOk(const rt::Value& reply) {
  return errcodeOk(reply) && (reply.get("list").isObject() || reply.get("list").isArray());
}

void showBox(const std::string& text) { MessageBox::popWithData(rt::Value(text)); }

// Where a refusal's text for the player lies in the reply (none: the refusal is only logged).
enum class Told { errmsg, err_msg, either, none };

using ReplyFn = std::function<void(const rt::Value&)>;

// One friend request. Behind the waiting overlay when overlay is set; a reply that passes ok goes to onOk;
// any other is logged as a refusal of what (a warning, so it names the route), told in a box with the
// server's text under the keys of told (else the general failure text), then goes to onFail.
struct FriendRequest {
  const char* what;
  const char* route;
  rt::Value msg;
  bool (*ok)(const rt::Value&);
  Told told;
  bool overlay = true;
};

std::string refusalText(const rt::Value& reply, Told told) {
  switch (told) {
    case Told::errmsg:
      return NetWorkCheckUtil::failureText(reply, {"errmsg"});
    case Told::err_msg:
      return NetWorkCheckUtil::failureText(reply, {"err_msg"});
    default:
      return NetWorkCheckUtil::failureText(reply, {"err_msg", "errmsg"});
  }
}

void send(const FriendRequest& r, ReplyFn onOk, ReplyFn onFail = nullptr) {
  if (r.overlay) CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(
      r.route, r.msg,
      CRemoteCall::Action([what = r.what, ok = r.ok, told = r.told, overlay = r.overlay,
                           onOk = std::move(onOk), onFail = std::move(onFail)](const rt::Value& reply) {
        if (overlay) CEngine::exitModule(kOverlay);
        if (ok(reply)) {
          if (onOk) onOk(reply);
          return;
        }
        CToolLog::o()->warn(std::string("CModuleFriend.") + what +
                            ": refused: " + rt::JSON::stringify(reply));
        if (told != Told::none) showBox(refusalText(reply, told));
        if (onFail) onFail(reply);
      }));
}

// A refused answer to a friend's challenge: its text goes to the debug log and the request dialog closes.
void closeFightRequest(const rt::Value& reply) {
  CToolLog::o()->debug(reply.isObject() ? reply.get("err_msg").toString() : "", true);
  CXXXFightRequest::inst()->exit();
}

rt::Value uidOf(const CModuleFriend::RecordPtr& record) { return record ? record->get("uid") : rt::Value(); }
}  // namespace

const std::vector<std::string>& CModuleFriend::libraries() {
  static const std::vector<std::string> libs = {"friend.swf", "friendItemBase.swf", "cardshow.swf",
                                                "card.swf"};
  return libs;
}

std::shared_ptr<CModuleFriend> CModuleFriend::registered() {
  auto manager = CEngine::sharedEngine()->moduleManager();
  return manager ? std::dynamic_pointer_cast<CModuleFriend>(manager->getModule(NAME)) : nullptr;
}

std::weak_ptr<CModuleFriend> CModuleFriend::weakSelf() {
  return std::static_pointer_cast<CModuleFriend>(shared_from_this());
}

// ---- entry and exit

void CModuleFriend::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _enterParam = params;
  newEntry();
  _pushed = false;
  _placedAbove = false;
  CEngine::enterModule(kOverlay);
  auto me = weakSelf();
  unsigned entry = entryNumber();
  CClass::loadSwf(libraries(), nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock()) self->onUILoaded(entry);
  });
}

std::shared_ptr<FriendMainView> CModuleFriend::buildMainView() {
  auto cls = CClass::getClassDirect(FriendMainView::SYMBOL, "friend.swf");
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) {
    CToolLog::o()->error(
        "CModuleFriend: no symbol vux.game.view.friend.FriendContainer in friend.swf; no friends screen");
    return nullptr;
  }
  return std::make_shared<FriendMainView>(art);
}

void CModuleFriend::onUILoaded(unsigned entry) {
  // The libraries may already be there: this can run inside onEnter. Leaving starts another entry.
  if (!inEntry(entry)) {
    CEngine::exitModule(kOverlay);
    return;
  }
  _friendMainView = buildMainView();
  if (!_friendMainView) {
    CEngine::exitModule(kOverlay);
    CEngine::exitModule(NAME);
    return;
  }
  auto me = weakSelf();
  getAllFriends([me, entry](const rt::Value&) {
    if (auto self = me.lock()) self->onListShown(entry);
  });
}

void CModuleFriend::onListShown(unsigned entry) {
  if (!inEntry(entry) || !_friendMainView) return;
  CEngine::exitModule(kOverlay);
  auto view = _friendMainView;
  if (_enterParam.isObject() && _enterParam.get("showAddFriendView").truthy()) {
    auto scene = VUXDirector::o()->currentFlashScene();
    if (!scene) {
      CToolLog::o()->error("CModuleFriend: no display-list scene runs; the player search is not shown");
      return;
    }
    scene->aboveLayer()->addChild(view);
    _placedAbove = true;
    view->showFriendAdd();
    return;
  }
  _friendScence = std::make_shared<VFlashLayerScene>();
  _friendScence->normalLayer()->addChild(view);
  _pushed = true;
  auto me = weakSelf();
  VUXDirector::o()->pushScene(
      _friendScence,
      [me, entry] {
        auto self = me.lock();
        if (!self || !self->inEntry(entry) || !self->_friendMainView) return;
        if (self->_enterParam.isObject() && self->_enterParam.get("newFriendRequest").truthy())
          self->_friendMainView->showNewRequestFlag();
        else
          self->_friendMainView->hideNewRequestFlag();
        self->_friendMainView->showFriendList();
      },
      true);
}

void CModuleFriend::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  newEntry();
  unsigned entry = entryNumber();
  if (std::exchange(_placedAbove, false)) {
    if (auto view = std::exchange(_friendMainView, nullptr)) view->removeFromParent(true);
    return;
  }
  if (!std::exchange(_pushed, false)) return;
  auto me = weakSelf();
  VUXDirector::o()->popScene([me, entry] {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) return;
    if (self->_friendMainView) self->_friendMainView->removeFromParent();
    self->_friendMainView = nullptr;
    self->_friendScence = nullptr;
  });
}

// ---- lists and friendship

void CModuleFriend::getAllFriends(ValueCallback cb) {
  auto me = weakSelf();
  // A refused list, or one without its records, leaves the module; the player is told why.
  send(
      {"getAllFriends", LIST_ROUTE, rt::Value::object(), listOk, Told::errmsg},
      [me, cb](const rt::Value& reply) {
        auto self = me.lock();
        if (!self) return;
        rt::Value list = FriendItemBaseData::fromList(reply.get("list"));
        rt::Value sends = reply.get("hongbao");
        if (sends.isNumber() && sends.asNumber() <= 0)
          for (size_t i = 0; i < list.size(); ++i)
            if (auto record = FriendItemBaseData::of(list.at(i))) record->set("giveFriendHongBao", true);
        self->_friendCachedList = list;
        if (cb) cb(list);
      },
      [me](const rt::Value&) {
        if (me.lock()) CEngine::exitModule(NAME);
      });
}

// A search that failed (a refusal, the channel's own failure, a reply without its player map) is told, and
// the emptied list stays as it is: an empty result would say that no player matched.
void CModuleFriend::getUserListByKeyword(const std::string& keyword, ValueCallback cb) {
  send({"getUserListByKeyword", KEYWORD_ROUTE, rt::Value::object({{"keyword", keyword}}), listOk, Told::either},
       [cb](const rt::Value& reply) {
         if (cb) cb(FriendItemBaseData::fromList(reply.get("list")));
       });
}

void CModuleFriend::getRecommendFriend(ValueCallback cb) {
  send({"getRecommendFriend", RECOMMEND_ROUTE, rt::Value::object(), errcodeOk, Told::either},
       [cb](const rt::Value& reply) {
         if (cb) cb(FriendItemBaseData::changeObjToArr(reply));
       });
}

void CModuleFriend::getFriendRequests(ValueCallback cb) {
  send({"getFriendRequests", REQUESTS_ROUTE, rt::Value::object(), requestsOk, Told::err_msg},
       [cb](const rt::Value& reply) {
         if (cb) cb(FriendItemBaseData::fromList(reply.get("list")));
       });
}

void CModuleFriend::requestBeFriend(const std::string& targetId, std::function<void()> cb) {
  send(
      {"requestBeFriend", REQUEST_ROUTE, rt::Value::object({{"targetId", targetId}}), statusOk,
       Told::err_msg},
      [cb](const rt::Value&) {
        showBox(CToolLanguage::o()->getLanguageString("FRIEND_9"));
        if (cb) cb();
      },
      [cb](const rt::Value&) {
        if (cb) cb();
      });
}

void CModuleFriend::agreeAddFriend(const rt::Value& rid, Callback cb) {
  send({"agreeAddFriend", AGREE_ADD_ROUTE, rt::Value::object({{"targetId", rid}}), errcodeOk, Told::errmsg},
       [cb](const rt::Value&) {
         if (cb) cb();
       });
}

void CModuleFriend::refuseAddFriend(const rt::Value& rid, Callback cb) {
  send({"refuseAddFriend", REFUSE_ADD_ROUTE, rt::Value::object({{"targetId", rid}}), statusOk, Told::err_msg},
       [cb](const rt::Value&) {
         if (cb) cb();
       });
}

void CModuleFriend::deleteFriend(const rt::Value& fuid, ValueCallback cb) {
  send({"deleteFriend", DELETE_ROUTE, rt::Value::object({{"fuid", fuid}}), deletedOk, Told::err_msg},
       [cb](const rt::Value& reply) {
         if (cb) cb(reply);
       });
}

void CModuleFriend::deleteFriendFromCache(const rt::Value& uid) {
  rt::Value kept = rt::Value::array();
  bool removed = false;
  for (size_t i = 0; i < _friendCachedList.size(); ++i) {
    rt::Value element = _friendCachedList.at(i);
    auto record = FriendItemBaseData::of(element);
    if (!removed && record && rt::Value::looseEquals(record->get("uid"), uid)) {
      removed = true;
      continue;
    }
    kept.push(element);
  }
  if (!removed) return;
  // The same array stays the cache: the lists that show it see the removal.
  _friendCachedList.clear();
  for (size_t i = 0; i < kept.size(); ++i) _friendCachedList.push(kept.at(i));
}

// ---- player cards

void CModuleFriend::getHeroCardInfo(ValueCallback cb) {
  send({"getHeroCardInfo", HERO_CARD_ROUTE, rt::Value::object(), errcodeOk, Told::either},
       [cb](const rt::Value& reply) {
         if (cb) cb(reply.get("heroCard"));
       });
}

void CModuleFriend::requestFriendRank(ValueCallback cb, const rt::Value& uid) {
  send({"requestFriendRank", RANK_ROUTE,
        rt::Value::object({{"uid", uid.isUndefined() ? rt::Value(nullptr) : uid}}), rankOk, Told::either},
       [cb](const rt::Value& reply) {
         if (cb) cb(reply);
       });
}

// ---- friendly fights

void CModuleFriend::showrequestFight(const RecordPtr& record) {
  _fightUserData = record;
  if (_friendMainView) {
    _friendMainView->showFightWaitView(record);
    return;
  }
  auto me = weakSelf();
  CClass::loadSwf(libraries(), nullptr, [me](const rt::ValueList&) {
    auto self = me.lock();
    if (!self) return;
    if (!self->_friendMainView) self->_friendMainView = self->buildMainView();
    if (self->_friendMainView) self->_friendMainView->showFightWaitView(self->_fightUserData);
  });
}

void CModuleFriend::requestFight(const RecordPtr& record, Callback cb) {
  send(
      {"requestFight", FIGHT_ROUTE, rt::Value::object({{"fuid", uidOf(record)}}), statusOk, Told::err_msg},
      [cb](const rt::Value&) {
        if (cb) cb();
      },
      [](const rt::Value&) { CXXXFightWait::inst()->hide(); });
}

void CModuleFriend::cancelFight(const RecordPtr& record, Callback cb) {
  // The waiting dialog closes after any reply.
  send(
      {"cancelFight", CANCEL_FIGHT_ROUTE, rt::Value::object({{"fuid", uidOf(record)}}), statusOk,
       Told::err_msg, false},
      [cb](const rt::Value&) {
        if (cb) cb();
        CXXXFightWait::inst()->hide();
      },
      [](const rt::Value&) { CXXXFightWait::inst()->hide(); });
}

// A refused answer to a friend's challenge is not told: the request dialog closes.
void CModuleFriend::agreeFight(const rt::Value& rid, Callback cb) {
  send(
      {"agreeFight", AGREE_FIGHT_ROUTE, rt::Value::object({{"fuid", rid}}), statusOk, Told::none, false},
      [cb](const rt::Value&) {
        if (cb) cb();
      },
      closeFightRequest);
}

void CModuleFriend::refuseFight(const rt::Value& rid, Callback cb) {
  send(
      {"refuseFight", REFUSE_FIGHT_ROUTE, rt::Value::object({{"fuid", rid}}), statusOk, Told::none},
      [cb](const rt::Value&) {
        if (cb) cb();
      },
      closeFightRequest);
}

void CModuleFriend::onGetRefuseRequest() {
  if (!isEnter() || !CXXXFightWait::inst()->isShow()) return;
  CXXXFightWait::inst()->hide();
  showBox(CToolLanguage::o()->getLanguageString("FRIEND_8"));
}

void CModuleFriend::onGetAgreeRequest() {
  if (!isEnter() || !CXXXFightWait::inst()->isShow()) return;
  CXXXFightWait::inst()->hide();
}
