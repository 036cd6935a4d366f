// The ladder's rank-reward table module: lays the table over the running scene at once (no request);
// leaving disposes it.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class HallLadderRewardView;

class CModuleHallLadderReward : public CModuleBase {
  KESTROVE_CLASS(CModuleHallLadderReward, CModuleBase, "kestrove.pvp")
 public:
  CModuleHallLadderReward() : CModuleBase("CModuleHallLadderReward") {}
  const std::shared_ptr<HallLadderRewardView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadNetwork();

 private:
  std::shared_ptr<HallLadderRewardView> _view;
};
