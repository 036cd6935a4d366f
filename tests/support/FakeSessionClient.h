// A scripted session client for tests: records what it was asked and, on command, completes the
// handshake, replies to requests, pushes, closes, fails with an I/O or security error, or kicks.
// Replies and pushes run inside the session guard, as the real client's do.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/SessionClient.h"

class FakeSessionClient : public SessionClient {
 public:
  struct Sent {
    int id;  // 0 for a notification
    std::string route;
    rt::Value msg;
  };

  // Makes a fake and installs it as the session client.
  static std::shared_ptr<FakeSessionClient> installNew() {
    auto fake = std::make_shared<FakeSessionClient>();
    SessionClient::install(fake);
    return fake;
  }

  // ---- what it was asked ----
  std::string host;
  int port = 0;
  int timeout = 0;
  int initCalls = 0;
  std::vector<Sent> sent;         // requests and notifications, in order
  std::vector<int> removed;       // removeRequest ids
  std::vector<bool> disconnects;  // the flag of each disconnect
  bool connected = false;

  // ---- the contract ----
  void init(const std::string& h, int p, const rt::Value&, Callback callback, int t) override {
    host = h;
    port = p;
    timeout = t;
    ++initCalls;
    handshake_ = std::move(callback);
  }
  int request(const std::string& route, const rt::Value& msg, Callback callback) override {
    if (route.empty()) return 0;
    rt::Value body = msg.isNullish() ? rt::Value::object() : msg;
    if (!callback) {
      sent.push_back({0, route, body});
      return 0;
    }
    int id = ++lastId_;
    pending_[id] = std::move(callback);
    sent.push_back({id, route, body});
    return id;
  }
  void removeRequest(int requestID) override {
    removed.push_back(requestID);
    pending_.erase(requestID);
  }
  void notify(const std::string& route, const rt::Value& msg) override {
    sent.push_back({0, route, msg.isNullish() ? rt::Value::object() : msg});
  }
  void disconnect(bool dispatchCloseEvent) override {
    disconnects.push_back(dispatchCloseEvent);
    connected = false;
    if (dispatchCloseEvent) announce(SessionEvent::CLOSE);
  }

  // ---- commands ----
  // Completes the handshake (outside the guard).
  void handshake(const rt::Value& reply = rt::Value::object()) {
    connected = true;
    auto cb = handshake_;
    if (cb) cb(reply);
  }
  // Replies to a pending request; answers false when the id is not pending (forgotten or unknown).
  bool reply(int id, const rt::Value& body) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return false;
    Callback cb = it->second;
    pending_.erase(it);
    guard([&] { cb(body); });
    return true;
  }
  // Replies to the most recent request.
  bool replyLast(const rt::Value& body) { return !sent.empty() && reply(sent.back().id, body); }
  void push(const std::string& route, const rt::Value& body) {
    guard([&] {
      SessionEvent e(route, body);
      dispatchEvent(e);
    });
  }
  void close() {
    connected = false;
    announce(SessionEvent::CLOSE);
  }
  void ioError() {
    connected = false;
    announce(SessionEvent::IO_ERROR);
  }
  void securityError() {
    connected = false;
    announce(SessionEvent::SECURITY_ERROR);
  }
  void kick() { announce(SessionEvent::KICKED); }

  size_t pendingCount() const { return pending_.size(); }
  bool isPending(int id) const { return pending_.count(id) != 0; }

 private:
  void announce(const char* type) {
    SessionEvent e(type);
    dispatchEvent(e);
  }

  Callback handshake_;
  std::map<int, Callback> pending_;
  int lastId_ = 0;
};
