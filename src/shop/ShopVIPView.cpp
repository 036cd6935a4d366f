/*
 * Fills in what a charge page leaves open for VIP packages: where the records come from, how the
 * rebate badge looks and which purchases are refused. The shop's reply goes to realShow, and the
 * factory handed to the base constructor makes the ShopVIPItem rows.
 */
#include "shop/ShopVIPView.h"

#include <utility>

#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "shop/CModuleShop.h"

void ShopVIPItem::drawBadge(const rt::Value& d) {
  const rt::Value rebate = d.get("rebate");
  const bool shown = !rebate.isNullish() && rebate.toNumber() > 0;
  if (shown && _rebateTxt) _rebateTxt->setText("返利" + rebate.toString() + "%");
  if (_rebateMC) _rebateMC->setVisible(shown);
}

bool ShopVIPItem::mayBuy(const rt::Value& d) {
  const rt::Value record = CEngine::getData("CDataUserVipInfo");
  const double held = record.isObject() ? record.get("viplevel").toNumber() : 0;
  const double vip = d.get("vip").toNumber();
  // With level 2 held, a package of vip 1 is refused while 2 and 3 pass. A vip of 0 or NaN skips
  // the comparison.
  if (vip != 0 && !std::isnan(vip) && vip < held) {
    MessageBox::popWithData(HIGHER_LEVEL_HELD);
    return false;
  }
  return true;
}

ShopVIPView::ShopVIPView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName)
    : ShopChargeView(std::move(ui), moduleName, "ShopVIPView", Grid{940, 460, 306, 417},
                     [] { return std::make_shared<ShopVIPItem>(); }) {}

void ShopVIPView::request() {
  auto shop = controller();
  if (!shop) return;
  std::weak_ptr<ShopChargeView> me = std::static_pointer_cast<ShopChargeView>(shared_from_this());
  shop->getVipPackage([me](const rt::Value& data) {
    if (auto self = me.lock()) self->realShow(data);
  });
}
