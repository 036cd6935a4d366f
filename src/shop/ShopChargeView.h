// The shop's recharge page over the art's "chargeMC": the diamond offers of one pay type in a grid of
// offer rows. Showing the page asks the shop for the offers; the whole list is kept, and the page shows
// the offers of the chosen pay type (the platform store's on the store build, the web-payment page's
// elsewhere, until a tab picks the other), from the first row.
//
// A row buys its offer on a tap: through the purchase module for a store offer, or by opening the
// web-payment page (the public configuration's web base with the offer's eid and the player's uid, both
// percent-encoded) for a web offer. A free offer (no price) buys nothing. As the purchase module ignores
// a second request for a store offer still being bought, a row does not open the same payment page
// again within WEB_PAYMENT_GUARD_MS of opening it (a double tap opens one page).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/CListItemRender.h"
#include "ui/VFlashNode.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
class CModuleShop;
class CReuseScrollGrid;
class VFlashImageLoader;

// One offer row ("vux.game.view.shop.RechargePackage" of "shop.swf").
class ShopChargeItem : public CListItemRender {
  KESTROVE_CLASS(ShopChargeItem, CListItemRender, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.shop.RechargePackage";
  static constexpr const char* WEB_PAYMENT_PATH = "alipay/alipayapi.php";
  static constexpr double WEB_PAYMENT_GUARD_MS = 3000;
  // The web-payment page of an offer's eid for the player uid, after the configuration's web base.
  static std::string webPaymentAddress(const std::string& base, const rt::Value& eid, const std::string& uid);

  void refreshData() override;
  virtual void realBuy();

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<VFlashImageLoader>& packageImg() const { return _packageImg; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual const char* symbol() const { return SYMBOL; }
  virtual bool hasDiamonds() const { return true; }
  // Shows the badge for a paid record (or hides it).
  virtual void drawBadge(const rt::Value& d);
  // Whether the record may be bought at all (asked after the analytics, before the price).
  virtual bool mayBuy(const rt::Value&) { return true; }
  void pay(const rt::Value& d);

  std::shared_ptr<fl::MovieClip> _ui, _moneyMC, _rebateMC, _diamondMC;
  std::shared_ptr<fl::TextField> _diamandTxt, _priceTxt, _rebateTxt;
  std::shared_ptr<fl::DisplayObject> _buyBtn, _freeBtn;
  std::shared_ptr<VFlashImageLoader> _packageImg;

 private:
  void initUI();
  void initListeners();
  void onMouseClick(rt::Event&) { realBuy(); }
  void onBuyBtnClick(rt::Event& e);

  std::string _webOpened;  // the payment page this row opened last, and when
  double _webOpenedAt = 0;
};

class ShopChargeView : public VFlashNode {
  KESTROVE_CLASS(ShopChargeView, VFlashNode, "kestrove.shop")
 public:
  static constexpr const char* PAY_STORE = "AppStore";
  static constexpr const char* PAY_WEB = "alipay";
  // The pay type a build shows first: the store's on the store build, else the web page's.
  static std::string defaultPayType();

  ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName);

  // Makes the page visible and asks the shop for its offers.
  virtual void show();
  void hide() { setVisible(false); }
  // Keeps the whole list and shows the offers of the current pay type from the first.
  virtual void realShow(const rt::Value& data);
  // Shows the kept offers of another pay type, without asking again.
  virtual void setPayType(const std::string& type);
  const std::string& payType() const { return _currentType; }
  // The offers shown (those of the pay type).
  const rt::Value& shown() const { return _shown; }
  const std::shared_ptr<CReuseScrollGrid>& grid() const { return _buyCardList; }

 protected:
  struct Grid {
    int width, height, itemWidth, itemHeight;
  };
  using RowFactory = std::function<std::shared_ptr<fl::DisplayObject>()>;
  ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName, const std::string& name, Grid grid,
                 RowFactory rows);
  void onInitialize() override;
  virtual void request();
  void refresh(const rt::Value& list);
  std::shared_ptr<CModuleShop> controller() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::string _moduleName;
  std::string _currentType;
  rt::Value _data;
  rt::Value _shown = rt::Value::array();

 private:
  Grid _gridSize;
  RowFactory _rows;
  std::shared_ptr<CReuseScrollGrid> _buyCardList;
};
