// The session client over a socket: the protocol implementation under the SessionClient contract
// (kernel/SessionClient.h), installed at start-up.
//
// It performs the handshake (its information {"sys": {...}, "user": ...}), answers each server
// heartbeat after one interval, closes the session after (interval * 2 + 20) s without a whole
// package, gives requests the ids 1 to 127 (skipping ids still pending), matches responses to their
// requests and dispatches pushes by route. Bad input from the server is logged, reported and dropped;
// a package longer than the setting "session.maxPackageBytes" (4 MiB by default) ends the session
// ("close"), and a JSON body may inflate to 16 times that. A package begun and not complete within the
// setting "session.packageTimeoutMs" (30000 by default) ends the session too ("close"), logged, and so
// do JSON bodies that build more values within a second than "session.maxValuesPerSecond" (1000000 by
// default; each body is also bounded by json.maxValues). A
// handshake reply that does not come within the connect time-out ends the attempt ("ioError"). Sent
// bodies are never logged; received ones are, at debug level, with their secrets masked.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/SessionClient.h"
#include "rt/Loop.h"
#include "rt/Socket.h"
#include "session/Codecs.h"

namespace session {

struct Request {
  uint32_t id = 0;
  std::string route;
  ::SessionClient::Callback callback;
};

class SessionClient : public ::SessionClient {
 public:
  static constexpr const char* VERSION = "0.1.5b";
  static constexpr const char* TYPE = "kestrove-flash-tcp";
  static constexpr const char* SESSION_VERSION = "0.5.x";
  static constexpr uint32_t kMaxRequestId = 127;
  static constexpr size_t kDefaultMaxPackageBytes = size_t{4} << 20;
  // An inflated JSON body may be this many times the package limit.
  static constexpr size_t kInflateFactor = 16;
  // How long a package may stay incomplete before the session is closed.
  static constexpr double kDefaultPackageTimeoutMs = 30000;
  static constexpr size_t kDefaultMaxValuesPerSecond = 1000000;

  SessionClient();
  ~SessionClient() override;

  // Makes a client and installs it as the game's session client.
  static std::shared_ptr<SessionClient> installNew();

  // The keys whose values are secrets (issued codes, tokens, receipts), wherever they sit in a body.
  static constexpr const char* kSecretKeys[] = {"sbm", "token", "receipt"};
  // The body as a log line shows it: a copy with the value of every secret key cut to its first four
  // characters and "…"; the body itself is left alone.
  static rt::Value maskedForLog(const rt::Value& body);

  void init(const std::string& host, int port, const rt::Value& user = nullptr, Callback callback = nullptr,
            int timeout = 8000) override;
  int request(const std::string& route, const rt::Value& msg, Callback callback = nullptr) override;
  void removeRequest(int requestID) override;
  void notify(const std::string& route, const rt::Value& msg) override;
  void on(const std::string& route, rt::EventListener callback) override;
  void removeListener(const std::string& route, const rt::EventListener& callback) override;
  void disconnect(bool dispatchCloseEvent = false) override;
  // Sends one heartbeat when connected.
  void beat();
  // Removes every push listener and the socket's listeners.
  void destroy();

  // The message codec (replaceable).
  std::shared_ptr<IMessage> message() const { return _message; }
  void message(std::shared_ptr<IMessage> codec) { _message = std::move(codec); }

  const rt::Value& info() const { return _info; }
  int heartbeat() const { return _heartbeat; }
  bool isPending(int id) const { return _requests.count(static_cast<uint32_t>(id)) != 0; }
  // The largest package body accepted from the server (the setting, read at each init).
  size_t maxPackageBytes() const { return _maxPackageBytes; }

  // Whole packages written to and read from the current connection (of every type; both start again
  // at each init). Lockstep tests compare them with the server's counts.
  uint64_t packagesWritten() const { return _written; }
  uint64_t packagesRead() const { return _read; }
  bool connected() const { return _socket && _socket->connected(); }
  bool connecting() const { return _socket && _socket->connecting(); }
  // The connection's local port (0 without one): the server's side knows the connection by it.
  int localPort() const { return _socket ? _socket->localPort() : 0; }
  // Tests: called with every data message written (request id, 0 for a notify; route; body).
  using SendObserver = std::function<void(uint32_t id, const std::string& route, const rt::Value& msg)>;
  void observeSends(SendObserver observer) { _sendObserver = std::move(observer); }

 private:
  void listen();
  void onConnect(rt::Event&);
  void onData(rt::Event&);
  void onClose(rt::Event&);
  void onIoError(rt::Event&);
  void onSecurityError(rt::Event&);
  void onOutputProgress(rt::Event&);
  void closeHandler();
  void handle(PackageRecord& pkg);
  void handleHandshake(rt::ByteArray& body);
  void handleData(rt::ByteArray& body);
  void send(uint32_t id, const std::string& route, const rt::Value& msg);
  void write(int type, const rt::ByteArray* body);
  void restartDropTimer();
  // After a data event that left a package incomplete: starts its time-out unless one runs.
  void watchPartialPackage();
  void onPartialPackageTimeout();
  void onHandshakeTimeout();

  std::shared_ptr<rt::Socket> _socket;
  Callback _handshake;
  std::unique_ptr<IPackage> _package;
  std::shared_ptr<IMessage> _message;
  std::optional<PackageRecord> _pkg;
  int _heartbeat = 0;
  rt::TimerHandle _hb;
  rt::TimerHandle _clientHeartBeatTimeout;
  rt::TimerHandle _handshakeTimeout;
  rt::TimerHandle _partialTimeout;
  double _packageTimeoutMs = kDefaultPackageTimeoutMs;
  uint64_t _connection = 0;  // counts attempts and closes: a handler that sees it change stops
  std::vector<std::pair<std::string, rt::EventListener>> _routesAndCallbacks;
  std::vector<std::pair<std::string, rt::EventListener>> _socketListeners;
  std::map<uint32_t, Request> _requests;
  uint32_t _reqId = 0;
  rt::Value _info;
  size_t _maxPackageBytes = kDefaultMaxPackageBytes;
  uint64_t _written = 0, _read = 0;
  SendObserver _sendObserver;
};

}  // namespace session
