// The shop screen's controller, registered twice: "CModuleShop", the main shop that every shop button
// enters, and "CModuleShopB", the second shop behind the main shop's entry row (package 1013), which
// sells the 1013x packages the player's level has unlocked. Entering loads the art behind the wait
// overlay, asks the package list (unless the caller only shows won cards: {showAfter, exitim}), then
// pushes a scene with the main view on the display list and the after-buy strip on the GPU layer, and
// opens the page the parameters name. The views open packages and fetch the recharge and VIP offers
// through the module; openCardPackage and yesRecharge also work while the shop is not entered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"

class ShopMainView;
class ShopAfterBuyStaringView;
class VFlashStarlingScene;

class CModuleShop : public CModuleBase {
  KESTROVE_CLASS(CModuleShop, CModuleBase, "kestrove.shop")
 public:
  using Callback = std::function<void(const rt::Value&)>;
  static constexpr const char* SELL_ROUTE = "main.shopHandler.getCardPackages";
  static constexpr const char* OPEN_ROUTE = "main.shopHandler.openCardPackage";
  static constexpr const char* RECHARGE_ROUTE = "main.shopHandler.getRechargePackage";
  static constexpr const char* VIP_ROUTE = "main.shopHandler.getVipPackage";
  static constexpr const char* CONTAINER = "vux.game.view.shop.Container";
  static constexpr const char* RECHARGE_QUESTION = "您没有充值过，无法领取，现在去充值吗？";
  // The after-buy strip's place on the GPU layer.
  static constexpr double STRIP_Y = 78.45;

  // The showLuck of the last successful opening, in either shop.
  static inline bool showLuck = false;

  CModuleShop() : CModuleShop("CModuleShop") {}

  // The parameters of the current (or last) entry: an object, undefined before the first entry.
  const rt::Value& enterParam() const { return _enterParam; }
  const std::shared_ptr<ShopMainView>& mainView() const { return _mainView; }
  const std::shared_ptr<ShopAfterBuyStaringView>& starlingView() const { return _starlingView; }

  // Opens a package: the callback gets the whole reply, after a success only.
  void openCardPackage(const rt::Value& packType, Callback callback, int numOpen = 1);
  void noRecharge() {}
  // The open shop's recharge page, or an entry on it.
  void yesRecharge();
  // The recharge offers and the VIP packages: the callback gets the reply's data, after a success only.
  void getRechargePackage(Callback callback);
  void getVipPackage(Callback callback);

  // The second shop's level filter: removes from data (an array of package records) the 1013x
  // packages whose unlock level in table (keys "package_1013x_level") is above level.
  static void removeLocked(rt::Value& data, const rt::Value& table, int level);

 protected:
  explicit CModuleShop(const std::string& name);
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

  virtual bool isSecondShop() const { return false; }

  void moduleUI();
  void onModuleUILoaded();
  void moduleRequest(const rt::Value& params, Callback done);
  void onModuleRequestComplete(const rt::Value& reply);

 private:
  void noMoney(const rt::Value& packType) const;
  void fetchList(const std::string& route, bool rebateTip, Callback callback);
  std::weak_ptr<CModuleShop> weakSelf();

  std::shared_ptr<ShopAfterBuyStaringView> _starlingView;
  std::shared_ptr<ShopMainView> _mainView;
  std::shared_ptr<VFlashStarlingScene> _scene;
  rt::Value _enterParam;
  std::vector<std::string> _uiList{"shop.swf", "cardshow.swf"};
  std::string _enterRequest = SELL_ROUTE;
  rt::TimerHandle _leave;
};

class CModuleShopB : public CModuleShop {
  KESTROVE_CLASS(CModuleShopB, CModuleShop, "kestrove.shop")
 public:
  CModuleShopB() : CModuleShop("CModuleShopB") {}

 protected:
  bool isSecondShop() const override { return true; }
};
