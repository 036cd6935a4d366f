// The shop end to end: the kestrove program run headless as "shopper" against the local test server over
// real sockets, checked on its screenshots and on the server's player record. The shop shows the
// balances and the luck in its colour; ten cards of the diamond package are shown one by one (a skip at
// the fifth ends the showing), the rare card's share picture is written, the after-buy strip lists the
// cards by rarity (once the share dialog offered for the rare card is closed); the recharge page's store
// row is bought through the store stand-in and the pushed diamonds change the balance. The shop's tutorial
// is played by taps from home's shop button to its last step, and the second shop is reached from the
// first one's 1013 package and bought from.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

// The sample art's card borders by rarity (tools/make-bigcard-art.py).
constexpr uint32_t kRarity4 = 0xA040E0, kRarity3 = 0x3080E0;

class ShopRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("shop", "home.json"); }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (shot.getPixel(x, y) & 0xFFFFFF) == colour;
    return n;
  }
};

TEST_F(ShopRunTest, TenCardsOpenedToTheStripAndAStoreRecharge) {
  const std::string tap = " --at +700:tap:500,500";
  ASSERT_EQ(runAs("shopper", "--set run.pictureDir=" + dir.string() +
                  " --at on:MainSceneStarling:enter:CModuleShop --screenshot +1500:" + shot("packages") +
                  " --at +100:tap:611,355 --screenshot on:skipBtn:" + shot("card1") + " --at +100:tap:500,500" +
                  tap + tap + tap + " --at +700:tap:skipBtn --at on:sendWXBtn:tap:closeBtn --screenshot +1500:" +
                  shot("strip") +
                  " --at +100:tap:closeBtn --at +800:tap:rechargBtn --screenshot +1500:" + shot("recharge") +
                  " --at +100:tap:140,447 --screenshot +1500:" + shot("credited") + " --at +100:close"),
            0)
      << err << out;
  auto [packages, card1, strip, recharge, credited] =
      loadShots("packages", "card1", "strip", "recharge", "credited");
  // The luck: 25 before, 30 after the diamond package, both in the 21-50 colour; the page's background.
  EXPECT_GT(count(*packages, 0x32FE98, 25, 25, 90, 55), 0);
  EXPECT_GT(count(*strip, 0x32FE98, 25, 25, 90, 55), 0);
  EXPECT_EQ(packages->getPixel(10, 300) & 0xFFFFFF, 0x22344Eu) << std::hex << packages->getPixel(10, 300);
  // The strip: the rarity-4 card first (its border), then rarity 3.
  EXPECT_EQ(strip->getPixel(25, 300) & 0xFFFFFF, kRarity4) << std::hex << strip->getPixel(25, 300);
  EXPECT_EQ(strip->getPixel(358, 300) & 0xFFFFFF, kRarity3) << std::hex << strip->getPixel(358, 300);
  // The store recharge: the diamond balance changes once the credit is pushed.
  EXPECT_GT(differing(*recharge, *credited, 170, 590, 280, 620), 0);
  // The share picture of the rare card.
  EXPECT_TRUE(std::filesystem::exists(dir / "share-1.png")) << out;
  EXPECT_TRUE(fl::BitmapData::loadPng((dir / "share-1.png").string()));

  // The server: 500 - 425 (ten at 0.85) + 60 diamonds; luck 30.
  const rt::Value p = player("2521");
  EXPECT_EQ(p.get("diamond").toNumber(), 135);
  EXPECT_EQ(p.get("packages").get("luck").toNumber(), 30);
  EXPECT_NE(out.find("进入模块 CModuleCardShow"), std::string::npos);
}

// A store purchase whose receipt found the server busy is kept by the store; after a restart the client
// must not credit it to whoever logs in first, only to the player who paid.
TEST_F(ShopRunTest, AKeptPurchaseIsCreditedOnlyToThePlayerWhoPaidAfterARestart) {
  server->script(rt::JSON::parse(R"({"path": "/iap/buyIAP", "json": {"errcode": 500, "errmsg": "忙"}, "times": 1})"));
  ASSERT_EQ(runAs("shopper",
                  "--at on:MainSceneStarling:enter:CModuleShop --at +1500:tap:rechargBtn"
                  " --at +1500:tap:140,447 --at +4000:close"),
            0)
      << err << out;
  ASSERT_EQ(server->received("/iap/buyIAP").size(), 1u) << out;
  EXPECT_EQ(server->getJson("/__iap").size(), 0u);
  // Another player on the same device (the login record gone, as after switching accounts): the kept
  // purchase waits.
  std::filesystem::remove(dir / "storage" / "data_KDataAuth");
  ASSERT_EQ(runAs("shop-new", "--screenshot on:MainSceneStarling:" + shot("other") + " --at +5000:close"),
            0)
      << err << out;
  EXPECT_EQ(server->getJson("/__iap").size(), 0u) << rt::JSON::stringify(server->getJson("/__iap"));
  EXPECT_EQ(server->received("/iap/buyIAP").size(), 1u);
  EXPECT_NE(out.find("内购: a kept transaction waits for the login it was kept under"), std::string::npos) << out;
  // The payer again: credited to him, once.
  std::filesystem::remove(dir / "storage" / "data_KDataAuth");
  ASSERT_EQ(runAs("shopper", "--screenshot on:MainSceneStarling:" + shot("payer") + " --at +5000:close"),
            0)
      << err << out;
  const rt::Value credits = server->getJson("/__iap");
  ASSERT_EQ(credits.size(), 1u) << rt::JSON::stringify(credits);
  EXPECT_EQ(credits[0].get("uid").toString(), "2521");
  EXPECT_EQ(credits[0].get("product").toString(), "com.kestrove.diamond60");
}

