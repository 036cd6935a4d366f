// The shop subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"
#include "rt/Loop.h"
#include "shop/CModuleEnergy.h"
#include "shop/CModuleIAP.h"
#include "shop/CModuleShop.h"
#include "shop/CModuleVip.h"
#include "services/FeatureServices.h"


// Keeps the VIP level of "CDataUserVipInfo" current while the player is logged in: asks
// "main.vipHandler.isUserVip" on entry, after every reconnection ("KReconnectedToServer", heard from
// init to destroy) and again after the delay a VIP answer names (one re-query pending at most; the
// delay is at least MIN_REQUERY_MS, a missing or non-numeric one counting as 0); takes the push
// "onUserBuyVipSuccess" while entered. A reply with an errcode changes nothing.
class CModuleVipListener : public CModuleBase {
  KESTROVE_CLASS(CModuleVipListener, CModuleBase, "kestrove.shop")
 public:
  static constexpr double MIN_REQUERY_MS = 5000;
  CModuleVipListener() : CModuleBase("CModuleVipListener") {}
  // The re-query delay armed for a status-200 answer's deltaNext.
  static double requeryDelay(const rt::Value& deltaNext);

  void _checkIsUserVIP();
  // Writes the record's level (0 for status -1) into the VIP data record, when there is one.
  void _onUserBuyVipSuccess(const rt::Value& data);

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onReconnectedToServer(gpu::Event& e);

  rt::TimerHandle _timerId;
  CRemoteCall::Action _onPush;
  gpu::EventListener _onReconnected;
};

