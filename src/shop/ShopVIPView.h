// The shop's VIP page over the art's "vipMC": the VIP packages of one pay type, asked of the shop when
// the page shows, in rows like the recharge page's ("vux.game.view.shop.VIPPackage": no diamonds, the
// badge "返利" + rebate + "%"). A package of a lower VIP level than the player's is refused with a
// message, free or not.
#pragma once

#include <memory>
#include <string>

#include "shop/ShopChargeView.h"

class ShopVIPItem : public ShopChargeItem {
  KESTROVE_CLASS(ShopVIPItem, ShopChargeItem, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.shop.VIPPackage";
  static constexpr const char* HIGHER_LEVEL_HELD = "您已经购买了更高级别的VIP";

 protected:
  const char* symbol() const override { return SYMBOL; }
  bool hasDiamonds() const override { return false; }
  void drawBadge(const rt::Value& d) override;
  bool mayBuy(const rt::Value& d) override;
};

class ShopVIPView : public ShopChargeView {
  KESTROVE_CLASS(ShopVIPView, ShopChargeView, "kestrove.shop")
 public:
  ShopVIPView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName);

 protected:
  void request() override;
};
