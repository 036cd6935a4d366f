// The set-up the feature fixtures share: the scripted session client installed with the request channel
// connected to it, and the requests sent on it for one route.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CRemoteCall.h"
#include "support/FakeSessionClient.h"

// A new scripted session client, the request channel set up on it and its handshake done.
inline std::shared_ptr<FakeSessionClient> connectScriptedSession() {
  auto session = FakeSessionClient::installNew();
  CRemoteCall::o()->init("127.0.0.1", 3010);
  session->handshake();
  return session;
}

// The requests of a route sent on the session, oldest first.
inline std::vector<FakeSessionClient::Sent> requestsTo(const FakeSessionClient& session, const std::string& route) {
  std::vector<FakeSessionClient::Sent> out;
  for (const auto& s : session.sent)
    if (s.route == route) out.push_back(s);
  return out;
}
