/*
 * Runs a connection attempt as a chain of callbacks: _connect asks the gate, _onGateReply opens
 * the session, _onEntryReply completes the entry. Drops and connection failures pass through
 * _sessionLost, which counts them, and then lead to a retry or a box; refusals show a box without
 * being counted. _disconnectCount drives that choice and _reconnects the length of the wait, and
 * both return to zero only when the timer of _watchSessionUp fires. _connectErrorDialog holds the
 * open box, whichever kind it is.
 */
#include "session/CModuleConnectServer.h"

#include <algorithm>

#include "common/MessageBox.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "session/CDataAuth.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kNotLogin = "CStateNotLogin";
constexpr const char* kEntryRoute = "connector.entryHandler.enter";
// How long a session must stay open to count as up.
constexpr double kStayedUpMs = 30000;
// The back-off of reconnections: the automatic one after a drop goes at once, the next waits this long,
// each later one twice the one before, up to the most.
constexpr double kFirstWaitMs = 1000;
constexpr double kMostReconnectMs = 30000;

// Only the absence of "errcode" is success; a reply that is no object is a refusal too.
bool failed(const rt::Value& reply) { return !reply.isObject() || reply.has("errcode"); }

// The text of a key. A text table without it gives the key itself: an empty text would show no box and
// confirm it at once, and the confirmation may start the next attempt.
std::string textOf(const char* key) {
  auto* language = CToolLanguage::o();
  std::string text = language->hasLanguageString(key) ? language->getLanguageString(key) : std::string();
  if (text.empty()) {
    CToolLog::o()->error(std::string("CModuleConnectServer: no text for ") + key);
    text = key;
  }
  return text;
}
}  // namespace

// Tells the first login from a reconnection in play: it decides whether the overlay outlives
// onExit, whether a box's button retries and how a successful entry goes on.
bool CModuleConnectServer::notLoggedIn() {
  return CEngine::sharedEngine()->stateManager()->currentStateName() == kNotLogin;
}

void CModuleConnectServer::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  std::weak_ptr<CModuleConnectServer> me = std::static_pointer_cast<CModuleConnectServer>(shared_from_this());
  _closed = gpu::EventListener::bindWeak(me, &CModuleConnectServer::_onClosed);
  _kick = gpu::EventListener::bindWeak(me, &CModuleConnectServer::_onKicked);
  _connectError = gpu::EventListener::bindWeak(me, &CModuleConnectServer::_onConnectError);
  _activate = gpu::EventListener::bindWeak(me, &CModuleConnectServer::_onActivate);
  // These listeners last from onInit to onDestroy, not from onEnter to onExit: the module exits
  // itself after a successful entry and must still hear of a later drop.
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(CRemoteCallEvent::CLOSED, _closed);
  bus->addEventListener(CRemoteCallEvent::KICKED, _kick);
  bus->addEventListener(CRemoteCallEvent::CONNECT_ERROR, _connectError);
  bus->addEventListener(CEventConsts::KActivate, _activate);
}

void CModuleConnectServer::onDestroy(const rt::Value& params) {
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(CRemoteCallEvent::CLOSED, _closed);
  bus->removeEventListener(CRemoteCallEvent::KICKED, _kick);
  bus->removeEventListener(CRemoteCallEvent::CONNECT_ERROR, _connectError);
  bus->removeEventListener(CEventConsts::KActivate, _activate);
  CModuleBase::onDestroy(params);
}

// Gives 0 for n = 1, 1000 for 2, 2000 for 3 and 16000 for 6; n = 7 doubles to 32000 and is cut to
// 30000. The loop stops once the cap is reached, so a huge n neither overflows nor runs long.
double CModuleConnectServer::reconnectDelayMs(unsigned n) {
  if (n <= 1) return 0;
  double ms = kFirstWaitMs;
  for (unsigned i = 2; i < n && ms < kMostReconnectMs; ++i) ms *= 2;
  return std::min(ms, kMostReconnectMs);
}

void CModuleConnectServer::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _reconnectTimer.cancel();
  _connect();
}

void CModuleConnectServer::onExit(const rt::Value& params) {
  // On the first login the overlay stays up for the next state.
  if (!notLoggedIn()) CEngine::exitModule(kOverlay);
  CModuleBase::onExit(params);
}

// ---- the attempt -----------------------------------------------------------------------------------------

