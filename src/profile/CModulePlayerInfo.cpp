/*
 * Joins two independent answers, the profile art and the account record, into one view. onEnter
 * starts both; onArt and onAccount each set their flag and call completionCheck, which builds the
 * view once the later of the two is in. Both answers carry the number of the entry that asked, so
 * one arriving after a new entry or an exit is dropped. _overlayUp pairs entering and leaving the
 * wait overlay while loading, whereas profileRequest puts the overlay around its own request. The
 * view and this module share one account record, which changeTitle keeps up to date.
 */
#include "profile/CModulePlayerInfo.h"

#include "assets/CClass.h"
#include "data/CAccountInfo.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "profile/PlayerInfoView.h"
#include "profile/ProfileRules.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

// Whether a change's reply carries the changed value in its setInfo (a number or a text).
bool setInfoHas(const rt::Value& reply, const char* key) {
  rt::Value set = reply.isObject() ? reply.get("setInfo") : rt::Value();
  rt::Value value = set.isObject() ? set.get(key) : rt::Value();
  // Zero counts as an answer but an empty text does not: {setInfo: {titleid: 0}} passes, {setInfo:
  // {headpic: ""}} fails.
  return value.isNumber() || (value.isString() && !value.toString().empty());
}

}  // namespace

CModulePlayerInfo::CModulePlayerInfo() : CModuleBase(NAME) {}
CModulePlayerInfo::~CModulePlayerInfo() = default;

std::shared_ptr<CModulePlayerInfo> CModulePlayerInfo::running() {
  return std::dynamic_pointer_cast<CModulePlayerInfo>(CEngine::sharedEngine()->moduleManager()->getModule(NAME));
}

void CModulePlayerInfo::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // Taken after newEntry, so the number belongs to this entry. In the callbacks below the weak
  // pointer covers a destroyed module, the number one that lives on in a later entry.
  unsigned entry = entryNumber();
  // A second entry replaces the first: its view goes, its answers are dropped.
  if (auto old = std::exchange(_view, nullptr)) old->removeFromParent(true);
  _userData = nullptr;
  _mc = nullptr;
  // An entry made while the previous one is still loading finds the overlay up and keeps it, so
  // one overlayOut is enough to end it.
  if (!_overlayUp) CEngine::enterModule(profile::OVERLAY);
  _overlayUp = true;
  _uiLoaded = _networkLoaded = false;
  _pramas = params.truthy() ? params : rt::Value::object();
  std::weak_ptr<CModulePlayerInfo> me = std::static_pointer_cast<CModulePlayerInfo>(shared_from_this());
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [me, entry](const rt::ValueList& args) {
    if (auto self = me.lock()) self->onArt(entry, args.empty() ? rt::Value() : args[0]);
  });
  rt::Value account = CEngine::getData("CDataUserInfo");
  rt::Value uid = account.isObject() ? account.get("uid") : rt::Value();
  // Without a uid the request still goes out with null; onAccount then finds no own account and
  // takes the refusal path.
  if (uid.isUndefined()) uid = nullptr;
  CRemoteCall::o()->request(INFO_ROUTE, rt::Value::object({{"uid", uid}}),
                            CRemoteCall::Action([me, entry, uid](const rt::Value& reply) {
                              if (auto self = me.lock()) self->onAccount(entry, uid, reply);
                            }));
}

void CModulePlayerInfo::overlayOut() {
  if (std::exchange(_overlayUp, false)) CEngine::exitModule(profile::OVERLAY);
}

void CModulePlayerInfo::onArt(unsigned entry, const rt::Value& cls) {
  if (!inEntry(entry)) return;  // an earlier entry's, or the module was left
  // The class has arrived (or not): it is read from the loaded library.
  auto created = cls.isNullish() ? nullptr : CClass::getClassDirect(SYMBOL, LIBRARY);
  _mc = created ? created->createAs<fl::MovieClip>() : nullptr;
  // _uiLoaded stays false here, so an account answer that still comes in cannot build a view
  // without art.
  if (!_mc) {
    CToolLog::o()->error(std::string("CModulePlayerInfo: no ") + SYMBOL + " in " + LIBRARY + "; no profile");
    overlayOut();
    return;
  }
  _uiLoaded = true;
  completionCheck();
}

