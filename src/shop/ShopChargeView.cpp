#include "shop/ShopChargeView.h"

#include <utility>

#include "fl/MovieClip.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "shop/CModuleShop.h"

std::string ShopChargeView::defaultPayType() {
  return CApplicationConfig::CHANID() == CApplicationConfig::CHANID_APPSTORE ? PAY_STORE : PAY_WEB;
}

ShopChargeView::ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName)
    : ShopChargeView(std::move(ui), moduleName, "ShopChargeView") {}

ShopChargeView::ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName,
                               const std::string& name)
    : VFlashNode(name), _ui(std::move(ui)), _moduleName(moduleName), _payType(defaultPayType()) {
  if (_ui) addChild(_ui);
}

std::shared_ptr<CModuleShop> ShopChargeView::controller() const {
  return std::dynamic_pointer_cast<CModuleShop>(CEngine::sharedEngine()->moduleManager()->getModule(_moduleName));
}

void ShopChargeView::show() {
  setVisible(true);
  request();
}

void ShopChargeView::request() {
  auto shop = controller();
  if (!shop) return;
  std::weak_ptr<ShopChargeView> me = std::static_pointer_cast<ShopChargeView>(shared_from_this());
  shop->getRechargePackage([me](const rt::Value& data) {
    if (auto self = me.lock()) self->realShow(data);
  });
}

void ShopChargeView::realShow(const rt::Value& data) {
  _all = data.isArray() ? data : rt::Value::array();
  setPayType(_payType);
}

void ShopChargeView::setPayType(const std::string& type) {
  _payType = type;
  _shown = rt::Value::array();
  for (const auto& r : _all.items())
    if (r.isObject() && r.get("type").toString() == type) _shown.push(r);
  refresh();
}
