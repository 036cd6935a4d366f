#include "shop/ShopMainView.h"

#include <utility>

#include "fl/MovieClip.h"
#include "shop/ShopAfterBuyStaringView.h"

ShopMainView::ShopMainView(std::shared_ptr<fl::MovieClip> ui,
                           std::shared_ptr<ShopAfterBuyStaringView> staringAfterView, int viewState)
    : VFlashLayer("ShopMainView"),
      _ui(std::move(ui)),
      _staringAfterView(std::move(staringAfterView)),
      _viewState(viewState) {
  if (_ui) addChild(_ui);
}

void ShopMainView::setSellData(const rt::Value& data) {
  _sellData = data.isArray() ? data : rt::Value::array();
}

void ShopMainView::showAfterBuyView(const rt::Value& cards) {
  _page = AFTER_BUY;
  _afterBuyCards = cards.isArray() ? cards : rt::Value::array();
  if (_staringAfterView) _staringAfterView->card(_afterBuyCards);
}

void ShopMainView::showRecharge() { _page = RECHARGE; }

void ShopMainView::showVIP() { _page = VIP; }

void ShopMainView::showPackageView() { _page = PACKAGES; }

void ShopMainView::deletePackage(const rt::Value& id) {
  rt::Value kept = rt::Value::array();
  for (const auto& p : _sellData.items())
    if (!(p.isObject() && p.get("id").toString() == id.toString())) kept.push(p);
  _sellData = kept;
}
