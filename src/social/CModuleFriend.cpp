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

bool statusOk(const rt::Value& reply) { return reply.isObject() && rt::Value::looseEquals(reply.get("status"), 200); }
bool errcodeOk(const rt::Value& reply) { return reply.isObject() && !reply.get("errcode").truthy(); }

void showBox(const std::string& text) { MessageBox::popWithData(rt::Value(text)); }

void logFailure(const char* what, const rt::Value& reply) {
  CToolLog::o()->warn(std::string("CModuleFriend.") + what + ": refused: " + rt::JSON::stringify(reply));
}

rt::Value uidOf(const CModuleFriend::RecordPtr& record) { return record ? record->get("uid") : rt::Value(); }
}  // namespace

const std::vector<std::string>& CModuleFriend::libraries() {
  static const std::vector<std::string> libs = {"friend.swf", "friendItemBase.swf", "cardshow.swf", "card.swf"};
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
  ++_entry;
  _pushed = false;
  _placedAbove = false;
  CEngine::enterModule(kOverlay);
  auto me = weakSelf();
  unsigned entry = _entry;
  CClass::loadSwf(libraries(), nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock()) self->onUILoaded(entry);
  });
}

std::shared_ptr<FriendMainView> CModuleFriend::buildMainView() {
  auto cls = CClass::getClassDirect(FriendMainView::SYMBOL, "friend.swf");
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) {
    CToolLog::o()->error("CModuleFriend: no symbol vux.game.view.friend.FriendContainer in friend.swf; no friends screen");
    return nullptr;
  }
  return std::make_shared<FriendMainView>(art);
}

