/*
 * Opens a player card as a chain of asynchronous steps: the art load builds the view, the friend
 * check follows, and its answer starts the account request that fills the card. The callbacks hold
 * the module weakly and carry the entry number of their opening, so a late one finds the module
 * gone or the number outdated and does nothing. The steps share _enterParam for the uid, _isFriend
 * for the friend answer and _overlayUp for the wait overlay. Failures leave the module by its
 * NAME, with the overlay taken down first.
 */
#include "social/CModuleUserInfo.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "social/FriendItemBaseData.h"
#include "social/UserInfoView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/common/MessageBox.h"

namespace {
constexpr const char* kCardOverlay = "CModuleNetworkLoading";

// A reply passes if it is an object whose errcode is absent or loosely equal to 0; {errcode: 5} or
// a bare string fails.
bool openingOk(const rt::Value& reply) {
  if (!reply.isObject()) return false;
  rt::Value code = reply.get("errcode");
  return code.isUndefined() || rt::Value::looseEquals(code, 0);
}
}  // namespace

void CModuleUserInfo::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // The newest card is the one leaving removes: an earlier one goes now.
  if (auto old = std::exchange(_mainView, nullptr)) old->removeFromParent(true);
  _enterParam = params;
  _isFriend = false;
  // The number must be read after newEntry, so that the callbacks below belong to this opening and
  // those of an earlier one fail inEntry.
  newEntry();
  unsigned entry = entryNumber();
  // Entering again while the art or an answer is pending finds the overlay still up; entering it a
  // second time would leave one enter without its exit.
  if (!_overlayUp) CEngine::enterModule(kCardOverlay);
  _overlayUp = true;
  std::weak_ptr<CModuleUserInfo> me = std::static_pointer_cast<CModuleUserInfo>(shared_from_this());
  CClass::loadSwf({"friend.swf"}, nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock(); self && self->inEntry(entry)) self->onModuleUILoaded(entry);
  });
}

// Clears the flag before leaving the overlay, so the failure paths and onExit can each call this
// and the overlay is left once per enter.
void CModuleUserInfo::overlayOut() {
  if (!std::exchange(_overlayUp, false)) return;
  CEngine::exitModule(kCardOverlay);
}

void CModuleUserInfo::onModuleUILoaded(unsigned entry) {
  auto cls = CClass::getClassDirect(FriendInfoView::SYMBOL, "friend.swf");
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = VUXDirector::o()->currentFlashScene();
  if (!art || !scene) {
    CToolLog::o()->error("CModuleUserInfo: no symbol vux.game.view.friend.FriendInfoView or no display-list scene; no card");
    overlayOut();
    CEngine::exitModule(NAME);
    return;
  }
  // The view must be stored before the requests start, since onUserInfo fills whatever _mainView
  // holds.
  _mainView = std::make_shared<UserInfoView>(art);
  scene->aboveLayer()->addChild(_mainView);
  moduleRequest(entry);
}

void CModuleUserInfo::moduleRequest(unsigned entry) {
  rt::Value uid = _enterParam.isObject() ? _enterParam.get("uid") : rt::Value();
  std::weak_ptr<CModuleUserInfo> me = std::static_pointer_cast<CModuleUserInfo>(shared_from_this());
  CRemoteCall::o()->request(
      FRIEND_ROUTE, rt::Value::object({{"fuid", uid}}), CRemoteCall::Action([me, entry, uid](const rt::Value& reply) {
        auto self = me.lock();
        if (!self || !self->inEntry(entry)) return;
        if (!openingOk(reply)) return self->fail(reply);
        // Kept in a member because the card is drawn after the second reply, where onUserInfo
        // hands it to show2.
        self->_isFriend = reply.get("isFriend").truthy();
        CRemoteCall::o()->request(INFO_ROUTE, rt::Value::object({{"uid", uid}}),
                                  CRemoteCall::Action([me, entry](const rt::Value& info) {
                                    // Checked again here: the player may have left or reopened the
                                    // card between the two replies.
                                    auto self = me.lock();
                                    if (self && self->inEntry(entry)) self->onUserInfo(entry, info);
                                  }));
      }));
}

void CModuleUserInfo::onUserInfo(unsigned, const rt::Value& reply) {
  if (!openingOk(reply)) return fail(reply);
  rt::Value uid = _enterParam.isObject() ? _enterParam.get("uid") : rt::Value();
  rt::Value accounts = reply.get("accountInfo");
  // A reply with nothing of an answer in it (no account list and no server), or an account list of
  // the wrong type, is no word on the player: a failed request, not "no such player".
  if ((accounts.isUndefined() && reply.get("serverid").isUndefined()) || !(accounts.isUndefined() || accounts.isObject()))
    return fail(reply);
  // Accounts are keyed by the uid as text, so uid 1007 is looked up as "1007". A reply with a
  // serverid but no accountInfo also gets here and counts as a missing player.
  rt::Value account = accounts.isObject() ? accounts.get(uid.toString()) : rt::Value();
  if (!account.isObject()) {
    // The server answered: the player's record is what is missing, not the connection.
    CToolLog::o()->warn("CModuleUserInfo: " + std::string(INFO_ROUTE) + " has no account record of " + uid.toString() +
                        " in " + rt::JSON::stringify(reply));
    overlayOut();
    CEngine::exitModule(NAME);
    MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("FRIEND_5")));
    return;
  }
  auto record = std::make_shared<FriendItemBaseData>(account);
  // The account's own uid is kept if it has one, while serverid is taken from the outer reply and
  // replaces any value inside the account.
  if (record->get("uid").isNullish()) record->set("uid", uid.toString());
  record->set("serverid", reply.get("serverid"));
  overlayOut();
  if (!_mainView) return;
  _mainView->data(record);
  _mainView->show2(_isFriend);
}

// Shared end of both requests. The calling lambda's locked pointer keeps the module alive through
// exitModule, and the message opens after the module has been left.
void CModuleUserInfo::fail(const rt::Value& reply) {
  CToolLog::o()->warn("CModuleUserInfo: the card cannot be opened: " + rt::JSON::stringify(reply));
  overlayOut();
  CEngine::exitModule(NAME);
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
}

void CModuleUserInfo::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  // Moves the entry number on, so a load or reply still under way is dropped when it arrives.
  newEntry();
  overlayOut();
  if (auto view = std::exchange(_mainView, nullptr)) view->removeFromParent(true);
}
