/*
 * Runs the client side of a session over one socket: connecting, the handshake, heartbeats,
 * requests with replies, and pushes. init opens the connection and onConnect sends the handshake;
 * from then on onData cuts the stream into packages and passes them to handle. Replies are matched
 * to callbacks through _requests by id, and pushes are dispatched as events named after their
 * route. _connection is a counter raised whenever a connection is begun or given up, which is how
 * a running read loop notices that a callback has ended its connection.
 */
#include "session/SessionClient.h"

#include <cctype>
#include <cstdlib>
#include <exception>

#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/ExtensionContext.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "session/Protobuf.h"

namespace session {

namespace {

void debug(const std::string& line) { CToolLog::o()->debug(line); }

// Lets handleData skip masking and serialising a body when the line would not be logged.
bool debugOn() { return CToolLog::o()->__loglevel() <= CToolLog::_DEBUGFLAG; }

// The setting "session.maxPackageBytes": a positive whole number, else the default.
size_t maxPackageSetting() {
  std::string text = rt::Settings::o().get("session.maxPackageBytes");
  // strtoull accepts leading blanks and a minus sign, and turns "-1" into a huge number, so the
  // first character must be a digit.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
    return SessionClient::kDefaultMaxPackageBytes;
  }
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  // Text after the number, as in "64k", rejects the whole setting instead of using its leading
  // part.
  if (*end != '\0' || n == 0) return SessionClient::kDefaultMaxPackageBytes;
  // A value above the package format's own limit falls back to the default; it is not clamped to
  // the limit.
  return n > Package::kMaxLength ? SessionClient::kDefaultMaxPackageBytes : static_cast<size_t>(n);
}

// The setting "session.maxValuesPerSecond": a positive whole number, else the default.
size_t maxValuesPerSecondSetting() {
  std::string text = rt::Settings::o().get("session.maxValuesPerSecond");
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return SessionClient::kDefaultMaxValuesPerSecond;
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  // The SIZE_MAX test matters where size_t is narrower than unsigned long long; there the cast
  // below would cut the number.
  if (*end != '\0' || n == 0 || n > SIZE_MAX) return SessionClient::kDefaultMaxValuesPerSecond;
  return static_cast<size_t>(n);
}

// The setting "session.packageTimeoutMs": a positive number of ms, else the default.
double packageTimeoutSetting() {
  std::string text = rt::Settings::o().get("session.packageTimeoutMs");
  if (text.empty()) return SessionClient::kDefaultPackageTimeoutMs;
  char* end = nullptr;
  double ms = std::strtod(text.c_str(), &end);
  // Written as !(ms > 0) so that NaN, which strtod can return, is refused along with zero and
  // negatives. The upper bound is one day and also catches infinity.
  if (*end != '\0' || !(ms > 0) || ms > 86400000) return SessionClient::kDefaultPackageTimeoutMs;
  return ms;
}

// Builds a copy for the log and leaves the original untouched. Nesting at the depth limit is
// replaced by an ellipsis, which bounds the recursion.
rt::Value masked(const rt::Value& v, int depth) {
  if (depth >= rt::Value::kMaxDepth) return "…";
  if (v.isArray()) {
    rt::Value out = rt::Value::array();
    for (const auto& item : v.items()) out.push(masked(item, depth + 1));
    return out;
  }
  if (!v.isObject()) return v;
  rt::Value out = rt::Value::object();
  for (const auto& key : v.keys()) {
    bool secret = false;
    for (const char* s : SessionClient::kSecretKeys) secret = secret || key == s;
    rt::Value item = v.get(key);
    // A secret member is turned into text and masked whole, even when it is an object, so nothing
    // inside it is listed. Null or undefined stays visible, which shows in the log that the value
    // was absent.
    out.set(key, secret && !item.isNullish() ? rt::Value(rt::maskId(item.toString())) : masked(item, depth + 1));
  }
  return out;
}

// Runs fn inside the session guard; what it throws is also logged as an error with the context.
template <class F>
void guardedStep(const char* context, F&& fn) {
  ::SessionClient::guard([&] {
    // Logged here for the context, then thrown on so that the guard around it deals with the
    // failure as well. Something thrown that is not a std::exception passes without this log line.
    try {
      fn();
    } catch (const std::exception& e) {
      CToolLog::o()->error(std::string("[Session] ") + context + ": " + e.what());
      throw;
    }
  });
}

}  // namespace