// A reinstall that keeps only the store's own record of a purchase whose receipt found the server busy:
// the payer travels with that record, so the next login on the fresh storage, another player's, gains
// nothing, and the payer is credited at his own login there.
TEST_F(ShopRunTest, APurchaseKeptOnlyByTheStoreGoesToItsPayerOnAFreshInstall) {
  server->script(rt::JSON::parse(R"({"path": "/iap/buyIAP", "json": {"errcode": 500, "errmsg": "服务器忙"}, "times": 1})"));
  ASSERT_EQ(runAs("shopper",
                  "--at on:MainSceneStarling:enter:CModuleShop --at +1500:tap:rechargBtn"
                  " --at +1500:tap:140,447 --at +4000:close"),
            0)
      << err << out;
  ASSERT_EQ(server->received("/iap/buyIAP").size(), 1u) << out;
  const std::string payer = "2521";
  const double paid = player(payer).get("diamond").toNumber();
  // The fresh install: every file of the storage gone but the store's.
  const auto storage = dir / "storage";
  for (const auto& entry : std::filesystem::directory_iterator(storage))
    if (entry.path().filename() != "store-transactions.json") std::filesystem::remove_all(entry.path());
  ASSERT_TRUE(std::filesystem::exists(storage / "store-transactions.json"));
  ASSERT_EQ(runAs("shop-new", "--screenshot on:MainSceneStarling:" + shot("fresh") + " --at +5000:close"),
            0)
      << err << out;
  EXPECT_EQ(server->getJson("/__iap").size(), 0u) << rt::JSON::stringify(server->getJson("/__iap"));
  EXPECT_NE(out.find("内购: a kept transaction waits for the login it was kept under"), std::string::npos) << out;
  rt::Value players;
  ASSERT_TRUE(rt::JSON::tryParse(read(dir / "players.json"), players));
  int newcomers = 0;
  for (const auto& uid : players.get("players").keys()) {
    const rt::Value p = players.get("players").get(uid);
    if (rt::JSON::stringify(p.get("keys")).find("mobile:shop-new") == std::string::npos) continue;
    ++newcomers;
    // The new player as he started (a record without diamonds holds the starting 100).
    const rt::Value diamond = p.get("diamond");
    EXPECT_TRUE(diamond.isUndefined() || diamond.toNumber() == 100) << uid << ": " << rt::JSON::stringify(diamond);
  }
  EXPECT_EQ(newcomers, 1);
  // The payer logs in on that storage (its login record gone, as after switching accounts): credited, once.
  std::filesystem::remove(storage / "data_KDataAuth");
  ASSERT_EQ(runAs("shopper", "--screenshot on:MainSceneStarling:" + shot("payer") + " --at +5000:close"),
            0)
      << err << out;
  const rt::Value credits = server->getJson("/__iap");
  ASSERT_EQ(credits.size(), 1u) << rt::JSON::stringify(credits);
  EXPECT_EQ(credits[0].get("uid").toString(), payer);
  EXPECT_EQ(player(payer).get("diamond").toNumber(), paid + 60);
}