void CModuleConnectServer::_reconnect() {
  // Counted before the wait is computed: after a first drop the automatic attempt is number 1 and
  // goes at once. If it fails, the box's button makes number 2, which waits 1 s, and the next
  // press number 3, which waits 2 s.
  double wait = reconnectDelayMs(++_reconnects);
  if (wait <= 0) return _connect();
  CEngine::enterModule(kOverlay);
  std::weak_ptr<rt::Object> me = weak_from_this();
  // The delays and the stayed-up mark are the wall clock's, as the connection's time-outs are.
  _reconnectTimer = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(me, [this] { _connect(); }),
                                             rt::Loop::main().fromWall(wait));
}

void CModuleConnectServer::_connect() {
  // However this attempt was started, a pending back-off timer must not start a second one beside
  // it.
  _reconnectTimer.cancel();
  CEngine::enterModule(kOverlay);
  rt::Value server = ServerManager::getCurrentServer();
  if (!server.isObject()) {
    CToolLog::o()->error("CModuleConnectServer: no server record to connect to; counted as a connection failure");
    // With no earlier failure this comes back into _connect once: the count goes to 1 and
    // _reconnect runs at once, then the second miss makes it 2 and shows the box, which ends the
    // recursion.
    _onConnectFail();
    return;
  }
  std::string url = ServerManager::gateAddress(server) + "/gate/queryEntry";
  std::weak_ptr<rt::Object> me = weak_from_this();
  CHttpRemoteCall::request(url, rt::Value::object({{"uid", AuthManager::getUid()}}),
                           CHttpRemoteCall::Callback::guarded(me, [this](const rt::Value& reply) {
                             _onGateReply(reply);
                           }),
                           "POST");
}

void CModuleConnectServer::_onGateReply(const rt::Value& reply) {
  if (failed(reply)) {
    rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value();
    CToolLog::o()->warn("CModuleConnectServer: the gate answered " +
                        (reply.isObject() ? rt::JSON::stringify(reply) : std::string("no object")));
    // Any other failed reply, a non-object included, is a refusal: it leaves _disconnectCount
    // alone and shows the server's errmsg if there is one.
    if (code.isNumber() && code.asNumber() == CRemoteCall::ERROR_NETWORKERROR) {
      _onConnectFail();
    } else {
      _showRefusalBox(reply.isObject() ? reply.get("errmsg") : rt::Value());
    }
    return;
  }
  std::string host = reply.get("host").toString();
  int port = reply.get("port").toInt();
  rt::Value token = AuthManager::getToken();
  std::string version = CUpdateManager::getApplicationVersionNumber();
  std::string channel = CApplicationConfig::CHANID();
  std::weak_ptr<rt::Object> me = weak_from_this();
  CRemoteCall::o()->init(host, port, "", rt::Fn<void()>::guarded(me, [this, token, version, channel] {
    rt::Value msg = rt::Value::object({{"token", token}, {"version", version}, {"channel", channel}});
    std::weak_ptr<rt::Object> self = weak_from_this();
    CRemoteCall::o()->request(kEntryRoute, msg, CRemoteCall::Action::guarded(self, [this](const rt::Value& r) {
                                _onEntryReply(r);
                              }));
  }));
}

void CModuleConnectServer::_onEntryReply(const rt::Value& reply) {
  rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value();
  // Counting it here as well would make one failure two, and a count of 2 shows the box instead of
  // the automatic retry.
  if (code.isNumber() && code.asNumber() == CRemoteCall::ERROR_NETWORKERROR) {
    // The session failed while the entry waited: its own "closed" or "connect_error" counts it.
    CToolLog::o()->warn("CModuleConnectServer: the session failed while the entry waited");
    return;
  }
  if (code.isNumber() && code.asNumber() == CRemoteCall::ERROR_TIMEOUT) {
    CToolLog::o()->warn("CModuleConnectServer: the connector did not answer the entry in time");
    _onConnectFail();
    return;
  }
  if (failed(reply)) {
    CToolLog::o()->warn("CModuleConnectServer: the connector refused the entry: " +
                        (reply.isObject() ? rt::JSON::stringify(reply) : std::string("no object")));
    _showRefusalBox(reply.isObject() ? reply.get("errmsg") : rt::Value());
    return;
  }
  AuthManager::setUid(reply.get("uid").isNullish() ? std::string() : reply.get("uid").toString());
  // Must come before changeState: onExit asks notLoggedIn(), which has to give the old state's
  // answer for the overlay to stay up on the first login.
  CEngine::exitModule(name());
  _kicked = false;
  _watchSessionUp();
  if (notLoggedIn()) {
    CEngine::changeState(CModules::STATE_INITROLE);
  } else {
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer, false);
  }
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer, false);
}

