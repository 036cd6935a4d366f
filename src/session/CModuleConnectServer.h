// The game-server connection: asks the gate of the current server record (plain HTTP POST
// "/gate/queryEntry" with the stored uid) for a connector, opens the session to it and enters it with
// the stored token ("connector.entryHandler.enter"). On success it exits itself, changes the state to
// "CStateInitRole" on the first login (else announces "KReconnectedToServer") and announces
// "KConnectedToServer".
//
// From its first entry it follows the session for the whole run: the first drop or connection failure
// since a session last stayed up reconnects by itself (logged as a warning); any further one, and a kick,
// shows a box whose button reconnects (in the game states). A session is up once it has stayed open 30 s
// after its entry (an answered request does not make it so: a connector that answers and closes every
// session gets two entries, then the box). Until then the reconnections back off: the automatic one goes
// at once, each later one, from the box or on coming back to the foreground, waits 1, 2, 4 ... s, at most
// 30 s, under the wait overlay; entering the module connects at once. A reply counts as failed whenever it has an "errcode" member, except the
// channel's own 202 (the session failed: its event counts it) and 203 (no answer in time: a connection
// failure). The token is never logged.
#pragma once

#include <cstdint>
#include <memory>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "rt/Loop.h"

class MessageBox;

class CModuleConnectServer : public CModuleBase {
  KESTROVE_CLASS(CModuleConnectServer, CModuleBase, "kestrove.session")
 public:
  CModuleConnectServer() : CModuleBase("CModuleConnectServer") {}

  const std::shared_ptr<MessageBox>& connectErrorDialog() const { return _connectErrorDialog; }
  unsigned disconnectCount() const { return _disconnectCount; }
  bool kicked() const { return _kicked; }
  // How long the n-th reconnection since a session last stayed up waits (n from 1; the first, at once).
  static double reconnectDelayMs(unsigned n);

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _connect();
  // A new attempt after the back-off wait.
  void _reconnect();
  void _onGateReply(const rt::Value& reply);
  void _onEntryReply(const rt::Value& reply);
  void _onConnectFail();
  // After a successful entry: the count of failures starts again once this session stays up.
  void _watchSessionUp();
  // A drop or a connection failure: counted, and the session that was watched is not up.
  void _sessionLost();
  void _onClosed(gpu::Event& e);
  void _onKicked(gpu::Event& e);
  void _onConnectError(gpu::Event& e);
  void _onActivate(gpu::Event& e);
  void _showConnectBox();
  void _showRefusalBox(const rt::Value& errmsg);
  void _popBox(const std::string& text);
  void _dropBox();
  static bool notLoggedIn();

  std::shared_ptr<MessageBox> _connectErrorDialog;
  unsigned _disconnectCount = 0;
  bool _kicked = false;
  uint64_t _session = 0;  // the watched session; a drop or a later entry moves it on
  rt::TimerHandle _upTimer;
  unsigned _reconnects = 0;  // reconnections since a session last stayed up
  rt::TimerHandle _reconnectTimer;
  gpu::EventListener _closed, _kick, _connectError, _activate;
};
