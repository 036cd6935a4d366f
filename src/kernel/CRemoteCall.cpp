#include "kernel/CRemoteCall.h"

#include <utility>

#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Json.h"
#include "rt/Loop.h"

namespace {

rt::Value errorAnswer(int code) { return rt::Value::object({{"errcode", code}}); }

// What made an answer a failure, "" for none: neither object nor list (a malformed reply), or an errcode
// set and not 0 (the server's refusal, or the channel's own 201 to 203).
std::string failureOf(const rt::Value& answer) {
  if (answer.isArray()) return "";
  if (!answer.isObject()) return "malformed reply " + rt::JSON::stringify(answer);
  rt::Value code = answer.get("errcode");
  if (!code.truthy()) return "";
  switch (code.toInt()) {
    case CRemoteCall::ERROR_NOTCONNECT:
      return "not sent, no session (201)";
    case CRemoteCall::ERROR_NETWORKERROR:
      return "the session failed while it waited (202)";
    case CRemoteCall::ERROR_TIMEOUT:
      return "no reply within 15000 ms (203)";
    default:
      return "refused: " + rt::JSON::stringify(answer);
  }
}

// Answers a request: a failure is logged once, naming the route, and every warning its handler logs
// names the route too.
void deliver(const std::string& route, const CRemoteCall::Action& action, const rt::Value& reply) {
  std::string failure = failureOf(reply);
  if (!failure.empty()) CToolLog::o()->warn("[CRemoteCall] " + route + ": " + failure);
  CToolLog::ReplyScope scope(route);
  if (action) action(reply);
}
}  // namespace

// One waiting request: whichever of reply, time-out and session failure comes first answers it; the
// others find it done.
struct CRemoteCall::Pending {
  std::string route;
  Action action;
  uint32_t timeoutID = 0;
  int requestId = 0;
  bool done = false;
  rt::EventListener watch;  // the session-failure watch ("close", "ioError", "securityError")
};

CRemoteCall* CRemoteCall::o() {
  return &GameSlot::current().single<CRemoteCall>([] { return std::make_shared<CRemoteCall>(); });
}

void CRemoteCall::_reset() { GameSlot::current().replace<CRemoteCall>(nullptr); }

CRemoteCall::CRemoteCall() : _session(SessionClient::getIns()) {
  _kicked = rt::EventListener([this](rt::Event&) { _onClientKicked(); });
  _closed = rt::EventListener([this](rt::Event&) { _onClientClosed(); });
  _ioError = rt::EventListener([this](rt::Event&) { _onClientConnectError(); });
  _session->addEventListener(SessionEvent::KICKED, _kicked);
  _session->addEventListener(SessionEvent::CLOSE, _closed);
  _session->addEventListener(SessionEvent::IO_ERROR, _ioError);
  // A connection refused for security reasons ends the attempt like an I/O failure.
  _session->addEventListener(SessionEvent::SECURITY_ERROR, _ioError);
}

CRemoteCall::~CRemoteCall() {
  for (const auto& weak : _pending) {
    if (auto p = weak.lock()) {
      p->done = true;
      rt::clearTimeout(p->timeoutID);
      _session->removeEventListener(SessionEvent::IO_ERROR, p->watch);
      _session->removeEventListener(SessionEvent::CLOSE, p->watch);
      _session->removeEventListener(SessionEvent::SECURITY_ERROR, p->watch);
    }
  }
  _session->removeEventListener(SessionEvent::KICKED, _kicked);
  _session->removeEventListener(SessionEvent::CLOSE, _closed);
  _session->removeEventListener(SessionEvent::IO_ERROR, _ioError);
  _session->removeEventListener(SessionEvent::SECURITY_ERROR, _ioError);
  for (const auto& r : _eventArray) _session->removeListener(r.name, r.delegate);
}

void CRemoteCall::announce(const char* name) { CEventBus::sharedBus()->dispatchEventWith(name, false); }

void CRemoteCall::init(const std::string& host, int port, const std::string&, rt::Fn<void()> action,
                       rt::Fn<void()>) {
  _state = STATE_CONNECTING;
  _session->init(host, port, nullptr,
                 SessionClient::Callback::guarded(weak_from_this(),
                                                  [this, action](const rt::Value&) {
                                                    _onClientConnected();
                                                    if (action) action();
                                                  }),
                 8000);
}