SessionClient::SessionClient()
    : _package(std::make_unique<Package>()),
      _message(std::make_shared<Message>([this](uint32_t id) -> std::optional<std::string> {
        // The message decoder asks here for the route behind a reply's id. The request must
        // therefore stay in _requests until its reply is decoded; an id that is not pending gives
        // no route.
        auto it = _requests.find(id);
        if (it == _requests.end()) return std::nullopt;
        return it->second.route;
      })) {
  // This object is the handshake body: init fills in the user and onConnect sends it as JSON.
  _info = rt::Value::object({{"sys", rt::Value::object({{"version", VERSION},
                                                        {"type", TYPE},
                                                        {"session_version", SESSION_VERSION}})},
                             {"user", nullptr}});
  debug("[Session] start: " + rt::JSON::stringify(_info));
}

SessionClient::~SessionClient() {
  if (_socket) {
    // Listeners go first, so that closing the socket cannot call back into an object that is being
    // destroyed.
    for (auto& [type, l] : _socketListeners) _socket->removeEventListener(type, l);
    _socket->close();
  }
}

std::shared_ptr<SessionClient> SessionClient::installNew() {
  auto client = std::make_shared<SessionClient>();
  ::SessionClient::install(client);
  return client;
}

void SessionClient::listen() {
  // Needs the client to be owned by a shared_ptr already; in a constructor weak_from_this would be
  // empty. That is why the listeners are attached from init.
  std::weak_ptr<const void> self = weak_from_this();
  auto add = [&](const char* type, void (SessionClient::*method)(rt::Event&)) {
    rt::EventListener l = rt::EventListener::guarded(self, [this, method](rt::Event& e) { (this->*method)(e); });
    _socket->addEventListener(type, l);
    // Kept because removal needs the same listener object that was added.
    _socketListeners.emplace_back(type, l);
  };
  add(rt::SocketEvent::CONNECT, &SessionClient::onConnect);
  add(rt::SocketEvent::CLOSE, &SessionClient::onClose);
  add(rt::SocketEvent::OUTPUT_PROGRESS, &SessionClient::onOutputProgress);
  add(rt::SocketEvent::SOCKET_DATA, &SessionClient::onData);
  add(rt::SocketEvent::IO_ERROR, &SessionClient::onIoError);
  add(rt::SocketEvent::SECURITY_ERROR, &SessionClient::onSecurityError);
}

void SessionClient::init(const std::string& host, int port, const rt::Value& user, Callback callback,
                         int timeout) {
  _info.set("user", user);
  _handshake = std::move(callback);
  // There are no socket policies on this platform: the policy file is not fetched.
  debug("[Session] socket policy xmlsocket://" + host + ":3843 is not needed here");
  // The socket and its listeners are made on the first call and reused by later ones, so a
  // reconnect does not attach the handlers twice.
  if (!_socket) {
    _socket = std::make_shared<rt::Socket>();
    _socket->setTimeout(timeout);
    listen();
  }
  // The limits are read again for each connection, so a changed setting takes effect at the next
  // init.
  _maxPackageBytes = maxPackageSetting();
  _packageTimeoutMs = packageTimeoutSetting();
  _package->setMaxLength(_maxPackageBytes);
  if (auto m = std::dynamic_pointer_cast<Message>(_message)) {
    // The bound on inflated data follows from the package limit, so raising that setting raises
    // both.
    m->setMaxInflated(_maxPackageBytes * kInflateFactor);
    m->setMaxValuesPerSecond(maxValuesPerSecondSetting());
  }
  // A new connection starts at a package header, with no timer of the old one left.
  ++_connection;
  // Cleared before connect, so that leftovers of the old stream cannot be joined to the first
  // bytes of the new one.
  _written = _read = 0;
  _pkg.reset();
  _partialTimeout.cancel();
  _hb.cancel();
  _clientHeartBeatTimeout.cancel();
  _handshakeTimeout.cancel();
  debug("[Session] start to connect server ...");
  _socket->connect(host, port);
}

