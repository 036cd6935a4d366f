// The shop screen: its four pages, the balances and the luck bar of each shop, the pay-type tabs by
// channel, offer validity and level, the close rules, the opening events of each shop, the bonus tip,
// package removal and the two tutorial steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "data/GuideService.h"
#include "kernel/CEventBus.h"
#include "kernel/CApplicationConfig.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "shop/ShopChargeView.h"
#include "shop/ShopPackageItem.h"
#include "shop/ShopPackageView.h"
#include "shop/ShopVIPView.h"
#include "guide/GuideManager.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VUXDialogQueue.h"

namespace {

using Strings = std::vector<std::string>;

// Builds on the shop fixture with open(), which takes a shop from entry to a usable screen, and
// with short lookups for the screen's parts. Most tests then call the view's methods or send bus
// events directly and compare what is visible.
class ShopMainViewTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    bool done = false;
    CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
  }
  // The channel setting and the tutorial picture outlive a test. The picture belongs to
  // GuideManager and may still hang on a cell or screen, so it is detached before the base class
  // takes the shop down.
  void TearDown() override {
    rt::Settings::o().set("channel", CApplicationConfig::CHANID_APPSTORE);
    if (auto art = GuideManager::inst()->getGuideAsset("guide5"); art && art->parent())
      art->parent()->removeChild(art);
    ShopTest::TearDown();
  }
  // Enters the shop with params and the package list; answers an offer list the first page asks.
  std::shared_ptr<ShopMainView> open(const std::string& name = "CModuleShop", const char* params = "null",
                                     const char* packages = R"([{"id": 1001, "cost": "coin", "price": 100},
                                                                {"id": 1002, "cost": "diamond", "price": 50}])") {
    // Entering sends the package-list request that list() then answers. Offer requests are
    // answered only if the entry parameters led straight to the recharge or VIP page; otherwise
    // there is none to reply to.
    enter(name, rt::JSON::parse(params));
    list(std::string(R"({"status": 200, "data": )") + packages + "}");
    for (const char* route : {CModuleShop::RECHARGE_ROUTE, CModuleShop::VIP_ROUTE})
      if (!sentTo(route).empty()) answer(route, R"({"errcode": 0, "data": []})");
    auto view = shop(name)->mainView();
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // Callers check the pointer themselves before using it.
    EXPECT_NE(view, nullptr);
    return view;
  }
  static std::shared_ptr<fl::DisplayObject> part(const std::shared_ptr<ShopMainView>& v, const char* name) {
    return v->ui()->getChildByName(name);
  }
  // The balance bar is a clip of its own, so its buttons are not direct children of the screen and
  // part() would not find them.
  static std::shared_ptr<fl::DisplayObject> bar(const std::shared_ptr<ShopMainView>& v, const char* name) {
    return v->ui()->getChild<fl::MovieClip>("bMC")->getChildByName(name);
  }
  // False for a missing part as well as a hidden one, so EXPECT_FALSE(shown(...)) does not prove
  // that the part exists.
  static bool shown(const std::shared_ptr<fl::DisplayObject>& o) { return o && o->visible(); }
  // Gives the current frame of a clip of the screen, or of a clip one level inside it when child
  // is given, as with the label in a pay tab.
  static int frameOf(const std::shared_ptr<ShopMainView>& v, const char* name, const char* child = nullptr) {
    auto clip = v->ui()->getChild<fl::MovieClip>(name);
    if (child) clip = clip->getChild<fl::MovieClip>(child);
    return clip->currentFrame();
  }
  static void send(const std::string& type, const rt::Value& data = nullptr) {
    CEventBus::sharedBus()->dispatchEventWith(type, false, data);
  }
};