void CModulePlayerInfo::onAccount(unsigned entry, const rt::Value& uid, const rt::Value& reply) {
  if (!inEntry(entry)) return;  // an earlier entry's, or the module was left
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    CToolLog::o()->warn("CModulePlayerInfo: the account was refused: " + rt::JSON::stringify(reply));
    overlayOut();
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  rt::Value accounts = reply.isObject() ? reply.get("accountInfo") : rt::Value();
  // accountInfo is keyed by the uid as text: for uid 1001 the record is read from
  // accountInfo["1001"].
  rt::Value own = accounts.isObject() && !uid.isNullish() ? accounts.get(uid.toString()) : rt::Value();
  if (!own.isObject()) {
    // A reply without the player's own account is no answer: told as a refusal, no profile of nothing.
    CToolLog::o()->warn("CModulePlayerInfo: the reply has no account of " + uid.toString() + ": " +
                        rt::JSON::stringify(reply));
    overlayOut();
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  _userData = std::make_shared<CAccountInfo>();
  _userData->initWithData(own);
  _networkLoaded = true;
  completionCheck();
}

void CModulePlayerInfo::completionCheck() {
  if (!_uiLoaded || !_networkLoaded) return;
  // Taken down before the scene is looked for, so the error path below does not leave the player
  // behind the overlay.
  overlayOut();
  auto scene = VUXDirector::o()->currentFlashScene();
  if (!scene || !scene->aboveLayer()) {
    CToolLog::o()->error("CModulePlayerInfo: no display-list scene; no profile");
    return;
  }
  // The view gets the same record object, not a copy: a titleid set by changeTitle is what the
  // view reads when it next lists the titles.
  _view = std::make_shared<PlayerInfoView>(_mc, _userData, _pramas.get("noEdit").truthy());
  scene->aboveLayer()->addChild(_view);
}

void CModulePlayerInfo::profileRequest(const char* route, const rt::Value& message, ReplyCallback onSuccess,
                                       std::function<bool(const rt::Value&)> answered) {
  CEngine::enterModule(profile::OVERLAY);
  // Copied into a string that the callback owns, since the answer arrives after this call has
  // returned.
  std::string name = route;
  CRemoteCall::o()->request(route, message, CRemoteCall::Action([name, onSuccess, answered](const rt::Value& reply) {
                              // Comes before the checks, so the overlay ends on a refusal and on
                              // an incomplete reply too. No entry number is compared here, so a
                              // callback has to guard what it touches, as changeTitle does with
                              // its weak pointer.
                              CEngine::exitModule(profile::OVERLAY);
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                CToolLog::o()->warn("CModulePlayerInfo: " + name +
                                                    " was refused: " + rt::JSON::stringify(reply));
                                // Without the server's text, the general failure text: no silent tap.
                                NetWorkCheckUtil::showErrorTip(reply);
                                return;
                              }
                              if (!answered(reply)) {
                                CToolLog::o()->warn("CModulePlayerInfo: " + name + " answered without what it gives: " +
                                                    rt::JSON::stringify(reply));
                                NetWorkCheckUtil::showErrorTip();
                                return;
                              }
                              onSuccess(reply);
                            }));
}

void CModulePlayerInfo::getTitles(ReplyCallback cb) {
  profileRequest(
      TITLES_ROUTE, rt::Value::object(),
      [cb](const rt::Value& reply) {
        if (cb) cb(reply);
      },
      [](const rt::Value& reply) { return reply.get("titles").isArray(); });
}

void CModulePlayerInfo::changeTitle(const rt::Value& newTitle, ReplyCallback cb) {
  std::weak_ptr<CModulePlayerInfo> me = std::static_pointer_cast<CModulePlayerInfo>(shared_from_this());
  profileRequest(
      TITLE_ROUTE, rt::Value::object({{"titleid", newTitle}}),
      [me, newTitle, cb](const rt::Value& reply) {
        if (cb) cb(reply);
        // The module is looked up only after cb has run, so cb gets its reply even if the module
        // is gone. After an exit _userData is null and no record is changed.
        auto self = me.lock();
        if (self && self->_userData) self->_userData->titleid(CAccountInfo::toNumber(newTitle));
      },
      [](const rt::Value& reply) { return setInfoHas(reply, "titleid"); });
}

void CModulePlayerInfo::changeHeadPic(const rt::Value& newHeadPic, ReplyCallback cb) {
  profileRequest(
      HEAD_ROUTE, rt::Value::object({{"headpic", newHeadPic}}),
      [newHeadPic, cb](const rt::Value& reply) {
        rt::Value account = CEngine::getData("CDataUserInfo");
        if (account.isObject()) account.set("headpic", newHeadPic);
        if (cb) cb(reply);
      },
      [](const rt::Value& reply) { return setInfoHas(reply, "headpic"); });
}

void CModulePlayerInfo::onExit(const rt::Value& params) {
  // A second exit does nothing. On the first, newEntry outdates the entry number held by answers
  // still on the way, and overlayOut acts only if loading had not ended.
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  newEntry();
  overlayOut();
  _userData = nullptr;
  _mc = nullptr;
  // _view is already null while the view is being removed, so code running during the removal
  // finds no half-removed view here.
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
}