void SessionClient::onConnect(rt::Event&) {
  debug("[Session] connect success ...");
  // The JSON text is built at connect time, so it carries the user given to the latest init.
  rt::ByteArray body = Protocol::strencode(rt::JSON::stringify(_info));
  write(Package::TYPE_HANDSHAKE, &body);
  // A server that accepts and never answers must not leave the attempt open for ever.
  std::weak_ptr<const void> self = weak_from_this();
  _handshakeTimeout = rt::TimerHandle::timeout(
      rt::Loop::Callback::guarded(self, [this] { onHandshakeTimeout(); }),
      rt::Loop::main().fromWall(_socket->timeout()));
}

void SessionClient::onHandshakeTimeout() {
  CToolLog::o()->error("[Session] no handshake reply within " + std::to_string(_socket->timeout()) + " ms");
  // Everything belonging to the attempt is reset before the event goes out. The dispatch comes
  // last, so a listener may call init from it without this method disturbing the new connection.
  ++_connection;
  _pkg.reset();
  _partialTimeout.cancel();
  _hb.cancel();
  _clientHeartBeatTimeout.cancel();
  _socket->close();
  SessionEvent e(SessionEvent::IO_ERROR);
  dispatchEvent(e);
}

// body is null for types that carry no payload. The socket must exist, so callers that may run
// before init check for it first.
void SessionClient::write(int type, const rt::ByteArray* body) {
  rt::ByteArray bytes = _package->encode(type, body);
  _socket->writeBytes(bytes);
  _socket->flush();
  // Counted only if the socket is still connected after the flush.
  if (_socket->connected()) ++_written;
}

// Works as a two-step reader: without _pkg it waits for a header, with _pkg for the body that
// header announced. One data event may hold several packages or a fragment of one, so it loops
// until the bytes run out or the connection changes.
void SessionClient::onData(rt::Event&) {
  auto keep = shared_from_this();  // a callback may drop the client
  debug("[Session] client received: " + std::to_string(_socket->bytesAvailable()));
  // Callbacks run inside this loop and may disconnect or call init. Comparing with this copy stops
  // the loop from reading bytes for a connection that is over.
  uint64_t connection = _connection;
  while (connection == _connection) {
    if (_pkg) {
      if (_socket->bytesAvailable() < _pkg->length) return watchPartialPackage();
      // The body is created even for length 0, because handle dereferences it without a check.
      _pkg->body.emplace();
      if (_pkg->length) _socket->readBytes(*_pkg->body, 0, _pkg->length);
    } else {
      if (_socket->bytesAvailable() < 4) return watchPartialPackage();
      try {
        _pkg = _package->decode(*_socket);
      } catch (const std::exception& e) {
        CToolLog::o()->error(std::string("[Session] ") + e.what() + "; closing the session");
        // After a bad header there is no telling where the next package starts, so the session is
        // closed instead of trying to read on.
        ++_connection;
        _socket->close();
        closeHandler();
        return;
      }
    }
    debug("[Package] type: " + std::to_string(_pkg->type) + " length: " + std::to_string(_pkg->length));
    // The header has been consumed but its body is not here yet. _pkg keeps it, and the next data
    // event resumes at the length check above.
    if (!_pkg->body) return watchPartialPackage();
    // Moved out and cleared before handling, so that a callback which starts a new connection
    // finds no package in progress.
    PackageRecord pkg = std::move(*_pkg);
    _pkg.reset();
    ++_read;
    _partialTimeout.cancel();
    handle(pkg);
    // Must come before the timer is restarted; otherwise a finished connection would get a new
    // drop timer.
    if (connection != _connection) return;
    restartDropTimer();
  }
}

