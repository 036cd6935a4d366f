// The ladder ranking module: behind the network overlay it asks for the top list (or, entered with
// showMyRank, the player's neighbourhood), then lays the ranking over the running scene. A failed list
// (a refusal, or a reply that is no list) tells the player (the server's text, else the connection-failure
// text) and leaves. Leaving disposes the ranking; an answer after that is dropped.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class HallLadderRankView;

class CModuleHallLadderRank : public CModuleBase {
  KESTROVE_CLASS(CModuleHallLadderRank, CModuleBase, "kestrove.pvp")
 public:
  CModuleHallLadderRank() : CModuleBase("CModuleHallLadderRank") {}

  const std::shared_ptr<HallLadderRankView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadNetwork();

 private:
  void onList(const rt::Value& reply, bool mine);

  std::shared_ptr<HallLadderRankView> _view;
  rt::Value _params;
};
