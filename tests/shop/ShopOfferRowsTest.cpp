// The recharge and VIP offer rows and pages: each look sets its parts from the record, the pay-type
// filter without a new request, one purchase a tap, the percent-encoded web-payment address and the
// VIP level check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CPublicConfig.h"
#include "rt/Http.h"
#include "session/CDataAuth.h"
#include "shop/ShopChargeView.h"
#include "shop/ShopVIPView.h"
#include "ui/CReuseScrollGrid.h"

namespace {

using Strings = std::vector<std::string>;

// Builds offer rows straight from records, without entering the shop, and notes both ways a tap
// can pay: store purchases through the event bus and web payments through the list of opened
// addresses.
class ShopOfferRowsTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    bool done = false;
    CClass::loadSwf({"shop.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // The art loads over several frames and the rows take their named parts from it, so no row may
    // be made before this is done.
    ASSERT_TRUE(until([&] { return done; }));
    CEventBus::sharedBus()->addEventListener(CEventConsts::KEVENT_IAP_REQUESTPRODUCT_COMPLETE, onBuy);
    // The base ends in a slash because the payment path is appended to it as it is.
    CPublicConfig::o()->set("PHP_SERVER_BASE", "http://pay.example/");
    AuthManager::setUidAndToken("345", "tok");
  }
  void TearDown() override {
    // The bus is shared and the listener holds this fixture's pointer, so it has to go before the
    // fixture does.
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KEVENT_IAP_REQUESTPRODUCT_COMPLETE, onBuy);
    for (const auto& r : rows) r->removeFromParent(true);
    ShopTest::TearDown();
  }
  // Puts a row on the root node, keeps it for TearDown and draws it. ShopVIPItem goes through the
  // same helpers as it is a ShopChargeItem too.
  template <class Row = ShopChargeItem>
  std::shared_ptr<Row> row(const std::string& json) {
    auto r = std::make_shared<Row>();
    VFlashRootNode::o()->addChild(r);
    rows.push_back(r);
    draw(r, json);
    return r;
  }
  static void draw(const std::shared_ptr<ShopChargeItem>& r, const std::string& json) {
    // Setting the record and drawing it are two steps here; a row is looked at only after both.
    r->setData(rt::JSON::parse(json));
    r->refreshData();
  }
  static std::shared_ptr<fl::DisplayObject> part(const std::shared_ptr<ShopChargeItem>& r, const char* name) {
    return r->ui()->getChildByName(name);
  }
  // A part that the row's art does not have counts as not shown.
  static bool shown(const std::shared_ptr<ShopChargeItem>& r, const char* name) {
    auto p = part(r, name);
    return p && p->visible();
  }
  static std::shared_ptr<fl::TextField> field(const std::shared_ptr<ShopChargeItem>& r, const char* name) {
    // The badge's text sits one level deeper, inside the badge clip, so a direct lookup on the row
    // would miss it.
    if (std::string(name) == "rebateTxt")
      return r->ui()->getChild<fl::MovieClip>("rebateMC")->getChild<fl::TextField>("rebateTxt");
    return r->ui()->getChild<fl::TextField>(name);
  }
  // The list of opened addresses is not reset here, so tests take the count first and compare
  // against it.
  size_t urls() const { return rt::navigatedURLs().size(); }

  std::vector<std::shared_ptr<ShopChargeItem>> rows;
  Strings bought;
  // Kept as a member so that adding and removing pass the same listener.
  gpu::EventListener onBuy = [this](gpu::Event& e) { bought.push_back(e.data().get("iapproductid").toString()); };
};