void SessionClient::watchPartialPackage() {
  // No header held and no bytes waiting means the stream stands exactly between two packages, so
  // nothing is late.
  if (!_pkg && _socket->bytesAvailable() == 0) {
    _partialTimeout.cancel();
    return;
  }
  // Timed from the first data event that left this package incomplete.
  if (_partialTimeout.pending()) return;
  std::weak_ptr<const void> self = weak_from_this();
  _partialTimeout = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(self, [this] { onPartialPackageTimeout(); }),
                                             rt::Loop::main().fromWall(_packageTimeoutMs));
}

void SessionClient::onPartialPackageTimeout() {
  CToolLog::o()->error("[Session] a package begun " + std::to_string(static_cast<long long>(_packageTimeoutMs)) +
                       " ms ago is still incomplete; closing the session");
  // Raised before the close and the event, like in the other paths that end a connection, so a
  // read loop still on the stack stops.
  ++_connection;
  _pkg.reset();
  _socket->close();
  closeHandler();
}

void SessionClient::restartDropTimer() {
  // An interval of 0 means the server asked for no heartbeat, and silence is then not treated as a
  // lost connection.
  if (_heartbeat == 0) return;
  std::weak_ptr<const void> self = weak_from_this();
  _clientHeartBeatTimeout = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(self,
                                                                                 [this] {
                                                                                   debug("[Session] no package from the server in time");
                                                                                   _clientHeartBeatTimeout.cancel();
                                                                                   // The delay allows two missed intervals and 20
                                                                                   // seconds more: with a heartbeat of 30 it is 30 * 2
                                                                                   // + 20 = 80 seconds. onData renews it after every
                                                                                   // package it has handled, not just after heartbeats.
                                                                                   disconnect(true);
                                                                                 }),
                                                     rt::Loop::main().fromWall((_heartbeat * 2.0 + 20) * 1000));
}

// Relies on pkg.body being set, which onData ensures before it calls.
void SessionClient::handle(PackageRecord& pkg) {
  switch (pkg.type) {
    case Package::TYPE_HANDSHAKE:
      handleHandshake(*pkg.body);
      return;
    case Package::TYPE_HANDSHAKE_ACK:
      return;
    case Package::TYPE_HEARTBEAT:
      // Answered one interval after the first heartbeat still unanswered: a later one does not put it off.
      if (_heartbeat != 0 && !_hb.pending()) {
        std::weak_ptr<const void> self = weak_from_this();
        _hb = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(self, [this] { beat(); }),
                                       rt::Loop::main().fromWall(_heartbeat * 1000.0));
      }
      return;
    case Package::TYPE_DATA:
      // A package that cannot be decoded or handled is logged and dropped, and the session goes
      // on. Exceeding the value bound is the exception: handleData closes the connection itself.
      guardedStep("dropped a data package", [&] { handleData(*pkg.body); });
      return;
    case Package::TYPE_KICK: {
      // Being kicked is reported as an event only; the connection is not closed here.
      SessionEvent e(SessionEvent::KICKED);
      dispatchEvent(e);
      return;
    }
    default:
      CToolLog::o()->error("[Session] dropped a package of unknown type " + std::to_string(pkg.type));
  }
}

void SessionClient::handleHandshake(rt::ByteArray& body) {
  std::string text = Protocol::strdecode(body);
  debug("[Handshake] message: " + text);
  rt::Value reply;
  std::string error;
  if (!rt::JSON::tryParse(text, reply, &error)) {
    CToolLog::o()->error("[Session] dropped a handshake reply that is not JSON: " + error);
    // Returns before the timeout is cancelled, so an unreadable reply does not count as an answer
    // and the attempt can still time out.
    return;
  }
  _handshakeTimeout.cancel();
  if (rt::Value::looseEquals(reply["code"], rt::Value(200))) {
    rt::Value sys = reply["sys"];
    if (reply.has("sys")) {
      // The route dictionary and descriptions are installed before the acknowledgement and the
      // event, so a request sent by a listener can already use them. A reply without "sys" leaves
      // the earlier tables and interval in place.
      Routedic::init(sys["dict"]);
      Protobuf::init(sys["protos"]);
      _heartbeat = sys.has("heartbeat") ? sys["heartbeat"].toInt() : 0;
      // A negative interval is treated as 0, which turns off both heartbeat answers and the drop
      // timer.
      if (_heartbeat < 0) _heartbeat = 0;
    }
    // Written before the event so that anything a listener sends follows the acknowledgement on
    // the wire.
    write(Package::TYPE_HANDSHAKE_ACK, nullptr);
    SessionEvent e(SessionEvent::HANDSHAKE);
    dispatchEvent(e);
  }
  if (_handshake) {
    // Runs for a refusing code as well, which is how the caller learns of it. The copy keeps the
    // function alive if it calls init and so replaces _handshake while running.
    Callback cb = _handshake;
    guardedStep("the handshake callback failed", [&] { cb(reply); });
  }
}

