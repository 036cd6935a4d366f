// The VIP screen's module: behind the wait overlay it loads the screen's art ("game.vip.main" of
// "vip.swf") and asks the player's VIP info record at the same time; once both are in, it lays a
// VipMainView over the current display-list scene. A failed query (any reply with an errcode) shows
// nothing. Entered with {showBrief: true} (an own, truthy property) the screen shows only the VIP
// level overview. Leaving removes the view it built.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"

class VipMainView;

class CModuleVip : public CModuleBase {
  KESTROVE_CLASS(CModuleVip, CModuleBase, "kestrove.shop")
 public:
  static constexpr const char* QUERY = "main.vipHandler.queryUserVipInfo";
  CModuleVip() : CModuleBase("CModuleVip") {}
  const std::shared_ptr<VipMainView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::shared_ptr<VipMainView> _view;
};
