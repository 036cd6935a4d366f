// The request channel: the one way game code talks to the game server over the session.
//
// request() answers its action exactly once: with the server's reply, or with a client-made object
// {errcode: 201} (no session), {errcode: 202} (the session closed or failed while the request waited) or
// {errcode: 203} (no reply within 15000 ms). Push listeners receive the push body alone. Connection
// changes are announced on the bus as "connected", "closed", "kicked" and "connect_error", always after
// the state has changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/SessionClient.h"
#include "rt/Fn.h"
#include "rt/Value.h"

struct CRemoteCallEvent {
  static constexpr const char* CONNECTED = "connected";
  static constexpr const char* CLOSED = "closed";
  static constexpr const char* KICKED = "kicked";
  static constexpr const char* CONNECT_ERROR = "connect_error";
};

class CRemoteCall : public std::enable_shared_from_this<CRemoteCall> {
 public:
  using Action = rt::Fn<void(const rt::Value&)>;

  static constexpr const char* STATE_DISCONNECT = "disconnect";
  static constexpr const char* STATE_CONNECTING = "connecting";
  static constexpr const char* STATE_CONNECTED = "connected";
  static constexpr int ERROR_NOTCONNECT = 201;
  static constexpr int ERROR_NETWORKERROR = 202;
  static constexpr int ERROR_TIMEOUT = 203;
  // How long a request waits for its reply.
  static constexpr double REQUEST_TIMEOUT_MS = 15000;

  // The shared channel, made on the first call over the session client of that moment. It belongs to
  // the current runtime's game slot (GameSlot.h) and goes with it.
  static CRemoteCall* o();
  // Drops the shared channel, so that the next o() makes a new one over the session client installed
  // then.
  static void _reset();

  CRemoteCall();
  ~CRemoteCall();
  CRemoteCall(const CRemoteCall&) = delete;
  CRemoteCall& operator=(const CRemoteCall&) = delete;

  // Starts a connection attempt (state "connecting"); action runs after "connected" is announced.
  // policyUrl and onError are not used: a failure is announced on the bus as "connect_error" only.
  void init(const std::string& host, int port, const std::string& policyUrl = "",
            rt::Fn<void()> action = nullptr, rt::Fn<void()> onError = nullptr);
  // Closes the session; the state becomes "disconnect" (with true, the session's "close" also
  // announces "closed" and answers the waiting requests with 202).
  void disconnect(bool dispatchCloseEvent = false);
  void request(const std::string& route, const rt::Value& message, Action action);
  // Sends a notification while connected; otherwise drops it.
  void notify(const std::string& route, const rt::Value& msg);
  // Push listeners by route; the same action added twice is called twice per push. remove undoes the
  // most recent matching add.
  void addEventListener(const std::string& eventName, Action action);
  void removeEventListener(const std::string& eventName, const Action& action);

  bool isConnected() const { return _state == STATE_CONNECTED; }
  const std::string& state() const { return _state; }
  void state(const std::string& value) { _state = value; }

 private:
  struct PushRecord {
    Action action;
    rt::EventListener delegate;
    std::string name;
  };
  struct Pending;

  void _onClientConnected();
  void _onClientConnectError();
  void _onClientClosed();
  void _onClientKicked();
  void finish(const std::shared_ptr<Pending>& p, const rt::Value& answer, bool fromReply);
  static void announce(const char* name);

  std::shared_ptr<SessionClient> _session;
  std::string _state = STATE_DISCONNECT;
  std::vector<PushRecord> _eventArray;
  rt::EventListener _kicked, _closed, _ioError;
  // Callbacks handed to the session and the loop are guarded by weak_from_this(): they do nothing once
  // the channel is gone.
  std::vector<std::weak_ptr<Pending>> _pending;
};