// Walks the four pages over one open screen and compares the visibility of each shared part, so a
// part left over from another page fails its row.
TEST_F(ShopMainViewTest, EachPageSetsItsParts) {
  auto v = open();
  ASSERT_NE(v, nullptr);
  // state is the number viewState returns and title the frame of titleMC. The two do not run in
  // parallel: states 0, 1, 2, 3 go with frames 2, 3, 1, 4.
  struct Case {
    const char* page;
    void (*show)(ShopMainView&);
    int state, title;
    bool bg, rechargeBG, luck, buy, cont, vipBtn, vipDesc, packages, strip, charge, vip;
  };
  const Case cases[] = {
      {"packages", [](ShopMainView& m) { m.showPackageView(); }, 0, 2, true, false, true, true, false, true, false,
       true, false, false, false},
      {"after-buy", [](ShopMainView& m) { m.showAfterBuyView(rt::Value::array()); }, 1, 3, false, false, false, false,
       true, false, false, false, true, false, false},
      {"recharge", [](ShopMainView& m) { m.showRecharge(); }, 2, 1, true, true, false, false, false, false, false,
       false, false, true, false},
      {"vip", [](ShopMainView& m) { m.showVIP(); }, 3, 4, true, true, false, false, false, false, true, false, false,
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // Each row starts from the package page, so the outcome does not depend on which row ran
    // before.
    v->showPackageView();
    c.show(*v);
    EXPECT_EQ(v->viewState(), c.state);
    EXPECT_EQ(frameOf(v, "titleMC"), c.title);
    EXPECT_EQ(shown(part(v, "bgMC")), c.bg);
    EXPECT_EQ(shown(part(v, "rechargeBG")), c.rechargeBG);
    EXPECT_EQ(shown(part(v, "luckMC")), c.luck);
    EXPECT_EQ(shown(bar(v, "rechargBtn")), c.buy);
    EXPECT_EQ(shown(bar(v, "continueBtn")), c.cont);
    EXPECT_FALSE(shown(bar(v, "freediamondBtn")));
    EXPECT_EQ(shown(part(v, "vipbtn")), c.vipBtn);
    EXPECT_EQ(shown(part(v, "vipDescBtn")), c.vipDesc);
    // The balance bar has no column of its own because it follows from the state: it is hidden on
    // the VIP page alone.
    EXPECT_EQ(shown(part(v, "bMC")), c.state != ShopMainView::VIP);
    EXPECT_EQ(v->packageView()->visible(), c.packages);
    EXPECT_EQ(v->staringAfterView()->visible(), c.strip);
    EXPECT_EQ(v->chargeView()->visible(), c.charge);
    EXPECT_EQ(v->vipView()->visible(), c.vip);
  }
  // Each offer page asked its list as it showed.
  EXPECT_EQ(sentTo(CModuleShop::RECHARGE_ROUTE).size(), 1u);
  // Once for the whole table: the returns to the package page between the rows must not ask for
  // offers.
  EXPECT_EQ(sentTo(CModuleShop::VIP_ROUTE).size(), 1u);
}

// Drives the first shop by pushed records and the second by a stored record, and checks that each
// reads its own luck counter.
TEST_F(ShopMainViewTest, BalancesAndTheLuckOfEachShop) {
  auto v = open();
  ASSERT_NE(v, nullptr);
  auto luckMC = v->ui()->getChild<fl::MovieClip>("luckMC");
  auto luck = luckMC->getChild<fl::TextField>("luckTxt");
  // The values sit on both sides of each colour limit: up to 20 white, 21 to 50, 51 to 120, and
  // from 121 on. A negative count takes the colour of the highest band, not the lowest.
  const struct {
    int luck;
    uint32_t colour;
  } cases[] = {{0, 0xFFFFFF}, {20, 0xFFFFFF}, {21, 0x32FE98}, {50, 0x32FE98}, {51, 0x6633FF},
               {120, 0x6633FF}, {121, 0xFE6500}, {-3, 0xFE6500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.luck);
    // Sent as an event to the open screen, so this covers the live update. luck_in_shop2 stays at
    // 7 throughout, and a main shop that read the wrong counter would show 7 in each row.
    send("KDataUserInfo", rt::Value::object({{"coin", 12345678}, {"diamond", 500}, {"ldticket", 3},
                                             {"luck_in_shop", c.luck}, {"luck_in_shop2", 7}}));
    EXPECT_EQ(luck->text(), std::to_string(c.luck));
    // A field without a colour reads as 0, which matches none of the expected values, so an unset
    // colour fails too.
    EXPECT_EQ(luck->getTextFormat().color.value_or(0), c.colour);
  }
  EXPECT_EQ(v->ui()->getChild<fl::MovieClip>("bMC")->getChild<fl::TextField>("diamondTxt")->text(), "500");
  EXPECT_EQ(v->ui()->getChild<fl::MovieClip>("bMC")->getChild<fl::TextField>("ticketTxt")->text(), "3");
  // Only requires that the coins are not shown as the raw digits; the exact short form is not
  // fixed here.
  EXPECT_NE(v->ui()->getChild<fl::MovieClip>("bMC")->getChild<fl::TextField>("goldTxt")->text(), "12345678");
  EXPECT_TRUE(shown(luckMC->getChildByName("infoBtn")));
  EXPECT_TRUE(shown(luckMC->getChildByName("bg1")));
  EXPECT_FALSE(shown(luckMC->getChildByName("infoBtn2")));
  EXPECT_FALSE(shown(luckMC->getChildByName("bg2")));

  // The second shop shows its own counter, button and bar.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 20}, {"luck_in_shop", 99}, {"luck_in_shop2", 42}}));
  // Opened while the first shop is still in, with the record already stored, so the values must
  // appear without a push. The counters are chosen to differ in colour as well: 42 lies in the 21
  // to 50 band, while 99 would give 0x6633FF.
  auto b = open("CModuleShopB");
  ASSERT_NE(b, nullptr);
  auto luckB = b->ui()->getChild<fl::MovieClip>("luckMC");
  EXPECT_EQ(luckB->getChild<fl::TextField>("luckTxt")->text(), "42");
  EXPECT_EQ(luckB->getChild<fl::TextField>("luckTxt")->getTextFormat().color.value_or(0), 0x32FE98u);
  EXPECT_TRUE(shown(luckB->getChildByName("infoBtn2")));
  EXPECT_TRUE(shown(luckB->getChildByName("bg2")));
  EXPECT_FALSE(shown(luckB->getChildByName("infoBtn")));
  EXPECT_FALSE(shown(luckB->getChildByName("bg1")));
}

// Checks which pay tabs a channel offers, then how switching tabs filters a list that is already
// loaded.
TEST_F(ShopMainViewTest, PayTypeTabsByChannelValidityAndLevel) {
  struct Case {
    const char* channel;
    bool valid;
    int level;  // the web-payment level of the sample table is 10
    bool web, store, rbg2, webAtStoreX;
    int label;
  };
  // On the App Store channel the web tab needs both a valid offer and the level: 10 passes, 9 does
  // not, and level 20 without validity does not either. The other channels show the web tab alone,
  // guanfang even at level 1 with an invalid offer.
  const Case cases[] = {
      {"App Store", true, 10, true, true, true, false, 1},  {"App Store", false, 20, false, true, false, false, 1},
      {"App Store", true, 9, false, true, false, false, 1}, {"guanfang", false, 1, true, false, false, true, 1},
      {"wdj", true, 20, true, false, false, true, 2},        {"qh360", true, 20, true, false, false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + " " + std::to_string(c.valid) + " " + std::to_string(c.level));
    // Channel and level are in place before the shop opens; the offer's validity is passed to the
    // open screen afterwards, through enableAliPayInApp.
    rt::Settings::o().set("channel", c.channel);
    level(c.level);
    auto v = open("CModuleShop", R"({"showRecharge": true})");
    ASSERT_NE(v, nullptr);
    v->enableAliPayInApp(c.valid);
    EXPECT_EQ(shown(part(v, "alipayBtn")), c.web);
    EXPECT_EQ(shown(part(v, "appPayBtn")), c.store);
    EXPECT_EQ(shown(part(v, "rbg2")), c.rbg2);
    EXPECT_FALSE(shown(part(v, "rbg1")));
    // Where there is no store tab, the web tab moves into its place, so the two share an x. On the
    // App Store channel they stay apart even while the web tab is hidden.
    EXPECT_EQ(part(v, "alipayBtn")->x() == part(v, "appPayBtn")->x(), c.webAtStoreX);
    EXPECT_EQ(frameOf(v, "alipayBtn", "labelMC"), c.label);
    EXPECT_EQ(v->chargeView()->payType(), std::string(c.channel) == "App Store" ? "AppStore" : "alipay");
    CEngine::exitModule("CModuleShop");
    // Gives the exit a few frames before the next row enters the same module again.
    for (int i = 0; i < 5; ++i) frame();
  }
  // The tabs switch the page's pay type without asking again; their look follows on the next turn.
  rt::Settings::o().set("channel", "App Store");
  auto v = open("CModuleShop", R"({"showRecharge": true})");
  // Puts the offers in directly, without a server answer: one of type AppStore and two of type
  // alipay. The counts 1, 2 and 1 below are this list filtered by the selected tab.
  v->chargeView()->realShow(rt::JSON::parse(R"([{"type": "AppStore", "rmb": 6}, {"type": "alipay", "rmb": 6},
                                               {"type": "alipay", "rmb": 30}])"));
  EXPECT_EQ(v->chargeView()->shown().size(), 1u);
  // The rows above have already logged requests on this route, so the final check compares with
  // this count and not with a fixed number.
  const size_t asked = sentTo(CModuleShop::RECHARGE_ROUTE).size();
  click(part(v, "alipayBtn"));
  EXPECT_EQ(v->chargeView()->shown().size(), 2u);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(frameOf(v, "alipayBtn", "bgMC"), 2);
  EXPECT_EQ(frameOf(v, "appPayBtn", "bgMC"), 1);
  EXPECT_TRUE(shown(part(v, "rbg1")));
  click(part(v, "appPayBtn"));
  EXPECT_EQ(v->chargeView()->shown().size(), 1u);
  EXPECT_EQ(sentTo(CModuleShop::RECHARGE_ROUTE).size(), asked);
}

// Closing leaves the shop from the page it was entered on, and goes back to the packages from a
// page reached inside it. The same recharge page therefore gives both outcomes, depending on the
// entry parameters.
TEST_F(ShopMainViewTest, CloseRulesFollowTheEntryParameters) {
  struct Case {
    const char* params;
    void (*page)(ShopMainView&);
    bool leaves;
  };
  // An empty page function stays where the parameters led. The after-buy page is the exception to
  // the entry rule: opened by showAfter alone it closes to the packages, and only exitim makes it
  // leave.
  const Case cases[] = {
      {"null", [](ShopMainView&) {}, true},
      {"null", [](ShopMainView& m) { m.showRecharge(); }, false},
      {R"({"showRecharge": true})", [](ShopMainView&) {}, true},
      {"null", [](ShopMainView& m) { m.showVIP(); }, false},
      {R"({"showVip": true})", [](ShopMainView&) {}, true},
      {R"({"showAfter": [], "exitim": true})", [](ShopMainView&) {}, true},
      {R"({"showAfter": []})", [](ShopMainView&) {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    auto v = open("CModuleShop", c.params);
    ASSERT_NE(v, nullptr);
    c.page(*v);
    // With exitim the page also offers no way on to the packages, so the continue button has to be
    // hidden.
    if (std::string(c.params).find("exitim") != std::string::npos) {
      EXPECT_FALSE(shown(bar(v, "continueBtn")));
    }
    click(part(v, "closeBtn"));
    EXPECT_EQ(shop()->isEnter(), !c.leaves);
    // A shop that stayed must be back on its packages. It is then exited by hand, since the next
    // row has to enter it afresh.
    if (!c.leaves) {
      EXPECT_EQ(v->viewState(), ShopMainView::PACKAGES);
      CEngine::exitModule("CModuleShop");
    }
    for (int i = 0; i < 5; ++i) frame();
  }
}

// Both shops listen on one shared bus, so the module name at the end of an event's type is what
// keeps them apart.
TEST_F(ShopMainViewTest, OpeningEventsReachOnlyTheirShop) {
  auto v = open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->show_cards, "vuxt.game.ui.shop.showcardsCModuleShop");
  EXPECT_EQ(v->hide_main, "vuxt.game.ui.shop.hideMainCModuleShop");
  EXPECT_EQ(v->show_main, "vuxt.game.ui.shop.showMainCModuleShop");
  // The second shop's name begins with the first one's, so this event also catches a match on the
  // start of the type instead of the whole of it.
  send("vuxt.game.ui.shop.hideMainCModuleShopB");
  EXPECT_TRUE(v->visible());
  send(v->hide_main);
  EXPECT_FALSE(v->visible());
  // The card strip is hidden along with the screen; it has its own visible flag, and both are
  // checked.
  EXPECT_FALSE(v->staringAfterView()->visible());
  send("vuxt.game.ui.shop.showcardsCModuleShopB", rt::Value::object({{"data", rt::Value::array()}}));
  EXPECT_FALSE(v->visible());
  // Drops calls made earlier, so the list checked below holds just what showing the cards causes.
  module<ShopCountsStandIn>("CModuleCardCountsCheck")->calls.clear();
  send(v->show_cards, rt::JSON::parse(R"({"data": [{"cardid": 1}, {"cardid": 2}]})"));
  EXPECT_TRUE(v->visible());
  EXPECT_EQ(v->viewState(), ShopMainView::AFTER_BUY);
  EXPECT_TRUE(v->staringAfterView()->visible());
  EXPECT_EQ(v->staringAfterView()->cards().size(), 2u);
  // Showing the cards ends the opening sequence, and with it the capacity check is released by a
  // single toBlock(false).
  EXPECT_EQ(blocks(), std::vector<bool>{false});
  // Hiding does not change the page: the view is still in the after-buy state, so showing it again
  // must bring the strip back as well.
  send(v->hide_main);
  send(v->show_main);
  EXPECT_TRUE(v->visible());
  EXPECT_TRUE(v->staringAfterView()->visible());
}

// The tip's text and size come from server data, so the text must appear literally and the size
// must stay within limits.
TEST_F(ShopMainViewTest, BonusTipShowsPlainTextWithABoundedSize) {
  auto v = open();
  ASSERT_NE(v, nullptr);
  auto tip = v->ui()->getChild<fl::MovieClip>("rebateTip");
  auto text = tip->getChild<fl::TextField>("rebateText");
  // A valid flag without a rebateStr is not enough to bring up the tip.
  v->refreshRebateTip(rt::JSON::parse(R"({"valid": true})"));
  EXPECT_FALSE(tip->visible());
  // Sizes are held between 8 and 72: 200 becomes 72, 2 becomes 8 and 18 passes unchanged. A size
  // sent as a string, "30", counts as the number.
  const struct {
    const char* fontSize;
    double size;
  } cases[] = {{"200", 72}, {"18", 18}, {"\"30\"", 30}, {"2", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontSize);
    // The tags are part of the expected text: markup in rebateStr is shown as typed and not
    // interpreted.
    v->refreshRebateTip(rt::JSON::parse(std::string(R"({"rebateStr": "<b>返利</b>", "fontSize": )") + c.fontSize + "}"));
    EXPECT_TRUE(tip->visible());
    EXPECT_EQ(text->text(), "<b>返利</b>");
    EXPECT_EQ(text->getTextFormat().size.value_or(0), c.size);
  }
  // Without a rebate text the tip stays as it was.
  v->refreshRebateTip(rt::JSON::parse(R"({"rebateStr": ""})"));
  EXPECT_EQ(text->text(), "<b>返利</b>");
}

TEST_F(ShopMainViewTest, DeletePackageRemovesTheFirstMatchInPlace) {
  // Holds 1004 twice, once as a string and once as a number, to show that ids match whatever their
  // type and that one call removes one entry.
  auto v = open("CModuleShop", "null", R"([{"id": 1001}, {"id": "1004"}, {"id": 1002}, {"id": 1004}])");
  ASSERT_NE(v, nullptr);
  auto ids = [&] {
    Strings out;
    for (const auto& p : v->packageView()->getSellData().items()) out.push_back(p.get("id").toString());
    return out;
  };
  // The number 1004 takes out the string "1004" in second place and leaves the numeric one at the
  // end; the string argument on the next call then removes that. An id not in the list changes
  // nothing.
  v->deletePackage(1004);
  EXPECT_EQ(ids(), (Strings{"1001", "1002", "1004"}));
  v->deletePackage("1004");
  EXPECT_EQ(ids(), (Strings{"1001", "1002"}));
  v->deletePackage(5000);
  EXPECT_EQ(ids(), (Strings{"1001", "1002"}));
  // The screen and its package page must agree on the list after the removals.
  EXPECT_EQ(v->getSellData().size(), 2u);
}

// Follows the tutorial from the drawn-cell count through both steps. One clip from GuideManager is
// moved between the screen and a cell, so its parent tells where the tutorial stands.
TEST_F(ShopMainViewTest, TutorialStepsOnTheEveryThirdDrawnCell) {
  GuideService::inst()->updateGuide2("first_in");  // progress without the shop's tutorials
  auto v = open();
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 5; ++i) frame();
  auto art = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  ASSERT_NE(art, nullptr);
  // The cells drew as the page came: the count goes on from there; after a start, every third.
  int sent = 0;
  // The count may be anywhere in its cycle when the loop begins, so it sends up to three events
  // and stops as soon as the picture is up.
  for (; sent < 3 && !v->guideArt(); ++sent) send(ShopPackageItem::DRAWN_EVENT);
  ASSERT_EQ(v->guideArt(), art);
  // Taking the picture off by hand lets the cycle be counted exactly: two more draws must do
  // nothing and the third must bring it back.
  v->removeChild(art);
  for (int i = 0; i < 2; ++i) send(ShopPackageItem::DRAWN_EVENT);
  EXPECT_EQ(v->guideArt(), nullptr);
  send(ShopPackageItem::DRAWN_EVENT);
  ASSERT_EQ(v->guideArt(), art);
  EXPECT_EQ(art->currentFrame(), 7);
  // The first step: the picture goes, the 10000-coin box comes, and its confirm points at the coin package.
  click(art);
  EXPECT_EQ(art->parent(), nullptr);
  // The step is recorded by the tap itself, while the coin box is still open, so it does not
  // depend on the box being confirmed.
  EXPECT_TRUE(GuideService::inst()->isGuide(ShopMainView::GUIDE, 1));
  auto box = VUXDialogQueue::o()->currentDialog();
  ASSERT_NE(box, nullptr);
  // The picture returns some frames after the box closes, hence the wait below for it to have a
  // parent again.
  box->close();
  ASSERT_TRUE(until([&] { return art->parent() != nullptr; }));
  std::shared_ptr<ShopPackageItem> cell;
  // The picture is attached to the cell itself, so the target is found by comparing each grid unit
  // with the picture's parent. No match leaves cell null, and the assertion then names the actual
  // parent.
  for (const auto& unit : v->packageView()->packageList()->getGrid()->units)
    if (unit.get() == art->parent()) cell = std::dynamic_pointer_cast<ShopPackageItem>(unit);
  ASSERT_NE(cell, nullptr) << (art->parent() ? art->parent()->name() : std::string("no parent"));
  EXPECT_EQ(cell->data().get("cost").toString(), "coin");
  // The buy-package tip after the coin package: frame 15, then 23 whose tap area closes the shop.
  cell->removeChild(art);
  // Moves the recorded progress past the coin package without buying it, so the next start chooses
  // the buy-package tip.
  GuideService::inst()->updateGuide2(ShopMainView::GUIDE);
  GuideService::inst()->updateGuide2(ShopMainView::COIN_GUIDE);
  // Three draws in a row are a full cycle, so one of them starts the tip wherever the count stood.
  for (int i = 0; i < 3; ++i) send(ShopPackageItem::DRAWN_EVENT);
  ASSERT_EQ(v->guideArt(), art);
  EXPECT_EQ(art->currentFrame(), 15);
  click(art);
  // The first tap only turns the picture to its second frame and records step 2; picture and shop
  // both stay.
  EXPECT_EQ(art->currentFrame(), 23);
  EXPECT_EQ(v->guideArt(), art);
  EXPECT_TRUE(GuideService::inst()->isGuide(ShopMainView::COIN_GUIDE, 2));
  EXPECT_TRUE(shop()->isEnter());
  // The tap goes to the area inside the picture, not the picture itself, and it ends the tutorial
  // by detaching the picture and leaving the shop.
  click(art->getChildByName("hitAreaMC"));
  EXPECT_EQ(art->parent(), nullptr);
  EXPECT_FALSE(shop()->isEnter());
}

}  // namespace
