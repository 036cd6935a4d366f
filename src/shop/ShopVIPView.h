// The shop's VIP page over the art's "vipMC": the VIP packages of one pay type, asked of the shop when
// the page is shown, like the recharge page.
#pragma once

#include <memory>
#include <string>

#include "shop/ShopChargeView.h"

class ShopVIPView : public ShopChargeView {
  KESTROVE_CLASS(ShopVIPView, ShopChargeView, "kestrove.shop")
 public:
  ShopVIPView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName);

 protected:
  void request() override;
};
