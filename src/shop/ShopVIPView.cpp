#include "shop/ShopVIPView.h"

#include <utility>

#include "fl/MovieClip.h"
#include "shop/CModuleShop.h"

ShopVIPView::ShopVIPView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName)
    : ShopChargeView(std::move(ui), moduleName, "ShopVIPView") {}

void ShopVIPView::request() {
  auto shop = controller();
  if (!shop) return;
  std::weak_ptr<ShopChargeView> me = std::static_pointer_cast<ShopChargeView>(shared_from_this());
  shop->getVipPackage([me](const rt::Value& data) {
    if (auto self = me.lock()) self->realShow(data);
  });
}