// The shop's tutorial as a new shopper plays it, every step a tap: home's shop button; the welcome picture
// (a tap on it gives the 10000 coins of the box, credited by the server and shown in the header); the
// hand right above the coin package's buy button, in sight (not under the next package); the coin
// package bought and its card shown; back on the packages the tip after the purchase, then the closing
// step: its tip right under the close button points at the tap area over it, which leaves the shop.
TEST_F(ShopRunTest, TheTutorialIsPlayedByTapsFromHomesShopButtonToItsEnd) {
  ASSERT_EQ(runAs("shop-tutorial", onHomeReady("tap:spr_ms_shop") +
                  " --screenshot on:tip:" + shot("welcome") + " --at +500:tap:tip"
                  " --screenshot on:VUXDialogBase:" + shot("coins") + " --at +100:texts --at +400:tap:480,320"
                  " --screenshot on:text@goldTxt=30000:" + shot("credited") +
                  " --screenshot on:tip:" + shot("hand") + " --at +500:tap:buyBtn"
                  " --at on:VUXDialogBase:move:0,0 --at +500:tap:480,320 --screenshot on:CModuleCardShow:" +
                  shot("card") + " --at +1500:tap:480,320 --at on:continueBtn:tap:closeBtn"
                  " --screenshot on:tip:" + shot("bought") + " --at +500:tap:tip --screenshot on:hitAreaMC:" +
                  shot("closing") + " --at +500:tap:hitAreaMC --at on:MainSceneStarling:move:0,0"
                  " --screenshot +1000:" + shot("home") + " --at +100:close",
                  90000),
            0)
      << err << out;
  auto [welcome, coins, credited, hand, card, bought, closing] =
      loadShots("welcome", "coins", "credited", "hand", "card", "bought", "closing");
  // The box's 10000 coins reach the header (20000 before): the shot waits for it to read 30000.
  EXPECT_GT(differing(*welcome, *credited, 20, 590, 170, 620), 0);
  // The sample pictures' colours: the welcome, the hand, the tip after the purchase, the closing tip.
  EXPECT_EQ(welcome->getPixel(600, 550) & 0xFFFFFF, 0xFFD040u) << std::hex << welcome->getPixel(600, 550);
  EXPECT_NE(out.find("run: text value: × 10000\n"), std::string::npos) << out;
  EXPECT_EQ(hand->getPixel(215, 345) & 0xFFFFFF, 0xF06020u) << std::hex << hand->getPixel(215, 345);
  EXPECT_NE(welcome->getPixel(215, 410) & 0xFFFFFF, 0xF06020u);
  // The welcome and the later tip lie over no package's button (the ten-pack's stays in sight).
  EXPECT_EQ(welcome->getPixel(611, 355) & 0xFFFFFF, bought->getPixel(611, 355) & 0xFFFFFF);
  EXPECT_EQ(bought->getPixel(600, 550) & 0xFFFFFF, 0x80E0FFu) << std::hex << bought->getPixel(600, 550);
  // The closing tip lies right under the X's tap area, pointing up at it, not amid the packages (where
  // its "tap here" pointed at nothing and a tap on it did nothing).
  EXPECT_EQ(closing->getPixel(940, 120) & 0xFFFFFF, 0xFF8040u) << std::hex << closing->getPixel(940, 120);
  EXPECT_NE(closing->getPixel(600, 360) & 0xFFFFFF, 0xFF8040u) << std::hex << closing->getPixel(600, 360);
  EXPECT_NE(out.find("进入模块 CModuleCardShow"), std::string::npos);
  EXPECT_NE(out.find("退出模块 CModuleShop"), std::string::npos) << out;
  // The server: both guides at their end, the welcome box's 10000 coins credited, the coin package paid
  // (100) and its 150 coins credited.
  const rt::Value p = player("2522");
  EXPECT_EQ(p.get("guides").get("guide_first_in_shop").toNumber(), 3) << rt::JSON::stringify(p);
  EXPECT_EQ(p.get("guides").get("guide_first_buy_coin_package").toNumber(), 2) << rt::JSON::stringify(p);
  EXPECT_EQ(p.get("coin").toNumber(), 20000 + 10000 - 100 + 150);
}

// A new shopper who taps the shop's X while the tip after the purchase is up, before the close step: the
// tap closes the shop at once.
TEST_F(ShopRunTest, TheXTappedDuringTheTutorialsLastTipClosesTheShop) {
  ASSERT_EQ(runAs("shop-tutorial", onHomeReady("tap:spr_ms_shop") +
                  " --at on:tip:tap:tip"
                  " --at on:VUXDialogBase:move:0,0 --at +400:tap:480,320"
                  " --at on:text@goldTxt=30000:move:0,0 --at on:tip:tap:buyBtn"
                  " --at on:VUXDialogBase:move:0,0 --at +500:tap:480,320 --at on:CModuleCardShow:move:0,0"
                  " --at +1500:tap:480,320 --at on:continueBtn:tap:closeBtn"
                  " --screenshot on:tip:" + shot("bought") + " --at +500:tap:920,40"
                  " --at on:MainSceneStarling:move:0,0 --screenshot +1000:" + shot("home") + " --at +100:close",
                  90000),
            0)
      << err << out;
  auto [bought, home] = loadShots("bought", "home");
  EXPECT_EQ(bought->getPixel(600, 550) & 0xFFFFFF, 0x80E0FFu) << std::hex << bought->getPixel(600, 550);
  EXPECT_NE(out.find("退出模块 CModuleShop"), std::string::npos) << out;
  // Home where the shop stood: nothing of the shop's X or of its tip is left.
  EXPECT_NE(home->getPixel(600, 550) & 0xFFFFFF, 0x80E0FFu);
  EXPECT_GT(differing(*bought, *home, 880, 0, 960, 80), 1000);
}

