// The battle command channel. Takes every "battle.onBattleCommand" push, keeps the commands in a queue
// ascending by msgIndex and plays them one at a time: a command runs when the one before it has reported
// "KBattleNetCommandComplete" on the bus. Any completion, from any sender, clears the busy flag and
// runs the next command from inside that dispatch; each handler path sends exactly one.
//
// An end command runs at once, emptying the queue, when the local player escaped or the server marked
// the battle skipped; every other command waits its turn. After a reconnection the duel is reloaded and
// the reload reply waits its turn like a command; once an end command has run (the end gate is up), a
// reconnection reloads nothing, as when an end is still queued. After dispose the channel's deferred actions
// (the 500 ms round-end start, the pop-up's confirm, the reload reply) only leave the wait overlay.
//
// Every operation is virtual under its name: the scripted tutorial battles subclass the channel and feed
// it commands they make themselves through _onNetworkBattleCommand.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "kernel/CRemoteCall.h"
#include "model/BattleSeams.h"
#include "model/Duel.h"
#include "rt/Object.h"

class BattleNetController : public rt::Object {
 public:
  static constexpr const char* PUSH_ROUTE = "battle.onBattleCommand";
  static constexpr const char* COMPLETE = "KBattleNetCommandComplete";
  static constexpr const char* START_CHOOSE = "KBattlePlayerStartChoose";
  // The most commands that wait. A full queue drops a broadcast first (the arriving one, else the oldest
  // waiting), then a waiting command whose number was played already; when every waiting command is one
  // the battle needs, the queue is emptied and the duel reloaded (as after a reconnection), and while
  // that reload is asked a full queue drops what arrives. Drops are logged, the first and every 1000th.
  static constexpr size_t MAX_QUEUE = 256;

  BattleNetController() = default;
  ~BattleNetController() override;

  virtual void initialize();
  virtual void dispose();
  virtual void reconnectServer();
  virtual void _onReconnectServer(gpu::Event* e);
  virtual void enqueueCommand(const rt::Value& command);
  virtual rt::Value dequeueCommand();
  virtual void clearQueue();
  virtual void nextCommand();
  virtual void _onCommandComplete(gpu::Event* e);
  virtual void _onNetworkBattleCommand(const rt::Value& command);
  virtual void _runCommand(const rt::Value& command);
  virtual void _onChooseTimeout(const rt::Value& command);
  virtual void _onReloadDuel(const rt::Value& command);
  virtual void _onBroadcastDuel(const rt::Value& command);
  virtual void _onRoundEnd(const rt::Value& command);
  virtual void _notifyServerReady();
  virtual void _onRoundStart(const rt::Value& command);
  virtual void _onPlayerChoosed(const rt::Value& command);
  virtual void _popOppoCardDialog(const std::shared_ptr<Card>& card, const rt::Value& choose);
  virtual void _onDuelStart(const rt::Value& command);
  virtual void _addCardStatstic(const rt::Value& cardList);
  virtual void _onDuelEnd(const rt::Value& command);
  std::shared_ptr<IBattleTable> battleView() const { return _battleView; }
  virtual void battleView(std::shared_ptr<IBattleTable> view) { _battleView = std::move(view); }
  virtual bool _checkIsEscapeCommand(const rt::Value& command);
  virtual void _onEscapeError(gpu::Event* e);
  bool isQueueBusy() const { return _isQueueBusy; }
  virtual void isQueueBusy(bool v) { _isQueueBusy = v; }

  // The waiting commands, oldest first (a live view).
  const rt::Value& commandQueue() const { return _commandQueue; }
  bool disposed() const { return _disposed; }

 protected:
  // The current duel (logged when none is held).
  std::shared_ptr<Duel> duel(const char* who) const;
  void publish(const std::shared_ptr<Duel>& duel);
  static void complete();
  static void startChoose();
  // Exits the battle after the server refused to go on: "CModuleBattle" with changeToNormalMusic, the
  // "BATTLE_HAS_END" box, "KEvent_Battle_End_Error".
  virtual void abandonBattle();
  std::weak_ptr<BattleNetController> weakSelf();

  std::shared_ptr<IBattleTable> _battleView;
  bool _isQueueBusy = false;
  bool _disposed = false;
  // An end command has run: its gate and result go on, and a reconnection reloads nothing.
  bool _endPlayed = false;
  // The highest msgIndex taken to play, a reload asked and not answered, commands dropped by the bound.
  int32_t _lastPlayedIndex = 0;
  bool _reloadAsked = false;
  size_t _dropped = 0;
  // Frees a place in a full queue for command (see MAX_QUEUE); false when command is to be dropped.
  bool makeRoomFor(const rt::Value& command);
  void noteDropped(const rt::Value& command, const char* why);
  rt::Value _commandQueue = rt::Value::array();

 private:
  CRemoteCall::Action _onPush;
  gpu::EventListener _onEscape, _onComplete, _onReconnect;
};
