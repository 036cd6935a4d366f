// Counts the player's energy up between the server's account updates: one point every Recover_Time
// ms up to Max_Energy, written back into the account record of "CDataUserInfo" (which redraws the
// energy displays). Every account update ("KDataUserInfoRemoteData") restarts the count from the
// record's nextEnergyTime and recomputes the moment energy will be full (DestEnergyTime, read by the
// local notices). One tick is pending at most; leaving the module cancels it.
#pragma once

#include <limits>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "rt/Loop.h"

class CModuleEnergy : public CModuleBase {
 public:
  static constexpr int Max_Energy = 50;
  static constexpr int Recover_Time = 600000;

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  CModuleEnergy() : CModuleBase("CModuleEnergy") {}

  // Epoch ms at which energy reaches Max_Energy; not a number until first computed.
  double DestEnergyTime() const { return _destEnergyTime; }
  bool tickPending() const { return _nextEnergyTimeout.pending(); }

  void _onRemoteUserAccountChanged(gpu::Event& event);
  void _increaseEnergyTimer();
  void _clearEnergyTimeout();

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void arm(double ms);

  rt::TimerHandle _nextEnergyTimeout;
  double _destEnergyTime = std::numeric_limits<double>::quiet_NaN();
  gpu::EventListener _onAccount;
  static inline const bool kestroveClassRegistered_ = (rt::registerClass(CModuleEnergy::cls()), true);
};