rt::Value SessionClient::maskedForLog(const rt::Value& body) { return masked(body, 0); }

void SessionClient::handleData(rt::ByteArray& body) {
  MessageRecord msg;
  try {
    msg = _message->decode(body);
  } catch (const PastValueBound& e) {
    CToolLog::o()->error(std::string("[Session] ") + e.what() + "; closing the session");
    // onData compares this counter after handle returns, and leaves its loop without starting a
    // new drop timer.
    ++_connection;
    _socket->close();
    closeHandler();
    return;
  }
  if (debugOn()) {
    debug("[Message] route: " + msg.route.toString() + " body: " + rt::JSON::stringify(maskedForLog(msg.body)));
  }
  // Id 0 marks a push; other ids belong to a request made here.
  if (msg.id != 0) {
    auto it = _requests.find(msg.id);
    if (it == _requests.end()) throw rt::Error("a response for request " + std::to_string(msg.id) + ", which is not pending");
    // Taken out and erased before the call, so the callback may issue new requests freely, and one
    // that throws does not leave its id occupied.
    Callback cb = std::move(it->second.callback);
    _requests.erase(it);
    if (cb) guardedStep("a request callback failed", [&] { cb(msg.body); });
    return;
  }
  if (msg.route.isString() && !msg.route.asString().empty()) {
    guardedStep("a push listener failed", [&] {
      // The route serves as the event type, so listeners added through on for that route receive
      // the push.
      SessionEvent e(msg.route.asString(), msg.body);
      dispatchEvent(e);
    });
    return;
  }
  CToolLog::o()->error("[Session] dropped a push on an unknown route code");
}

int SessionClient::request(const std::string& route, const rt::Value& msg, Callback callback) {
  if (route.empty()) return 0;
  if (!callback) {
    notify(route, msg);
    return 0;
  }
  // The next id that is not waiting for its reply; none free: nothing is sent.
  uint32_t id = 0;
  for (uint32_t i = 0; i < kMaxRequestId; ++i) {
    // Cycles through 1 to kMaxRequestId and wraps to 1 after the last: kMaxRequestId %
    // kMaxRequestId + 1 = 1. The result cannot be 0, which stands for a message without a reply.
    uint32_t next = _reqId % kMaxRequestId + 1;
    _reqId = next;
    if (!_requests.count(next)) {
      id = next;
      break;
    }
  }
  if (id == 0) {
    CToolLog::o()->error("[Session] all " + std::to_string(kMaxRequestId) + " request ids are waiting; " + route +
                         " is not sent");
    return 0;
  }
  rt::Value body = msg.isNullish() ? rt::Value::object() : msg;
  rt::ByteArray bytes = _message->encode(id, route, body);  // throws before anything is kept or sent
  // Registered before the write so that the entry exists when the reply comes. A returned id means
  // that the request is registered, not that its bytes were written.
  _requests[id] = Request{id, route, std::move(callback)};
  if (_socket && _socket->connected()) {
    write(Package::TYPE_DATA, &bytes);
    if (_sendObserver) _sendObserver(id, route, body);
  }
  return static_cast<int>(id);
}

void SessionClient::notify(const std::string& route, const rt::Value& msg) {
  send(0, route, msg.isNullish() ? rt::Value::object() : msg);
}

