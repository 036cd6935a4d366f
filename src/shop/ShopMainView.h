// The shop screen's display-list view over the art "vux.game.view.shop.Container": it holds the
// package list of the entry and the page shown (packages, after-buy cards, recharge offers, VIP
// packages). The module builds it with its first page state and names itself to it.
#pragma once

#include <memory>
#include <string>

#include "ui/ShopServices.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class ShopAfterBuyStaringView;

class ShopMainView : public VFlashLayer, public ShopRechargePage {
  KESTROVE_CLASS(ShopMainView, VFlashLayer, "kestrove.shop")
 public:
  // The pages, as the first page state names them.
  enum State { PACKAGES = 0, AFTER_BUY = 1, RECHARGE = 2, VIP = 3 };

  ShopMainView(std::shared_ptr<fl::MovieClip> ui, std::shared_ptr<ShopAfterBuyStaringView> staringAfterView,
               int viewState);

  void moduleName(const std::string& name) { _moduleName = name; }
  const std::string& moduleName() const { return _moduleName; }

  virtual void setSellData(const rt::Value& data);
  virtual void showAfterBuyView(const rt::Value& cards);
  void showRecharge() override;
  virtual void showVIP();
  virtual void showPackageView();
  // Drops the package whose id equals id by value ("1004" and 1004 alike).
  virtual void deletePackage(const rt::Value& id);
  virtual void enableAliPayInApp(bool valid) { _aliPayValid = valid; }
  virtual void refreshRebateTip(const rt::Value& reply) { _rebateReply = reply; }

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<ShopAfterBuyStaringView>& staringAfterView() const { return _staringAfterView; }
  int viewState() const { return _viewState; }
  // The page shown last (-1 before the first).
  int page() const { return _page; }
  const rt::Value& sellData() const { return _sellData; }
  const rt::Value& afterBuyCards() const { return _afterBuyCards; }
  bool aliPayValid() const { return _aliPayValid; }
  const rt::Value& rebateReply() const { return _rebateReply; }

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<ShopAfterBuyStaringView> _staringAfterView;
  int _viewState;
  int _page = -1;
  std::string _moduleName;
  rt::Value _sellData = rt::Value::array();
  rt::Value _afterBuyCards = rt::Value::array();
  bool _aliPayValid = false;
  rt::Value _rebateReply;
};
