// The package page and its opening sequence, with a scripted card detail screen: the cards in the
// server's order, the skip, the one share offer of an opening, the second shop's hold on the detail
// screen's exit, exits outside an opening, a share offer left pending when the shop goes, and a drag
// over the cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "data/Card.h"
#include "kernel/CEventBus.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "shop/ShopPackageItem.h"
#include "shop/ShopPackageView.h"
#include "support/Pointer.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VUXDialogQueue.h"

namespace {

using Ids = std::vector<int>;

// The card detail screen: keeps the cards it is entered with; leaving it sends its exit event.
class CardShowStandIn : public CModuleBase {
  // Registered under the module name that SetUp installs it for, so the engine enters this class
  // where the page opens a card.
  KESTROVE_CLASS(CardShowStandIn, CModuleBase, "kestrove.tests")
 public:
  CardShowStandIn() : CModuleBase("CModuleCardShow") {}
  std::vector<rt::Value> entries;

 protected:
  // One call is one card shown, so the size of entries counts the cards that came up so far; the
  // test with several openings clears it between them.
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    entries.push_back(params);
  }
  void onExit(const rt::Value& params) override {
    CModuleBase::onExit(params);
    CEventBus::sharedBus()->dispatchEventWith(ShopPackageView::CARD_SHOW_EXIT);
  }
};

// Records what the share module is entered with, one entry per offer. It sends nothing back when
// it is left.
class ShareStandIn : public CModuleBase {
  KESTROVE_CLASS(ShareStandIn, CModuleBase, "kestrove.tests")
 public:
  ShareStandIn() : CModuleBase("CModuleShareWeibo") {}
  std::vector<rt::Value> entries;

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    entries.push_back(params);
  }
};

class ShopOpeningTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    install<CardShowStandIn>("CModuleCardShow");
    install<ShareStandIn>("CModuleShareWeibo");
    bool done = false;
    CClass::loadSwf({"shop.swf", "cardshow.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // The libraries report through a callback; the shop is entered once they are there.
    ASSERT_TRUE(until([&] { return done; }));
    enter("CModuleShop");
    // Answers the shop's list request. Package 1002, ten at once for diamonds, is the one buy()
    // uses by default.
    list(R"({"status": 200, "data": [{"id": 1001, "cost": "coin", "price": 100},
                                     {"id": 1002, "cost": "diamond", "price": 50, "numOpen": 10}]})");
    view = shop()->mainView();
    ASSERT_NE(view, nullptr);
    page = view->packageView();
  }
  // A test may end with a card still open. That card is left while the shop still stands, because
  // its exit event goes to the page.
  void TearDown() override {
    if (cardShow()->isEnter()) CEngine::exitModule("CModuleCardShow");
    ShopTest::TearDown();
  }
  static std::shared_ptr<CardShowStandIn> cardShow() { return module<CardShowStandIn>("CModuleCardShow"); }
  static std::vector<rt::Value>& shares() { return module<ShareStandIn>("CModuleShareWeibo")->entries; }
  // The card ids the detail screen was entered with, in order.
  static Ids shownIds() {
    Ids out;
    for (const auto& p : cardShow()->entries) out.push_back(p.get("card").as<Card>()->get("cardid").toInt());
    return out;
  }
  // A package bought from the page, opened by the server with these cards.
  void buy(const std::string& cards, const std::string& shopName = "CModuleShop", int id = 1002) {
    // Sends the event a tapped cell would send: the shop's name is part of the event name, and the
    // record travels under "data". numOpen stays 10 however many cards the answer holds.
    CEventBus::sharedBus()->dispatchEventWith(
        std::string(ShopPackageItem::OPEN_EVENT) + shopName, false,
        rt::Value::object({{"data", rt::Value::object({{"id", id}, {"numOpen", 10}})}}));
    // The text in cards is pasted in as the JSON array, so "[]" gives an opening without cards. A
    // failed assert ends buy() alone; the calling test runs on.
    ASSERT_TRUE(answer(CModuleShop::OPEN_ROUTE, R"({"showLuck": true, "coin": 0, "data": )" + cards + "}"));
  }
  // Leaves the detail screen; the next card comes on the next turn.
  void leaveCard() {
    CEngine::exitModule("CModuleCardShow");
    frame();
  }
  static void skip() { CEventBus::sharedBus()->dispatchEventWith(ShopPackageView::SKIP); }
  // Read from the after-buy view, not from the detail screen, so cards passed over by a skip are
  // counted too: one card shown, ten listed.
  Ids afterBuyIds() const {
    Ids out;
    for (const auto& c : view->staringAfterView()->cards().items()) out.push_back(c.as<Card>()->get("cardid").toInt());
    return out;
  }

  std::shared_ptr<ShopMainView> view;
  std::shared_ptr<ShopPackageView> page;
};