TEST_F(ShopOfferRowsTest, EachLookSetsItsParts) {
  struct Case {
    const char* record;
    bool free;
    const char* diamonds;  // null: hidden
    bool diamondIcon;
    const char* badge;  // null: hidden
    double badgeSize;   // 0: not checked
  };
  // A price of 0 makes the row free, which hides diamonds and badge even when the record has them.
  // A missing or zero diamond count hides the number but keeps the icon. rebateStr wins over the
  // percentage, its tags show as plain characters, and a size of 200 is held to 72.
  const Case cases[] = {
      {R"({"rmb": 6, "diamond": 60, "rebate": 10})", false, "60", true, "充值返利10%", 0},
      {R"({"rmb": 6, "rebate": 10, "rebateStr": "首充双倍", "rebateSize": 18})", false, nullptr, true, "首充双倍", 18},
      {R"({"rmb": 6, "rebateStr": "<b>大</b>", "rebateSize": 200})", false, nullptr, true, "<b>大</b>", 72},
      {R"({"rmb": 0, "diamond": 60, "rebate": 10})", true, nullptr, false, nullptr, 0},
      {R"({"rmb": 30, "diamond": 0})", false, nullptr, true, nullptr, 0},
  };
  auto r = row("{}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    draw(r, c.record);  // one row redrawn record after record, as the grid recycles it
    EXPECT_EQ(shown(r, "freeBtn"), c.free);
    EXPECT_EQ(shown(r, "buyBtn"), !c.free);
    EXPECT_EQ(shown(r, "priceTxt"), !c.free);
    EXPECT_EQ(shown(r, "moneyMC"), !c.free);
    EXPECT_EQ(shown(r, "diamandTxt"), c.diamonds != nullptr);
    if (c.diamonds) {
      EXPECT_EQ(field(r, "diamandTxt")->text(), c.diamonds);
    }
    // The hidden field is emptied as well, although this record carries 60 diamonds.
    if (c.free) {
      EXPECT_EQ(field(r, "diamandTxt")->text(), "");
    }
    EXPECT_EQ(shown(r, "diamondMC"), c.diamondIcon);
    EXPECT_EQ(shown(r, "rebateMC"), c.badge != nullptr);
    if (c.badge) {
      EXPECT_EQ(field(r, "rebateTxt")->text(), c.badge);
    }
    if (c.badgeSize) {
      EXPECT_EQ(field(r, "rebateTxt")->getTextFormat().size.value_or(0), c.badgeSize);
    }
  }
  // The price: a blank, the number, ".00" smaller; icon and price centred together on the button.
  draw(r, R"({"rmb": 6})");
  auto price = field(r, "priceTxt");
  EXPECT_EQ(price->text(), " 6.00");
  // In " 6.00" the blank and the 6 are characters 0 and 1, so the range 2 to 5 is exactly ".00".
  EXPECT_EQ(price->getTextFormat(2, 5).size.value_or(0), 20);
  EXPECT_NE(price->getTextFormat(0, 2).size.value_or(0), 20);
  auto icon = part(r, "moneyMC"), buy = part(r, "buyBtn");
  // Half the space left over goes before the icon: with a button 200 wide, a price of 80 and an
  // icon of 40, the icon starts 40 in and the price follows at 80.
  EXPECT_DOUBLE_EQ(icon->x(), buy->x() + (buy->width() - price->width() - icon->width()) / 2);
  EXPECT_DOUBLE_EQ(price->x(), icon->x() + icon->width());
}

TEST_F(ShopOfferRowsTest, TheVipRowHasNoDiamondsAndItsOwnBadge) {
  auto r = row<ShopVIPItem>(R"({"rmb": 30, "vip": 1, "rebate": 10, "rebateStr": "x"})");
  // These parts are absent from the VIP row's art, not merely hidden, so code shared with the
  // recharge row has to cope with a null part.
  EXPECT_EQ(part(r, "diamandTxt"), nullptr);
  EXPECT_EQ(part(r, "diamondMC"), nullptr);
  EXPECT_TRUE(shown(r, "rebateMC"));
  // The VIP row writes its badge from the percentage and ignores rebateStr.
  EXPECT_EQ(field(r, "rebateTxt")->text(), "返利10%");
  draw(r, R"({"rmb": 30, "vip": 1, "rebate": 0})");
  EXPECT_FALSE(shown(r, "rebateMC"));
}

TEST_F(ShopOfferRowsTest, OneTapOnePurchaseByPayType) {
  auto store = row(R"({"rmb": 6, "type": "AppStore", "iapproductid": "com.kestrove.diamond60"})");
  click(part(store, "buyBtn"));
  EXPECT_EQ(bought, Strings{"com.kestrove.diamond60"});
  // The row itself takes a tap as well as its button, and each tap makes one purchase.
  click(store);
  EXPECT_EQ(bought.size(), 2u);
  // Free and untyped rows buy nothing.
  const size_t opened = urls();
  for (const char* record : {R"({"rmb": 0, "type": "AppStore", "iapproductid": "x"})", R"({"rmb": 6, "type": "card"})"}) {
    auto r = row(record);
    // Every place a tap can land is tried, the hidden buttons included, as the click is sent to
    // the part directly.
    click(part(r, "buyBtn"));
    click(part(r, "freeBtn"));
    click(r);
  }
  EXPECT_EQ(bought.size(), 2u);
  EXPECT_EQ(urls(), opened);
  // The web-payment page: the configuration's base, the eid and the uid percent-encoded.
  auto web = row(R"({"rmb": 6, "type": "alipay", "eid": "12&x"})");
  click(part(web, "buyBtn"));
  // The eid "12&x" has to arrive as 12%26x; a bare ampersand would end the value and start another
  // parameter.
  ASSERT_EQ(urls(), opened + 1);
  EXPECT_EQ(rt::navigatedURLs().back(), "http://pay.example/alipay/alipayapi.php?eid=12%26x&uid=345");
  // The eid may be a number, and a blank in the uid becomes %20.
  EXPECT_EQ(ShopChargeItem::webPaymentAddress("b/", 12, "3 4"), "b/alipay/alipayapi.php?eid=12&uid=3%204");
}

