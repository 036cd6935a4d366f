// The session client: the socket session with the connector server (packages, handshake, heartbeat,
// request ids, pushes). The request channel (CRemoteCall) and the login screen talk to it.
//
// This header is its contract; the protocol implementation installs itself with install() at start-up.
// Until one is installed, getIns() answers an offline client that never connects (init announces
// "ioError" on the next turn). The installed client belongs to the current runtime's game slot
// (GameSlot.h): a fresh runtime starts offline.
//
// Events it announces (on itself, as SessionEvent):
//   "close"          the socket closed, or disconnect(true)
//   "ioError"        a connection or I/O failure
//   "securityError"  a connection refused by the platform's security rules
//   "kicked"         the server sent a kick package (no message)
//   "handshake"      the handshake completed
//   <route>          a server push named route; message is the decoded push body
// It never announces "connect".
//
// The guard: request callbacks and pushes run inside guard(): an exception thrown there is caught and,
// on the next turn, passed to the error reporter. The handshake callback, the kick event and the socket's
// close and error events run outside it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/Fn.h"
#include "rt/Value.h"

class SessionEvent : public rt::Event {
 public:
  static constexpr const char* CLOSE = "close";
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* SECURITY_ERROR = "securityError";
  static constexpr const char* KICKED = "kicked";
  static constexpr const char* HANDSHAKE = "handshake";

  explicit SessionEvent(std::string type, rt::Value message = nullptr)
      : rt::Event(std::move(type)), message(std::move(message)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<SessionEvent>(*this); }
  // The decoded body of a push (null for the connection events).
  rt::Value message;
};

class SessionClient : public rt::EventDispatcher {
 public:
  using Callback = rt::Fn<void(const rt::Value&)>;

  // The single session client: the installed one, else the offline one (made on the first call).
  static std::shared_ptr<SessionClient> getIns();
  // Installs the client that getIns() answers from now on (the protocol implementation; a fake in tests).
  static void install(std::shared_ptr<SessionClient> client);

  // Connects to host:port; user goes into the handshake information; callback gets the decoded
  // handshake reply. A failed connection is announced as "ioError" (or "securityError").
  virtual void init(const std::string& host, int port, const rt::Value& user = nullptr,
                    Callback callback = nullptr, int timeout = 8000) = 0;
  // Sends a request and answers its id; the callback gets the decoded reply body once. An empty route
  // sends nothing and answers 0; without a callback it sends a notification and answers 0. A null msg
  // goes out as an empty object. Nothing is written while the socket is closed.
  virtual int request(const std::string& route, const rt::Value& msg, Callback callback = nullptr) = 0;
  // Forgets a pending request: a reply that comes later for it is dropped.
  virtual void removeRequest(int requestID) = 0;
  // Sends a notification (no answer comes); null msg goes out as an empty object.
  virtual void notify(const std::string& route, const rt::Value& msg) = 0;
  // Registers / removes a listener of the push named route (an unknown pair changes nothing).
  virtual void on(const std::string& route, rt::EventListener callback) {
    addEventListener(route, std::move(callback));
  }
  virtual void removeListener(const std::string& route, const rt::EventListener& callback) {
    removeEventListener(route, callback);
  }
  // Stops the heartbeat and closes the socket; with true it then announces "close" as a closed socket does.
  virtual void disconnect(bool dispatchCloseEvent = false) = 0;

  // Runs fn inside the guard: an exception is caught and passed to the error reporter on the next turn.
  static void guard(const std::function<void()>& fn);
};
