// Matchmaking: puts the player into the server's queue of a hall mode (CHallConsts), shows the waiting
// dialog while the server looks for an opponent, and hands over to "CModuleBattle" when one is found.
//
// A search: the blank overlay, the join request, then at once the push listeners ("onOpponentFound",
// "onHallTimeout") and a 360000 ms time-out, so a push that overtakes the join reply is caught. The
// join reply opens the dialog (unless the opponent was found already); a refused join ends the search
// with the server's errmsg. Found: the battle is entered with exactly {battleType, onRetry}, the retry
// searching the same mode again. Time-out (local or pushed): "BATTLE_MATCH_FAIL", no leave request.
// Cancel: the network overlay and the leave request; its reply ends the search, whatever it says, and
// the module stays entered.
//
// Every reply, timer and push belongs to one search: once that search has ended (or a new one began),
// what still arrives for it only takes its overlay down. An arena match hands over battle type 8
// (Arena), the type the battle views test.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class HallWaitPairDialog;

class CModuleBattleDouble : public CModuleBase {
  KESTROVE_CLASS(CModuleBattleDouble, CModuleBase, "kestrove.pvp")
 public:
  static constexpr double MATCH_TIMEOUT_MS = 360000;
  CModuleBattleDouble() : CModuleBase("CModuleBattleDouble") {}

  // The join and leave routes of a hall mode ("" for an unknown mode), and the battle type it plays.
  static const char* joinRoute(int type);
  static const char* leaveRoute(int type);
  static int battleTypeOf(int type);

  int type() const { return _type; }
  const std::shared_ptr<HallWaitPairDialog>& dialog() const { return _watingDialog; }
  // Whether a search's listeners or time-out are still armed.
  bool searching() const { return _armed; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _findOpponent();
  virtual void _onCancelFindOpponent();
  virtual void _onOpponentFound(const rt::Value& data);
  virtual void _onMatchTimeout(const rt::Value& data = nullptr);
  virtual void _clearMatchListener();

 private:
  void onJoinReply(const rt::Value& reply);
  void onLeaveReply(const rt::Value& reply);

  int _type = 0;
  std::shared_ptr<HallWaitPairDialog> _watingDialog;
  bool _hasFound = false;
  uint32_t _matchTimeout = 0;
  bool _armed = false;
  unsigned _search = 0;
  CRemoteCall::Action _foundListener, _timeoutListener;
};
