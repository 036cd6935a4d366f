// The shop's other pages end to end: the kestrove program run headless against the local test server over
// real sockets, one run a case, each checked where the player sees it (a shown text, a screenshot) and on
// the server's player record: the recharge page's web tab paid through the web-payment page (the test
// fetches the address the client opened, as the browser would) until the pushed diamonds show, a VIP
// package bought through the store, the first-recharge gift claimed from home's gift button, and the
// share dialog offered for a package's rare card: the messenger share and the microblog post, each
// rewarded with tickets by the server. A step after a request waits for the log line of its answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

struct ShopCase {
  const char* name;
  const char* device;
  const char* uid;
  bool browse;  // a browser beside the client opens the addresses it leaves for one
  // The run's steps after the login; shots name the screenshots the check reads.
  std::function<std::string(const std::function<std::string(const char*)>& shot)> steps;
  std::function<void(const rt::Value& player, const std::string& out,
                     const std::function<std::shared_ptr<fl::BitmapData>(const char*)>& picture)>
      check;
};

class ShopPagesRunTest : public ClientRunTest, public ::testing::WithParamInterface<ShopCase> {
 protected:
  void SetUp() override { startServer(std::string("shoppages_") + GetParam().name, "home.json"); }
};

// Ten cards of the diamond package opened and skipped, up to the share dialog offered for the rare one.
constexpr const char* kTenCardsToTheShare =
    " --at on:MainSceneStarling:enter:CModuleShop --at +1500:tap:611,355 --at on:skipBtn:tap:skipBtn"
    " --at on:sendWXBtn:move:0,0";

const ShopCase kCases[] = {
    {"webTab", "shopper", "2521", true,
     [](const auto& shot) {
       // The web tab's first row: its address opened, paid by the "browser", the pushed diamonds shown. The tab
       // is shot (and its row tapped) once the row's picture is shown: the rows come with the server's answer.
       return " --at on:MainSceneStarling:enter:CModuleShop --at on:rechargBtn:tap:rechargBtn"
              " --at on:alipayBtn:tap:alipayBtn --screenshot 'on:log@rechargePackage3.png shown:" + shot("webTab") + "'" +
              " --at +100:tap:140,447 --screenshot on:text@diamondTxt=560:" + shot("webPaid") + " --at +100:close";
     },
     [](const rt::Value& p, const std::string&, const auto& picture) {
       auto tab = picture("webTab"), paid = picture("webPaid");
       ASSERT_TRUE(tab && paid);
       EXPECT_EQ(p.get("diamond").toNumber(), 560);
     }},
    {"vipPackage", "shopper", "2521", false,
     [](const auto& shot) {
       return " --at on:MainSceneStarling:enter:CModuleShop --at on:vipbtn:tap:vipbtn --screenshot 'on:log@vipPackage1.png shown:" +
              shot("vipPage") + "' --at +100:tap:140,447 --screenshot on:log@onUserBuyVipSuccess:" + shot("vipBought") + " --at +100:close";
     },
     [](const rt::Value& p, const std::string& out, const auto& picture) {
       auto page = picture("vipPage"), bought = picture("vipBought");
       ASSERT_TRUE(page && bought);
       EXPECT_EQ(p.get("viplevel").toNumber(), 1) << rt::JSON::stringify(p);
       EXPECT_NE(out.find("onUserBuyVipSuccess"), std::string::npos) << out;
     }},
    {"firstRechargeGift", "shopper", "2521", false,
     [](const auto& shot) {
       return " --screenshot on:spr_ms_cz1:" + shot("giftButton") + " --at on:spr_ms_cz1:tap:spr_ms_cz1 --screenshot on:doBtn:" +
              shot("giftBox") + " --at on:doBtn:tap:doBtn --screenshot 'on:log@main.shopHandler.openCardPackage body:" + shot("giftTaken") + "'" + " --at +100:close";
     },
     [](const rt::Value& p, const std::string&, const auto& picture) {
       ASSERT_TRUE(picture("giftBox") && picture("giftTaken"));
       EXPECT_TRUE(p.get("packages").get("giftTaken").truthy()) << rt::JSON::stringify(p);
     }},
    {"messengerShare", "shopper", "2521", false,
     [](const auto& shot) {
       return " --platform iOS" + std::string(kTenCardsToTheShare) + " --screenshot +10:" + shot("shareDialog") +
              " --at +100:tap:sendWXBtn --screenshot 'on:log@main.shareHandler.queryWeiboWXReward body:" + shot("wxReward") + "'" + " --at +100:close";
     },
     [](const rt::Value& p, const std::string&, const auto& picture) {
       ASSERT_TRUE(picture("wxReward"));
       EXPECT_EQ(p.get("ticket").toNumber(), 3 + 5) << rt::JSON::stringify(p);
     }},
    {"microblogPost", "shopper", "2521", false,
     [](const auto& shot) {
       return std::string(kTenCardsToTheShare) + " --screenshot +10:" + shot("shareDialog") +
              " --at +100:tap:sendWeiboBtn --screenshot 'on:log@main.shareHandler.queryWeiboWXReward body:" + shot("weiboReward") + "'" + " --at +100:close";
     },
     [](const rt::Value& p, const std::string&, const auto& picture) {
       ASSERT_TRUE(picture("weiboReward"));
       EXPECT_EQ(p.get("ticket").toNumber(), 3 + 5) << rt::JSON::stringify(p);
     }},
};

TEST_P(ShopPagesRunTest, APageReachedByItsButtons) {
  const ShopCase& c = GetParam();
  auto shotOf = [this](const char* name) { return shot(name); };
  const std::string args = std::string("--set deviceId=") + c.device + " --set clock.start=10:00 --run-for 90000" +
                      " --set server.webServiceBase=" + server->url("/") + " --set webView.follow=true" +
                      " --set login.weiboAuthorizeUrl=" + server->url("/oauth2/authorize") +
                      " --set login.weiboRedirectUri=" + server->url("/weibo/back") +
                      kTapLogin + c.steps(shotOf);
  ASSERT_EQ(c.browse ? runClientBrowsing(args) : runClient(args), 0) << err << out;
  if (c.browse) {
    ASSERT_EQ(browsed.size(), 1u) << rt::JSON::stringify(browsed);
    EXPECT_EQ(browsed[0].get("paid").toString(), "w60") << rt::JSON::stringify(browsed);
  }
  c.check(player(c.uid), out, [this](const char* name) { return fl::BitmapData::loadPng(shot(name)); });
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopPagesRunTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShopCase>& info) { return std::string(info.param.name); });

}  // namespace
