// The shop end to end against the local test server over real sockets, as "shopper": the balances and
// the package list; ten cards of package 1002 through the card detail screen (a skip midway) to the
// after-buy strip; a store recharge and a web payment credited by the server's pushes; a VIP package;
// the entry row to the second shop; the first-recharge gift claimed from its box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "artlib/Swf.h"
#include "data/Card.h"
#include "data/GuideService.h"
#include "detail/CModuleCardShow.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CRemoteCall.h"
#include "session/CDataAuth.h"
#include "shop/CModuleShop.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "shop/ShopChargeView.h"
#include "shop/ShopGiftBoxes.h"
#include "shop/ShopMainView.h"
#include "shop/ShopPackageItem.h"
#include "shop/ShopPackageView.h"
#include "shop/ShopVIPView.h"
#include "support/RegisteredModules.h"
#include "support/ServerEndToEnd.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXNode.h"

namespace {

class ShopEndToEndTest : public ServerEndToEndTest, protected RegisteredModules {
 protected:
  ShopEndToEndTest()
      : ServerEndToEndTest("shop", {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  // The seeded player: shopper, or shop-tutorial for the tutorial's suite.
  virtual std::string uid() const { return "2521"; }
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-" + uid(), uid()}}));
    AuthManager::setUidAndToken(uid(), "tok-" + uid());
    CEngine::enterModule("CModuleIAP");
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    for (const char* name : {"cardbase", "xdata", "xdataDic"}) loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    Swf::init(VUXRootNode::o());  // as the GPU side's start does
    bool loaded = false;
    CClass::loadSwf({"cardshow.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    ASSERT_TRUE(until([&] { return loaded; }));
    CEngine::exitModule("CModuleNetworkLoading");
    // The start-up scenario scripts a generic account; the shop's services keep shopper's own.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", uid()}, {"level", 20}, {"coin", 20000},
                                                         {"diamond", 500}, {"ldticket", 3}, {"luck_in_shop", 25}}));
    CPublicConfig::o()->set("PHP_SERVER_BASE", server.url("/"));
  }
  void TearDown() override {
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::shared_ptr<CModuleShop> shop(const char* name = "CModuleShop") { return module<CModuleShop>(name); }
  static std::shared_ptr<ShopMainView> view(const char* name = "CModuleShop") {
    auto s = shop(name);
    return s ? s->mainView() : nullptr;
  }
  static uint32_t pixel(double x, double y) {
    return fl::Stage::main()->snapshot()->getPixel(int(x), int(y)) & 0xFFFFFF;
  }
  static std::string balance(const char* field) {
    return view()->ui()->getChild<fl::MovieClip>("bMC")->getChild<fl::TextField>(field)->text();
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_NE(o, nullptr);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // The row of a grid whose record has key == value.
  template <class Row>
  static std::shared_ptr<Row> row(const std::shared_ptr<CReuseScrollGrid>& grid, const char* key, const std::string& value) {
    for (const auto& u : grid->units())
      if (auto r = std::dynamic_pointer_cast<Row>(u); r && r->data().isObject() && r->data().get(key).toString() == value)
        return r;
    return nullptr;
  }
  static std::shared_ptr<fl::DisplayObject> button(const std::shared_ptr<ShopChargeItem>& r, const char* name) {
    return r ? r->ui()->getChildByName(name) : nullptr;
  }
};

class ShopTutorialEndToEndTest : public ShopEndToEndTest {
 protected:
  std::string uid() const override { return "2522"; }
};

TEST_F(ShopEndToEndTest, PackagesRechargesVipAndTheSecondShop) {
  if (HasFatalFailure()) return;
  CEngine::enterModule("CModuleShop");
  ASSERT_TRUE(until([] { return view() && view()->page() == ShopMainView::PACKAGES; }));
  settle();
  EXPECT_EQ(balance("diamondTxt"), "500");
  EXPECT_EQ(pixel(10, 300), 0x22344Eu);  // the package page's background
  std::vector<std::string> ids;
  for (const auto& p : view()->getSellData().items()) ids.push_back(p.get("id").toString());
  EXPECT_EQ(ids, (std::vector<std::string>{"1001", "1002", "1003", "1004", "1013"}));

  // Ten cards of 1002: each on the detail screen, a skip at the fifth, then the strip.
  auto grid = view()->packageView()->packageList();
  auto diamondPackage = row<ShopPackageItem>(grid, "id", "1002");
  ASSERT_NE(diamondPackage, nullptr);
  click(diamondPackage->ui()->getChildByName("tenbtn"));
  auto cardShow = module<CModuleCardShow>("CModuleCardShow");
  ASSERT_TRUE(until([] { return !view()->visible(); }));  // the opening sequence hides the shop
  for (int shown = 1; shown <= 10 && !view()->visible(); ++shown) {
    ASSERT_TRUE(until([&] { return cardShow->isEnter() && cardShow->view(); })) << shown;
    if (shown == 5) {
      CEventBus::sharedBus()->dispatchEventWith("skip_show");
      settle();
    }
    CEngine::exitModule("CModuleCardShow");
    settle();
  }
  ASSERT_TRUE(until([] { return view()->visible(); }));
  EXPECT_EQ(view()->viewState(), ShopMainView::AFTER_BUY);
  const rt::Value cards = view()->staringAfterView()->cards();
  ASSERT_EQ(cards.size(), 10u);
  for (size_t i = 1; i < cards.size(); ++i)
    EXPECT_LE(cards.at(i).as<Card>()->get("rarity").toNumber(), cards.at(i - 1).as<Card>()->get("rarity").toNumber());
  ASSERT_TRUE(until([] { return balance("diamondTxt") == "75"; }));  // 50 x 10 at 0.85
  // The page's background is hidden: what lies beneath (the GPU strip's side) shows through.
  settle();
  EXPECT_NE(pixel(10, 300), 0x22344Eu);
  EXPECT_NE(pixel(10, 300), 0x1E2A3Cu);  // nor the top bar's colour

  // A store recharge: the purchase module, the receipt at the gate, the diamonds pushed.
  click(view()->ui()->getChild<fl::MovieClip>("bMC")->getChildByName("rechargBtn"));
  auto charge = view()->chargeView();
  ASSERT_TRUE(until([&] { return charge->shown().size() > 0; }));
  settle();
  click(button(row<ShopChargeItem>(charge->grid(), "iapproductid", "com.kestrove.diamond60"), "buyBtn"));
  ASSERT_TRUE(until([] { return balance("diamondTxt") == "135"; }));

  // The web payment: the page's address fetched as the browser would; the credit is pushed.
  ASSERT_TRUE(view()->ui()->getChildByName("alipayBtn")->visible());
  click(view()->ui()->getChildByName("alipayBtn"));
  const size_t opened = rt::navigatedURLs().size();
  click(button(row<ShopChargeItem>(charge->grid(), "eid", "w60"), "buyBtn"));
  ASSERT_EQ(rt::navigatedURLs().size(), opened + 1);
  const std::string address = rt::navigatedURLs().back();
  EXPECT_EQ(address, server.url("/alipay/alipayapi.php?eid=w60&uid=2521"));
  EXPECT_EQ(server.getJson(address.substr(server.url("").size())).get("paid").toString(), "w60");
  ASSERT_TRUE(until([] { return balance("diamondTxt") == "195"; }));

  // A VIP package through the store: the VIP push reaches the VIP record.
  click(view()->ui()->getChildByName("closeBtn"));
  ASSERT_EQ(view()->viewState(), ShopMainView::PACKAGES);
  click(view()->ui()->getChildByName("vipbtn"));
  auto vip = view()->vipView();
  ASSERT_TRUE(until([&] { return vip->shown().size() > 0; }));
  click(button(row<ShopChargeItem>(vip->grid(), "iapproductid", "com.kestrove.vip1"), "buyBtn"));
  ASSERT_TRUE(until([] { return CEngine::getData("CDataUserVipInfo").get("viplevel").toNumber() == 1; }));

  // The entry row opens the second shop over the main one.
  click(view()->ui()->getChildByName("closeBtn"));
  auto packages = view()->packageView()->packageList();
  packages->scrollToIndex(4, 0, 0);
  settle();
  auto entry = row<ShopPackageItem>(packages, "id", "1013");
  ASSERT_NE(entry, nullptr);
  click(entry);
  ASSERT_TRUE(until([] { return view("CModuleShopB") && view("CModuleShopB")->page() == ShopMainView::PACKAGES; }));
  EXPECT_EQ(view("CModuleShopB")->getSellData().size(), 2u);
  EXPECT_TRUE(shop()->isEnter());
}

TEST_F(ShopEndToEndTest, TheFirstRechargeGiftIsClaimedOnce) {
  if (HasFatalFailure()) return;
  auto box = FirstChargeBox::pop();
  click(box->content()->getChildByName("doBtn"));
  ASSERT_TRUE(until([] { return VUXDialogQueue::o()->currentDialog() != nullptr; }));
  EXPECT_EQ(requests(CModuleShop::OPEN_ROUTE).size(), 1u);
  // Taken: the list no longer has it.
  CEngine::enterModule("CModuleShop");
  ASSERT_TRUE(until([] { return view() && view()->page() == ShopMainView::PACKAGES; }));
  for (const auto& p : view()->getSellData().items()) EXPECT_NE(p.get("id").toString(), "1004");
}

TEST_F(ShopTutorialEndToEndTest, TheGuidePictureLeadsToTheCoinPackage) {
  if (HasFatalFailure()) return;
  ASSERT_FALSE(GuideService::inst()->isGuide(ShopMainView::GUIDE, 1));
  CEngine::enterModule("CModuleShop");
  ASSERT_TRUE(until([] { return view() && view()->page() == ShopMainView::PACKAGES; }));
  // Every third drawn cell starts the tutorial: the picture on frame 7 over the screen.
  for (int i = 0; i < 3 && !view()->guideArt(); ++i)
    CEventBus::sharedBus()->dispatchEventWith(ShopPackageItem::DRAWN_EVENT);
  auto art = std::dynamic_pointer_cast<fl::MovieClip>(view()->guideArt());
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->currentFrame(), 7);
  click(art);
  ASSERT_TRUE(until([] { return VUXDialogQueue::o()->currentDialog() != nullptr; }));  // the 10000 coins
  EXPECT_TRUE(GuideService::inst()->isGuide(ShopMainView::GUIDE, 1));
  VUXDialogQueue::o()->currentDialog()->close();
  // The gesture on the coin package; a tap there takes the step and buys it.
  ASSERT_TRUE(until([&] { return art->parent() && art->parent() != view().get(); }));
  auto cell = row<ShopPackageItem>(view()->packageView()->packageList(), "id", "1001");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(art->parent(), cell.get());
  click(cell);
  EXPECT_TRUE(GuideService::inst()->isGuide(ShopMainView::GUIDE, 2));
  ASSERT_TRUE(until([this] { return requests(CModuleShop::OPEN_ROUTE).size() == 1; }));
  EXPECT_EQ(requests(CModuleShop::OPEN_ROUTE)[0].get("packType").toNumber(), 1001);
}

}  // namespace