void CModuleFriend::onUILoaded(unsigned entry) {
  // The libraries may already be there: this can run inside onEnter. Leaving bumps _entry.
  if (entry != _entry) {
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
  if (entry != _entry || !_friendMainView) return;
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
        if (!self || entry != self->_entry || !self->_friendMainView) return;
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
  unsigned entry = ++_entry;
  if (std::exchange(_placedAbove, false)) {
    if (auto view = std::exchange(_friendMainView, nullptr)) view->removeFromParent(true);
    return;
  }
  if (!std::exchange(_pushed, false)) return;
  auto me = weakSelf();
  VUXDirector::o()->popScene([me, entry] {
    auto self = me.lock();
    if (!self || entry != self->_entry) return;
    if (self->_friendMainView) self->_friendMainView->removeFromParent();
    self->_friendMainView = nullptr;
    self->_friendScence = nullptr;
  });
}

// ---- lists and friendship

void CModuleFriend::getAllFriends(ValueCallback cb) {
  CEngine::enterModule(kOverlay);
  auto me = weakSelf();
  CRemoteCall::o()->request(LIST_ROUTE, rt::Value::object(), CRemoteCall::Action([me, cb](const rt::Value& reply) {
    CEngine::exitModule(kOverlay);
    auto self = me.lock();
    if (!self) return;
    if (!reply.isObject() || reply.get("errcode").truthy()) {
      logFailure("getAllFriends", reply);
      CEngine::exitModule(NAME);
      return;
    }
    rt::Value list = FriendItemBaseData::fromList(reply.get("list"));
    rt::Value sends = reply.get("hongbao");
    if (sends.isNumber() && sends.asNumber() <= 0)
      for (size_t i = 0; i < list.size(); ++i)
        if (auto record = FriendItemBaseData::of(list.at(i))) record->set("giveFriendHongBao", true);
    self->_friendCachedList = list;
    if (cb) cb(list);
  }));
}

void CModuleFriend::getUserListByKeyword(const std::string& keyword, ValueCallback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(KEYWORD_ROUTE, rt::Value::object({{"keyword", keyword}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              rt::Value list =
                                  FriendItemBaseData::fromList(reply.isObject() ? reply.get("list") : rt::Value());
                              if (cb) cb(list);
                            }));
}

void CModuleFriend::getRecommendFriend(ValueCallback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(RECOMMEND_ROUTE, rt::Value::object(), CRemoteCall::Action([cb](const rt::Value& reply) {
    CEngine::exitModule(kOverlay);
    if (!errcodeOk(reply)) {
      logFailure("getRecommendFriend", reply);
      showBox(NetWorkCheckUtil::failureText(reply, {"err_msg", "errmsg"}));
      return;
    }
    rt::Value list = FriendItemBaseData::changeObjToArr(reply);
    if (cb) cb(list);
  }));
}

void CModuleFriend::getFriendRequests(ValueCallback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(REQUESTS_ROUTE, rt::Value::object(), CRemoteCall::Action([cb](const rt::Value& reply) {
    CEngine::exitModule(kOverlay);
    if (!statusOk(reply)) {
      logFailure("getFriendRequests", reply);
      showBox(NetWorkCheckUtil::failureText(reply, {"err_msg"}));
      return;
    }
    rt::Value list = FriendItemBaseData::fromList(reply.get("list"));
    if (cb) cb(list);
  }));
}

void CModuleFriend::requestBeFriend(const std::string& targetId, std::function<void()> cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(REQUEST_ROUTE, rt::Value::object({{"targetId", targetId}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (statusOk(reply)) {
                                showBox(CToolLanguage::o()->getLanguageString("FRIEND_9"));
                              } else {
                                logFailure("requestBeFriend", reply);
                                showBox(NetWorkCheckUtil::failureText(reply, {"err_msg"}));
                              }
                              if (cb) cb();
                            }));
}

void CModuleFriend::agreeAddFriend(const rt::Value& rid, Callback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(AGREE_ADD_ROUTE, rt::Value::object({{"targetId", rid}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (!errcodeOk(reply)) {
                                logFailure("agreeAddFriend", reply);
                                showBox(NetWorkCheckUtil::failureText(reply, {"errmsg"}));
                                return;
                              }
                              if (cb) cb();
                            }));
}

void CModuleFriend::refuseAddFriend(const rt::Value& rid, Callback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(REFUSE_ADD_ROUTE, rt::Value::object({{"targetId", rid}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (!statusOk(reply)) {
                                logFailure("refuseAddFriend", reply);
                                showBox(NetWorkCheckUtil::failureText(reply, {"err_msg"}));
                                return;
                              }
                              if (cb) cb();
                            }));
}

void CModuleFriend::deleteFriend(const rt::Value& fuid, ValueCallback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(DELETE_ROUTE, rt::Value::object({{"fuid", fuid}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (!statusOk(reply)) {
                                logFailure("deleteFriend", reply);
                                showBox(NetWorkCheckUtil::failureText(reply, {"err_msg"}));
                                return;
                              }
                              if (cb) cb(reply);
                            }));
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
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(HERO_CARD_ROUTE, rt::Value::object(), CRemoteCall::Action([cb](const rt::Value& reply) {
    CEngine::exitModule(kOverlay);
    if (!errcodeOk(reply)) {
      logFailure("getHeroCardInfo", reply);
      showBox(NetWorkCheckUtil::failureText(reply, {"err_msg", "errmsg"}));
      return;
    }
    if (cb) cb(reply.get("heroCard"));
  }));
}

void CModuleFriend::requestFriendRank(ValueCallback cb, const rt::Value& uid) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(RANK_ROUTE, rt::Value::object({{"uid", uid.isUndefined() ? rt::Value(nullptr) : uid}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (!errcodeOk(reply)) {
                                logFailure("requestFriendRank", reply);
                                showBox(NetWorkCheckUtil::failureText(reply, {"err_msg", "errmsg"}));
                                return;
                              }
                              if (cb) cb(reply);
                            }));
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
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(FIGHT_ROUTE, rt::Value::object({{"fuid", uidOf(record)}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (!statusOk(reply)) {
                                logFailure("requestFight", reply);
                                CXXXFightWait::inst()->hide();
                                showBox(NetWorkCheckUtil::failureText(reply, {"err_msg"}));
                                return;
                              }
                              if (cb) cb();
                            }));
}

void CModuleFriend::cancelFight(const RecordPtr& record, Callback cb) {
  CRemoteCall::o()->request(CANCEL_FIGHT_ROUTE, rt::Value::object({{"fuid", uidOf(record)}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              if (statusOk(reply)) {
                                if (cb) cb();
                              } else {
                                logFailure("cancelFight", reply);
                                showBox(NetWorkCheckUtil::failureText(reply, {"err_msg"}));
                              }
                              CXXXFightWait::inst()->hide();
                            }));
}

void CModuleFriend::agreeFight(const rt::Value& rid, Callback cb) {
  CRemoteCall::o()->request(AGREE_FIGHT_ROUTE, rt::Value::object({{"fuid", rid}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              if (statusOk(reply)) {
                                if (cb) cb();
                                return;
                              }
                              CToolLog::o()->debug(reply.isObject() ? reply.get("err_msg").toString() : "", true);
                              CXXXFightRequest::inst()->exit();
                            }));
}

void CModuleFriend::refuseFight(const rt::Value& rid, Callback cb) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(REFUSE_FIGHT_ROUTE, rt::Value::object({{"fuid", rid}}),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              if (statusOk(reply)) {
                                if (cb) cb();
                                return;
                              }
                              CToolLog::o()->debug(reply.isObject() ? reply.get("err_msg").toString() : "", true);
                              CXXXFightRequest::inst()->exit();
                            }));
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