void CRemoteCall::disconnect(bool dispatchCloseEvent) {
  // Set first: with true, the session's "close" announces "closed" and its listeners may start a new
  // attempt, which this must not overwrite.
  _state = STATE_DISCONNECT;
  _session->disconnect(dispatchCloseEvent);
}

void CRemoteCall::request(const std::string& route, const rt::Value& message, Action action) {
  if (!isConnected()) {
    deliver(route, action, errorAnswer(ERROR_NOTCONNECT));
    return;
  }
  auto p = std::make_shared<Pending>();
  p->route = route;
  p->action = std::move(action);
  std::weak_ptr<Pending> weak = p;
  std::weak_ptr<const void> self = weak_from_this();
  std::erase_if(_pending, [](const std::weak_ptr<Pending>& w) {
    auto q = w.lock();
    return !q || q->done;
  });
  _pending.push_back(weak);
  // The watch holds the request weakly: the timer and the session's pending reply keep it alive.
  p->watch = rt::EventListener::guarded(self, [this, weak](rt::Event&) {
    if (auto q = weak.lock()) finish(q, errorAnswer(ERROR_NETWORKERROR), false);
  });
  _session->addEventListener(SessionEvent::CLOSE, p->watch);
  _session->addEventListener(SessionEvent::IO_ERROR, p->watch);
  _session->addEventListener(SessionEvent::SECURITY_ERROR, p->watch);
  // The server answers in wall-clock time: the time-out is that long whatever the loop's clock rate.
  p->timeoutID = rt::setTimeout(
      rt::Loop::Callback::guarded(self, [this, p] { finish(p, errorAnswer(ERROR_TIMEOUT), false); }),
      rt::Loop::main().fromWall(REQUEST_TIMEOUT_MS));
  try {
    p->requestId = _session->request(
        route, message,
        SessionClient::Callback::guarded(self, [this, p](const rt::Value& reply) { finish(p, reply, true); }));
  } catch (const rt::Error& e) {
    // A message the route's declared body cannot carry is not sent; the caller gets the error, and the
    // time-out answers the request as for any other that stays unanswered.
    CToolLog::o()->warn("[CRemoteCall] " + route + ": not sent: " + e.name() + ": " + e.message());
    throw;
  }
}

void CRemoteCall::finish(const std::shared_ptr<Pending>& p, const rt::Value& answer, bool fromReply) {
  if (p->done) return;
  p->done = true;
  rt::clearTimeout(p->timeoutID);
  _session->removeEventListener(SessionEvent::IO_ERROR, p->watch);
  _session->removeEventListener(SessionEvent::CLOSE, p->watch);
  _session->removeEventListener(SessionEvent::SECURITY_ERROR, p->watch);
  if (!fromReply) _session->removeRequest(p->requestId);
  deliver(p->route, p->action, answer);
}

void CRemoteCall::notify(const std::string& route, const rt::Value& msg) {
  if (isConnected()) _session->notify(route, msg);
}

void CRemoteCall::addEventListener(const std::string& eventName, Action action) {
  rt::EventListener delegate([action](rt::Event& e) {
    if (!action) return;
    auto* pushed = dynamic_cast<SessionEvent*>(&e);
    action(pushed ? pushed->message : rt::Value(nullptr));
  });
  _session->on(eventName, delegate);
  _eventArray.push_back(PushRecord{std::move(action), delegate, eventName});
}

void CRemoteCall::removeEventListener(const std::string& eventName, const Action& action) {
  for (size_t i = _eventArray.size(); i-- > 0;) {
    const auto& r = _eventArray[i];
    if (r.name == eventName && r.action == action) {
      _session->removeListener(eventName, r.delegate);
      _eventArray.erase(_eventArray.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void CRemoteCall::_onClientConnected() {
  _state = STATE_CONNECTED;
  announce(CRemoteCallEvent::CONNECTED);
}

void CRemoteCall::_onClientConnectError() {
  _state = STATE_DISCONNECT;
  announce(CRemoteCallEvent::CONNECT_ERROR);
}

void CRemoteCall::_onClientClosed() {
  _state = STATE_DISCONNECT;
  announce(CRemoteCallEvent::CLOSED);
}

void CRemoteCall::_onClientKicked() {
  _state = STATE_DISCONNECT;
  announce(CRemoteCallEvent::KICKED);
}