TEST_F(ShopOpeningTest, TenCardsInOrderThenTheAfterBuyPage) {
  buy("[10011, 10021, 10031, 10012, 10022, 10032, 10013, 10023, 10033, 10061]");
  const Ids order{10011, 10021, 10031, 10012, 10022, 10032, 10013, 10023, 10033, 10061};
  // The record's id travels as packType. The comparison is on text, so the order of the keys
  // counts as well.
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModuleShop::OPEN_ROUTE).back().msg), R"({"packType":1002,"numOpen":10})");
  EXPECT_FALSE(view->visible());
  // Dialogs are held back while the cards are shown; the flag has to be off again once the
  // after-buy page stands.
  EXPECT_TRUE(VUXDialogQueue::doNotDisturb());
  ASSERT_EQ(cardShow()->entries.size(), 1u);
  EXPECT_TRUE(cardShow()->entries[0].get("tweenEnable").truthy());
  EXPECT_TRUE(cardShow()->entries[0].get("inShop").truthy());
  // buy() has already brought up the first card, so nine exits bring the other nine: 1 + 9 = 10.
  for (int i = 0; i < 9; ++i) leaveCard();
  EXPECT_EQ(shownIds(), order);
  EXPECT_FALSE(view->visible());
  // The tenth exit finds no card left: the count stays at 10 and the main view returns.
  leaveCard();
  EXPECT_EQ(cardShow()->entries.size(), 10u);
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(view->viewState(), ShopMainView::AFTER_BUY);
  EXPECT_EQ(afterBuyIds().size(), 10u);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
  EXPECT_EQ(blocks(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(shares().empty());
  // The continue button opens the same package again, ten at once.
  click(view->ui()->getChild<fl::MovieClip>("bMC")->getChildByName("continueBtn"));
  EXPECT_EQ(sentTo(CModuleShop::OPEN_ROUTE).size(), 2u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModuleShop::OPEN_ROUTE).back().msg), R"({"packType":1002,"numOpen":10})");
}

TEST_F(ShopOpeningTest, SkipOnTheFirstCardEndsWhenThatCardIsLeft) {
  buy("[10011, 10021, 10031, 10012, 10022, 10032, 10013, 10023, 10033, 10061]");
  skip();
  // The skip does not close the open card. The sequence ends at the next exit, so the view is
  // still hidden here.
  EXPECT_EQ(cardShow()->entries.size(), 1u);
  EXPECT_FALSE(view->visible());
  leaveCard();
  EXPECT_EQ(cardShow()->entries.size(), 1u);
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(view->viewState(), ShopMainView::AFTER_BUY);
  EXPECT_EQ(afterBuyIds().size(), 10u);
}