// ---- the session's events --------------------------------------------------------------------------------

void CModuleConnectServer::_watchSessionUp() {
  // The callback keeps the number of its own session. Once _sessionLost or a later entry has moved
  // _session on, it returns without touching the counts, so a session that closes after 10 s does
  // not clear them.
  uint64_t session = ++_session;
  std::weak_ptr<rt::Object> me = weak_from_this();
  _upTimer = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(me,
                                                                  [this, session] {
                                                                    if (session != _session) return;
                                                                    _disconnectCount = 0;
                                                                    _reconnects = 0;
                                                                  }),
                                      rt::Loop::main().fromWall(kStayedUpMs));
}

// Callers test _disconnectCount after this call, so 1 means the first failure since a session last
// stayed up.
void CModuleConnectServer::_sessionLost() {
  ++_session;
  _upTimer.cancel();
  ++_disconnectCount;
}

void CModuleConnectServer::_onConnectFail() {
  _sessionLost();
  if (_disconnectCount == 1) {
    CToolLog::o()->warn("CModuleConnectServer: the connection failed; connecting again by itself");
    _reconnect();
  } else {
    _showConnectBox();
  }
}

void CModuleConnectServer::_onConnectError(gpu::Event&) { _onConnectFail(); }

void CModuleConnectServer::_onClosed(gpu::Event&) {
  _sessionLost();
  // A close that follows a kick must not reconnect by itself, even as the first drop. The box is
  // then shown anew, and _popBox takes down the one the kick opened.
  if (_disconnectCount == 1 && !_kicked) {
    CToolLog::o()->warn("CModuleConnectServer: the session closed; connecting again by itself");
    _reconnect();
  } else {
    _showConnectBox();
  }
}

// A kick is not counted as a drop. _kicked stays set until an entry succeeds and holds back the
// attempts of _onClosed and _onActivate, while the box's button can still reconnect.
void CModuleConnectServer::_onKicked(gpu::Event&) {
  _kicked = true;
  _showConnectBox();
}

void CModuleConnectServer::_onActivate(gpu::Event&) {
  // Returning to the foreground stands in for pressing the button of an open box, so it is ignored
  // where that button would not retry. It goes through _reconnect, and the back-off still applies.
  if (_kicked || !_connectErrorDialog || notLoggedIn()) return;
  _dropBox();
  _reconnect();
}

// ---- boxes -----------------------------------------------------------------------------------------------

void CModuleConnectServer::_dropBox() {
  if (!_connectErrorDialog) return;
  // The member is cleared first, so code that runs during the removal finds no open box.
  auto box = std::exchange(_connectErrorDialog, nullptr);
  box->removeFromParent(true);
}

void CModuleConnectServer::_popBox(const std::string& text) {
  _reconnectTimer.cancel();  // the box's button reconnects
  CEngine::exitModule(kOverlay);
  _dropBox();
  // Fixed when the box opens, not when it is pressed; in the login state the button only closes
  // the box.
  bool retry = !notLoggedIn();
  std::weak_ptr<CModuleConnectServer> me = std::static_pointer_cast<CModuleConnectServer>(shared_from_this());
  _connectErrorDialog = MessageBox::popOnTop(text, [me, retry] {
    auto self = me.lock();
    if (!self) return;
    self->_connectErrorDialog = nullptr;
    if (retry) self->_reconnect();
  });
}

void CModuleConnectServer::_showConnectBox() {
  _popBox(textOf(notLoggedIn() ? "LOGIN_CONNECT_FAIL" : "LOGIN_CONNECT_FAIL_RECONNECT"));
}

void CModuleConnectServer::_showRefusalBox(const rt::Value& errmsg) {
  std::string text = errmsg.isNullish() ? std::string() : errmsg.toString();
  if (text.empty()) text = textOf("LOGIN_INVALIDATE");
  _popBox(text);
}
