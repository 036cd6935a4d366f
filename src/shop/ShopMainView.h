// The shop screen on the display list, over the art "vux.game.view.shop.Container": one frame with four
// pages (the packages with the luck bar, the cards of the last opening on the GPU strip beneath, the
// recharge offers, the VIP packages), the coin, diamond and ticket balances, the page title, the
// pay-type tabs, the bonus and payback tips and the shop's two tutorial steps.
//
// Each of the two shops builds its own view and names itself to it (moduleName): the opening
// sequence's bus events carry that name, so the views of the two shops never hear each other, and the
// luck bar shows the counter of its own shop. The module chooses the first page once the screen is up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Loop.h"
#include "ui/ShopServices.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
class ShopAfterBuyStaringView;
class ShopPackageView;
class ShopChargeView;
class ShopVIPView;

class ShopMainView : public VFlashLayer, public ShopRechargePage {
  KESTROVE_CLASS(ShopMainView, VFlashLayer, "kestrove.shop")
 public:
  // The pages, as the first page state names them.
  enum State { PACKAGES = 0, AFTER_BUY = 1, RECHARGE = 2, VIP = 3 };
  static constexpr const char* LUCK_RULE = "每次抽取精品包可增加5点幸运值，幸运值越高，越容易获得S卡哦！";
  static constexpr const char* LUCK_RULE2 = "每次抽取势力包可增加2点幸运值，幸运值越高，越容易获得S卡哦！";
  static constexpr const char* GUIDE = "guide_first_in_shop";
  static constexpr const char* COIN_GUIDE = "guide_first_buy_coin_package";
  // The range a server's font size is kept within.
  static constexpr double MIN_FONT_SIZE = 8, MAX_FONT_SIZE = 72;

  // The luck text's colour for a luck value.
  static uint32_t luckColor(int luck);
  // A server's font size within MIN_FONT_SIZE..MAX_FONT_SIZE (logged when it had to be moved).
  static double boundedFontSize(double size);

  ShopMainView(std::shared_ptr<fl::MovieClip> ui, std::shared_ptr<ShopAfterBuyStaringView> staringAfterView,
               int viewState);

  // Set once, before the view reaches the stage: the bus events get the name appended.
  void moduleName(const std::string& name);
  const std::string& moduleName() const { return _moduleName; }

  virtual void setSellData(const rt::Value& data);
  // The package list (the same array the package page shows).
  rt::Value getSellData() const { return _sellData; }
  virtual void showAfterBuyView(const rt::Value& cards);
  void showRecharge() override;
  virtual void showVIP();
  virtual void showPackageView();
  // Drops the first package whose id equals id by value ("1004" and 1004 alike) and redraws the page.
  virtual void deletePackage(const rt::Value& id);
  virtual void enableAliPayInApp(bool enable);
  virtual void refreshRebateTip(const rt::Value& reply);

  // The opening sequence's events, with the module's name once it is set.
  std::string show_cards = "vuxt.game.ui.shop.showcards";
  std::string hide_main = "vuxt.game.ui.shop.hideMain";
  std::string show_main = "vuxt.game.ui.shop.showMain";

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<ShopAfterBuyStaringView>& staringAfterView() const { return _staringAfterView; }
  const std::shared_ptr<ShopPackageView>& packageView() const { return _shopPackageView; }
  const std::shared_ptr<ShopChargeView>& chargeView() const { return _shopChargeView; }
  const std::shared_ptr<ShopVIPView>& vipView() const { return _shopVIPView; }
  int viewState() const { return _viewState; }
  // The page shown last (-1 before the first).
  int page() const { return _page; }
  const rt::Value& sellData() const { return _sellData; }
  const rt::Value& afterBuyCards() const { return _afterBuyCards; }
  bool aliPayValid() const { return _aliPayValid; }
  const rt::Value& rebateReply() const { return _rebateReply; }
  // The guide picture while the view shows it, else null.
  std::shared_ptr<fl::DisplayObject> guideArt() const;

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();
  void setUserInfo(const rt::Value& record);
  void setLuckColor();
  void setPayback();
  void toBuy();
  void toShowVip();
  void leave();
  void selectPayType(bool store);
  void startGuide();
  void guideTipBuyDiamondPackage();
  void onCloseBtnClick(rt::Event&);
  void onShowCards(gpu::Event& e);
  void onHideMain(gpu::Event&);
  void onShowMain(gpu::Event&);
  void onUserInfo(gpu::Event& e);
  void onPackageDrawn(gpu::Event&);
  void restoreAfterSequence();

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<ShopAfterBuyStaringView> _staringAfterView;
  int _viewState;
  int _page = -1;
  int _initCount = 0;
  std::string _moduleName;
  rt::Value _sellData = rt::Value::array();
  rt::Value _afterBuyCards = rt::Value::array();
  bool _aliPayValid = false;
  rt::Value _rebateReply;

  std::shared_ptr<ShopPackageView> _shopPackageView;
  std::shared_ptr<ShopChargeView> _shopChargeView;
  std::shared_ptr<ShopVIPView> _shopVIPView;
  std::shared_ptr<fl::DisplayObject> _closeBtn, _buyBtn, _continueBtn, _freeDiamondBtn, _vipBtn, _vipDescBtn;
  std::shared_ptr<fl::TextField> _goldTxt, _diamondTxt, _ticketTxt, _luckTxt;
  std::shared_ptr<fl::MovieClip> _bMC, _titleMC, _luckMC, _bgMC, _rechargeBG, _changeToAliPayBtn, _changeToAppPayBtn,
      _rebateTip, _paybackTip, _rbg1, _rbg2;
  std::shared_ptr<fl::DisplayObject> _guideArt;
  rt::EventListener _onGuideClick, _onGuideHit, _onClose;
  gpu::EventListener _onShowCards, _onHideMain, _onShowMain, _onUser, _onDrawn;
  rt::TimerHandle _tabTimer, _gestureTimer;
};
