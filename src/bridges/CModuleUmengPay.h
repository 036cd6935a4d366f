// The resident purchase-analytics module: each server push "umengMessage" becomes one purchase record
// of the analytics facade ("pay", "bonus", "buy" or "payForItem"; any other key records nothing).
#pragma once

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class CModuleUmengPay : public CModuleBase {
  KESTROVE_CLASS(CModuleUmengPay, CModuleBase, "kestrove.bridges")
 public:
  CModuleUmengPay() : CModuleBase("CModuleUmengPay") {}
  // The pay source of a "pay" or "payForItem" body: a non-zero `source`, else by `channel`.
  static int paySource(const rt::Value& body);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _onUmengMsg(const rt::Value& data);
  CRemoteCall::Action _onMsg = CRemoteCall::Action::bind(this, &CModuleUmengPay::_onUmengMsg);
};