void SessionClient::send(uint32_t id, const std::string& route, const rt::Value& msg) {
  // Encoded before the connection is checked, so a message that cannot be encoded throws whether
  // or not the socket is open.
  rt::ByteArray bytes = _message->encode(id, route, msg);
  if (_socket && _socket->connected()) {
    write(Package::TYPE_DATA, &bytes);
    if (_sendObserver) _sendObserver(id, route, msg);
  }
}

// The id becomes free for reuse, and a reply that still arrives has neither a route nor a callback
// here.
void SessionClient::removeRequest(int requestID) { _requests.erase(static_cast<uint32_t>(requestID)); }

void SessionClient::on(const std::string& route, rt::EventListener callback) {
  addEventListener(route, callback);
  // Remembered next to the event registration so that destroy can detach the route listeners.
  _routesAndCallbacks.emplace_back(route, std::move(callback));
}

void SessionClient::removeListener(const std::string& route, const rt::EventListener& callback) {
  removeEventListener(route, callback);
  // Searches from the end and erases one match, so a listener registered twice under a route loses
  // its latest entry first.
  for (size_t i = _routesAndCallbacks.size(); i-- > 0;) {
    if (_routesAndCallbacks[i].first == route && _routesAndCallbacks[i].second == callback) {
      _routesAndCallbacks.erase(_routesAndCallbacks.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void SessionClient::disconnect(bool dispatchCloseEvent) {
  _clientHeartBeatTimeout.cancel();
  debug("[Session] client close ...");
  // Ends a read loop when disconnect is called from inside a package callback.
  ++_connection;
  _pkg.reset();
  _partialTimeout.cancel();
  // An attempt still opening is ended too, so that it cannot open after the caller gave it up.
  if (_socket) _socket->close();
  _hb.cancel();
  _handshakeTimeout.cancel();
  if (dispatchCloseEvent) closeHandler();
}

// The common end of a closed session: it stops the four timers and then reports CLOSE. Callers
// raise _connection beforehand, and the event comes last because a listener may start a new
// connection.
void SessionClient::closeHandler() {
  _clientHeartBeatTimeout.cancel();
  _partialTimeout.cancel();
  _hb.cancel();
  _handshakeTimeout.cancel();
  debug("[Session] connect close ...");
  SessionEvent e(SessionEvent::CLOSE);
  dispatchEvent(e);
}

void SessionClient::onClose(rt::Event&) {
  // Whatever part of a package had arrived goes with the connection.
  ++_connection;
  _pkg.reset();
  closeHandler();
}

void SessionClient::onIoError(rt::Event& e) {
  // The event may be of another type without a text, so the log line adds one only when the cast
  // succeeds.
  auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
  debug("[Session] " + e.type() + (err ? " " + err->text : std::string()));
  ++_connection;
  _pkg.reset();
  _partialTimeout.cancel();
  _handshakeTimeout.cancel();
  // Reported as IO_ERROR without going through closeHandler, so this method sends no CLOSE event
  // itself.
  SessionEvent out(SessionEvent::IO_ERROR);
  dispatchEvent(out);
}

void SessionClient::onSecurityError(rt::Event& e) {
  debug("[Session] " + e.type());
  SessionEvent out(SessionEvent::SECURITY_ERROR);
  dispatchEvent(out);
}

void SessionClient::onOutputProgress(rt::Event&) { debug("[Session] flush ..."); }

void SessionClient::beat() {
  // Clearing the handle makes pending() false, so the next heartbeat from the server can schedule
  // an answer.
  _hb.cancel();
  if (_socket && _socket->connected()) write(Package::TYPE_HEARTBEAT, nullptr);
}

// Detaches the client from its route listeners and its socket but leaves the connection open; the
// destructor closes the socket.
void SessionClient::destroy() {
  for (auto& [route, cb] : _routesAndCallbacks) removeEventListener(route, cb);
  if (_socket) {
    for (auto& [type, l] : _socketListeners) _socket->removeEventListener(type, l);
  }
  // Emptied so that the destructor does not remove the same listeners again.
  _socketListeners.clear();
}

}  // namespace session
