// Entrusting: while on, plays the local player's turns. At each choosing period ("KBattlePlayerStartChoose")
// one check is scheduled (500 ms later, 0 ms when started directly); a check during the player's turn
// picks a random unused card and a soldier count near an even share of the soldiers left and sends it
// through the table's startFight, otherwise it looks again every 2000 ms. At most one check is pending.
// A stopped controller is not started again; the table makes a new one.
#pragma once

#include <cstdint>
#include <memory>

#include "gpu/Event.h"
#include "model/BattleSeams.h"
#include "model/Duel.h"
#include "rt/Object.h"

class EntrustController : public rt::Object {
 public:
  ~EntrustController() override;

  virtual void startEntrust(std::shared_ptr<IBattleTable> battleView);
  virtual void stopEntrust();
  virtual void _onPlayerStartChoose(gpu::Event* e, bool direct = false);
  virtual void _chooseCard(const std::shared_ptr<Duel>& duel);

  uint32_t chooseTimer() const { return _chooseTimer; }

 protected:
  void check();
  void schedule(double ms);

  std::weak_ptr<IBattleTable> _battleView;
  uint32_t _chooseTimer = 0;
  gpu::EventListener _onStartChoose;
};