// The second shop as the player reaches it: the first shop's list dragged to its last row, the entry row
// (its face says "点击进入" where a price stands), its tap opens the second shop with its own packages
// (the player's level unlocks both), and one of them is bought with diamonds.
TEST_F(ShopRunTest, TheSecondShopIsReachedFromItsEntryRowAndSellsItsPackages) {
  ASSERT_EQ(runAs("shopper", "--at on:MainSceneStarling:enter:CModuleShop"
                  " --at on:buyBtn:press:900,300 --at +50:move:700,300 --at +50:move:400,300 --at +50:move:100,300"
                  " --at +50:release:100,300 --screenshot +1500:" + shot("entry") + " --at +100:texts"
                  " --at +100:tap:784,473 --at on:CModuleShopB:move:0,0 --screenshot +1500:" + shot("second") +
                  " --at +100:texts --at +100:tap:175,473 --screenshot on:CModuleCardShow:" + shot("card") +
                  " --at +100:tap:231,625 --screenshot on:log@退出模块:" + shot("closed") + " --at +100:close"),
            0)
      << err << out;
  auto [entry, second, card, closed] = loadShots("entry", "second", "card", "closed");
  // The card detail says how it closes: its hint line under the big face, clear of the face and the
  // buttons, readable on the dark background; a tap on the hint closes the detail over the second shop.
  const auto cardFrame = loadScreenFrame(shot("card"));
  ASSERT_TRUE(cardFrame);
  const ScreenText* hint = nullptr;
  for (const ScreenText& t : cardFrame->texts)
    if (t.text == "点击任意处关闭") hint = &t;
  ASSERT_TRUE(hint) << "no close hint on the card detail";
  EXPECT_GE(hint->textRect.y, 608) << "over the big face";
  EXPECT_LE(hint->textRect.x + hint->textRect.w, 560) << "beside the buttons";
  EXPECT_LE(hint->textRect.y + hint->textRect.h, 640) << "off the stage";
  for (const ScreenReport& r : checkScreen(*cardFrame))
    EXPECT_NE(r.path, hint->path) << r.describe();
  // Its characters drawn: the shot differs from the frame drawn without the field.
  int drawn = 0;
  for (int y = 0; hint->behind && y < hint->behind->height(); ++y)
    for (int x = 0; x < hint->behind->width(); ++x)
      drawn += card->getPixel(int(hint->textRect.x) + x, int(hint->textRect.y) + y) != hint->behind->getPixel(x, y);
  EXPECT_GT(drawn, 100) << "the hint's characters";
  EXPECT_NE(out.find("退出模块 CModuleCardShow"), std::string::npos) << out;
  EXPECT_GT(differing(*card, *closed, 40, 612, 422, 638), 100) << "the hint still shown";
  // The entry row: its own face (the package picture's colour), not the first-recharge gift's.
  EXPECT_NE(out.find("run: text moneyTxt: 点击进入\n"), std::string::npos) << out;
  EXPECT_NE(out.find("run: text tipsTxt: 进阶卡包\n"), std::string::npos) << out;
  // The second shop: its two packages and their prices.
  for (const char* text : {"tipsTxt: 新手礼包", "moneyTxt: 30", "tipsTxt: 进阶礼包", "moneyTxt: 80"})
    EXPECT_NE(out.find(std::string("run: text ") + text + "\n"), std::string::npos) << text;
  EXPECT_NE(out.find("进入模块 CModuleShopB"), std::string::npos);
  EXPECT_GT(differing(*entry, *second, 15, 100, 668, 500), 10000);
  // "点击进入" stands on one line on its button, as the second shop's prices do in the same field (a field
  // too narrow for it wrapped its last characters onto a second line, over the button's edge).
  const auto lineOf = [this](const std::string& name, const std::string& text) {
    auto frame = loadScreenFrame(shot(name));
    if (frame)
      for (const ScreenText& t : frame->texts)
        if (t.text == text) return t.textHeight;
    ADD_FAILURE() << "no " << text << " on " << name;
    return 0.0;
  };
  const double entryLine = lineOf("entry", "点击进入"), priceLine = lineOf("second", "30");
  EXPECT_GT(priceLine, 0);
  EXPECT_NEAR(entryLine, priceLine, 1);
  // The server: 30 diamonds for the first package, the first shop untouched.
  const rt::Value p = player("2521");
  EXPECT_EQ(p.get("diamond").toNumber(), 500 - 30) << rt::JSON::stringify(p);
  EXPECT_EQ(p.get("coin").toNumber(), 20000);
}

}  // namespace