TEST_F(ShopOfferRowsTest, ADoubleTapOnAWebRowOpensOnePaymentPage) {
  auto web = row(R"({"rmb": 6, "type": "alipay", "eid": 12})");
  const size_t opened = urls();
  // Three taps on one offer, two on the button and one on the row, open a single page: the guard
  // covers both places.
  click(part(web, "buyBtn"));
  click(part(web, "buyBtn"));
  click(web);
  EXPECT_EQ(urls(), opened + 1);
  // Another offer on the same row is another page; the first opens again once the guard has passed.
  draw(web, R"({"rmb": 30, "type": "alipay", "eid": 13})");
  // No time has passed, so the guard must go by the offer and not by the row alone.
  click(part(web, "buyBtn"));
  EXPECT_EQ(urls(), opened + 2);
  draw(web, R"({"rmb": 6, "type": "alipay", "eid": 12})");
  // Moves the clock by the whole guard time, after which eid 12 may be opened again.
  advance(ShopChargeItem::WEB_PAYMENT_GUARD_MS);
  click(part(web, "buyBtn"));
  ASSERT_EQ(urls(), opened + 3);
  EXPECT_EQ(rt::navigatedURLs().back(), "http://pay.example/alipay/alipayapi.php?eid=12&uid=345");
}

TEST_F(ShopOfferRowsTest, VipLevelCheckBeforePaying) {
  struct Case {
    const char* held;  // the VIP record, or null
    const char* record;
    bool refused, buys;
  };
  // Only a level above the offer's refuses: holding 3 blocks level 2 but allows 3 again, and
  // without a VIP record nothing is refused. The last case is refused although its price is 0, so
  // the level is checked before the price.
  const Case cases[] = {
      {nullptr, R"({"rmb": 30, "vip": 1, "type": "AppStore", "iapproductid": "v1"})", false, true},
      {R"({"viplevel": 3})", R"({"rmb": 30, "vip": 2, "type": "AppStore", "iapproductid": "v2"})", true, false},
      {R"({"viplevel": 3})", R"({"rmb": 30, "vip": 3, "type": "AppStore", "iapproductid": "v3"})", false, true},
      {R"({"viplevel": 6})", R"({"rmb": 0, "vip": 5, "type": "AppStore", "iapproductid": "v5"})", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    if (c.held) CEngine::setData("CDataUserVipInfo", rt::JSON::parse(c.held));
    // The record set by one case stays for the next, so the case without a record has to come
    // first.
    ASSERT_EQ(CEngine::getData("CDataUserVipInfo").isObject(), c.held != nullptr);
    bought.clear();
    auto r = row<ShopVIPItem>(c.record);
    click(part(r, "buyBtn"));
    const Strings messages = boxes();
    EXPECT_EQ(!messages.empty() && messages.back() == ShopVIPItem::HIGHER_LEVEL_HELD, c.refused);
    EXPECT_EQ(bought.size(), c.buys ? 1u : 0u);
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
}

TEST_F(ShopOfferRowsTest, PagesFilterByPayTypeWithoutAskingAgain) {
  enter("CModuleShop", rt::JSON::parse(R"({"showRecharge": true})"));
  list(R"({"status": 200, "data": []})");
  // Six offers: three for AppStore, counting the free one, two for alipay and one of a type
  // neither filter lets through.
  ASSERT_TRUE(answer(CModuleShop::RECHARGE_ROUTE, R"({"errcode": 0, "valid": true, "data": [
      {"type": "AppStore", "rmb": 6, "iapproductid": "a"}, {"type": "alipay", "rmb": 6, "eid": 1},
      {"type": "AppStore", "rmb": 30, "iapproductid": "b"}, {"type": "alipay", "rmb": 30, "eid": 2},
      {"type": "AppStore", "rmb": 0}, {"type": "other", "rmb": 6}]})"));
  auto page = shop()->mainView()->chargeView();
  EXPECT_EQ(page->payType(), "AppStore");
  EXPECT_EQ(page->grid()->dataProvider.size(), 3u);
  page->setPayType("alipay");
  EXPECT_EQ(page->grid()->dataProvider.size(), 2u);
  // Still the one request made when the page showed: switching the pay type filters the list
  // already held.
  EXPECT_EQ(sentTo(CModuleShop::RECHARGE_ROUTE).size(), 1u);
  // The VIP page asks its own list as it shows.
  shop()->mainView()->showVIP();
  // This answer finds a waiting request only because showing the page sent one.
  ASSERT_TRUE(answer(CModuleShop::VIP_ROUTE, R"({"errcode": 0, "data": [{"type": "AppStore", "rmb": 30, "vip": 1}]})"));
  EXPECT_EQ(shop()->mainView()->vipView()->grid()->dataProvider.size(), 1u);
}

}  // namespace
