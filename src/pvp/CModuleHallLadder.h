// The ladder lobby module: enters the ladder record's data module and, behind the network overlay,
// asks at once for the top three, the player's ladder record, the barred card group and the score
// rewards; once all four have answered (an empty reward list counts) the lobby is laid over the running
// scene. A failure of one of the first three (a refusal, or top players that are no list, a record
// without its score, a barred group that is no object) leaves and tells the player once; a failed reward
// list opens the lobby with none. Leaving disposes the lobby and leaves the data module; answers after
// that are dropped.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class HallLadderIntroView;

class CModuleHallLadder : public CModuleBase {
  KESTROVE_CLASS(CModuleHallLadder, CModuleBase, "kestrove.pvp")
 public:
  CModuleHallLadder() : CModuleBase("CModuleHallLadder") {}

  const std::shared_ptr<HallLadderIntroView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _requestTopPlayers();
  virtual void _requestScoreReward();
  virtual void _requestMyScore();
  virtual void _requestDenyGroup();
  virtual void _checkAllLoaded();

 private:
  void request(const char* route, const rt::Value& params, void (CModuleHallLadder::*onReply)(const rt::Value&));
  void onTopPlayers(const rt::Value& reply);
  void onMyScore(const rt::Value& reply);
  void onDenyGroup(const rt::Value& reply);
  void onScoreReward(const rt::Value& reply);
  // Whether reply is a refusal, or a success the lobby cannot read (readable false); a failure leaves and
  // tells the player.
  bool failed(const rt::Value& reply, const char* what, bool readable = true);

  std::shared_ptr<HallLadderIntroView> _view;
  rt::Value _data = nullptr;
};