TEST_F(ShopOpeningTest, OneShareOfferForTheFirstRareCard) {
  struct Case {
    const char* cards;
    bool skipFirst;
    int shared;  // the card offered, 0 for none
    double delay;
  };
  // In the first row 10051 comes before 10141 and is the card expected; in the second 10091 comes
  // before 10051 and is expected, so the place in the list decides and not the id. The last row
  // holds no card that is offered.
  const Case cases[] = {
      {"[10011, 10051, 10141, 10021]", false, 10051, 0},
      {"[10011, 10021, 10091, 10051]", true, 10091, 1000},
      {"[10031, 10032, 10011]", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    shares().clear();
    cardShow()->entries.clear();
    buy(c.cards);
    if (c.skipFirst) skip();
    // Stops as soon as the main view is back: after four exits for the first row, after one for
    // the skipped row. The bound of 12 keeps a stuck opening from looping forever.
    for (int i = 0; i < 12 && !view->visible(); ++i) leaveCard();
    if (c.delay > 0) {
      // For the skipped row this is 1000 - 100 = 900 ms, still too early for the offer; the frames
      // that follow have to bring it.
      advance(c.delay - 100);
      EXPECT_TRUE(shares().empty());
    }
    for (int i = 0; i < 10; ++i) frame();
    if (!c.shared) {
      EXPECT_TRUE(shares().empty());
      continue;
    }
    ASSERT_EQ(shares().size(), 1u);
    const rt::Value& p = shares()[0];
    EXPECT_EQ(p.get("style").toNumber(), 3);
    // Starts from the first card and is replaced by the card with the expected id. The pointer is
    // borrowed from showCardInfo(), which keeps the card alive.
    auto* card = page->showCardInfo().at(0).as<Card>().get();
    for (const auto& item : page->showCardInfo().items())
      if (item.as<Card>()->get("cardid").toInt() == c.shared) card = item.as<Card>().get();
    const std::string expected = text("WEIBO_SHARE_CARDSHOW22");
    EXPECT_FALSE(p.get("defaultTxt").toString().empty());
    // The text must name the card, and the name is looked up by the card's type, not by its id.
    EXPECT_NE(p.get("defaultTxt").toString().find(
                  CToolLanguage::o()->getLanguageString("CARD_NAME_" + card->get("cardtype").toString())),
              std::string::npos);
    EXPECT_TRUE(p.get("image").as<fl::Bitmap>() != nullptr);
    // The page has let go of its share view once the offer is made; while an offer is pending the
    // view is not null.
    EXPECT_EQ(page->shareView(), nullptr);
  }
}

TEST_F(ShopOpeningTest, TheSecondShopHoldsTheMainShopsSequence) {
  buy("[10011, 10021, 10031]");
  // Entered while the main shop's first card is still open, which is the situation the hold is
  // for.
  enter("CModuleShopB");
  list(R"({"status": 200, "data": []})");
  ASSERT_TRUE(shop("CModuleShopB")->isEnter());
  leaveCard();
  EXPECT_EQ(cardShow()->entries.size(), 1u);  // the main shop's second card waits
  CEngine::exitModule("CModuleShopB");
  for (int i = 0; i < 5; ++i) frame();
  // The detail screen was already left, so its exit event is sent by hand to move the main shop
  // on.
  CEventBus::sharedBus()->dispatchEventWith(ShopPackageView::CARD_SHOW_EXIT);
  frame();
  // Exactly one more card: 10021 came once, and 10031 waits for the next exit.
  EXPECT_EQ(shownIds(), (Ids{10011, 10021}));
}

TEST_F(ShopOpeningTest, ExitsOutsideAnOpening) {
  // No opening is running, so the event must neither change the page nor bring up a card.
  CEventBus::sharedBus()->dispatchEventWith(ShopPackageView::CARD_SHOW_EXIT);
  EXPECT_EQ(view->viewState(), ShopMainView::PACKAGES);
  EXPECT_TRUE(cardShow()->entries.empty());
  buy("[10011, 10021]");
  leaveCard();
  leaveCard();
  ASSERT_EQ(view->viewState(), ShopMainView::AFTER_BUY);
  // Back to the packages by hand, so that the return to the after-buy page below is a visible
  // change.
  view->showPackageView();
  // A card opened from the strip and left: the after-buy page again, with the same cards.
  CEventBus::sharedBus()->dispatchEventWith(ShopPackageView::CARD_SHOW_EXIT);
  EXPECT_EQ(view->viewState(), ShopMainView::AFTER_BUY);
  EXPECT_EQ(afterBuyIds().size(), 2u);
}

TEST_F(ShopOpeningTest, LeavingBeforeTheShareOfferSharesNothing) {
  buy("[10011, 10051, 10021]");
  skip();
  // The skip has already prepared the offer for 10051 while the first card is still open; without
  // this check the test could pass with nothing pending.
  ASSERT_NE(page->shareView(), nullptr);
  CEngine::exitModule("CModuleCardShow");
  CEngine::exitModule("CModuleShop");
  for (int i = 0; i < 10; ++i) frame();
  // Longer than the 1000 ms a skipped opening waits before its offer, so an offer that outlived
  // the shop would show up here.
  advance(1500);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(shares().empty());
}

// No card means no exit event to wait for: the answer itself has to end the sequence and release
// the dialogs.
TEST_F(ShopOpeningTest, AnOpeningWithoutCardsEndsAtOnce) {
  buy("[]");
  EXPECT_TRUE(cardShow()->entries.empty());
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(view->viewState(), ShopMainView::AFTER_BUY);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
}

TEST_F(ShopOpeningTest, ADragOverTheCellsBuysNothing) {
  std::vector<std::string> opened;
  // Kept in a variable because the same listener is handed to removeEventListener at the end.
  gpu::EventListener onOpen = [&](gpu::Event&) { opened.push_back("open"); };
  CEventBus::sharedBus()->addEventListener(page->open_package, onOpen);
  for (int i = 0; i < 5; ++i) frame();
  auto grid = page->packageList();
  auto cell = grid->units().at(1);
  // press() and move() are given stage coordinates, so the point inside the cell is converted
  // first.
  const fl::Point at = cell->localToGlobal({160, 200});
  press(at.x, at.y);
  // Twelve steps of 10 to the left, one frame each, end at at.x - 120, the very point of the
  // release.
  for (int dx = 10; dx <= 120; dx += 10) {
    move(at.x - dx, at.y);
    frame();
  }
  release(at.x - 120, at.y);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(sentTo(CModuleShop::OPEN_ROUTE).empty());
  // A tap without a drag buys.
  for (int i = 0; i < 60; ++i) frame();
  // Asked for again, since the drag may have moved the cells.
  const fl::Point again = grid->units().at(0)->localToGlobal({160, 200});
  press(again.x, again.y);
  frame();
  release(again.x, again.y);
  EXPECT_EQ(opened.size(), 1u);
  // The listener refers to the local vector opened, so it has to be gone before the test returns.
  CEventBus::sharedBus()->removeEventListener(page->open_package, onOpen);
}

}  // namespace
