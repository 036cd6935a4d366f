// Buying energy: the refusal, the first-purchase box or the price question, the diamond check, and the
// request's replies.
#include <memory>
#include <string>

#include "GuideFixture.h"
#include "common/BuyEnergyBox.h"
#include "common/QuestionBox.h"
#include "kernel/CToolLanguage.h"
#include "ui/VUXDialogQueue.h"
#include "ui/ShopServices.h"

namespace {

// The offer test expects no request on this route, so showing an offer costs nothing. The purchase
// test expects one more for each case that has a reply.
constexpr const char* kRoute = "main.energyHandler.rechargeEnergy3";

// Loads the texts and the account module, then reduces what is on screen to one string. A case
// table can so compare the kind of box and its text in a single check.
class EnergyPurchaseTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    CEngine::assetManager()->addObject("lang_cn", rt::JSON::parse(R"([
      {"langid": "BUY_ENERGY_QUESTION", "lang_cn": "花{value1}钻石买{value2}体力？"},
      {"langid": "NO_ENERGY_TIP", "lang_cn": "体力不足，花{value1}钻石买{value2}体力？"},
      {"langid": "NO_DIAMOND_TIP", "lang_cn": "钻石不足"},
      {"langid": "BUY_ENERGY_FULL", "lang_cn": "体力已满"},
      {"langid": "BUY_ENERGY_SUC", "lang_cn": "购买成功"},
      {"langid": "LOGIN_CONNECT_FAIL", "lang_cn": "连接服务器失败，请检查网络后重试。"}])"));
    CToolLanguage::o()->init();
    CEngine::enterDataModule("CDataUserInfo");
  }
  static void account(const std::string& json) { CEngine::setData("CDataUserInfo", rt::JSON::parse(json)); }
  // What is shown: "first-purchase" (the dialog queue's current box), else the newest box on the above
  // layer as "message <text>" or "question <text>", or "" when none.
  std::string top() {
    // The clock moves on 500 ms before anything is read, which gives a box opened by the last call
    // or reply time to appear.
    advance(500);
    auto layer = VFlashRootNode::o()->aboveLayer();
    // The dialog queue is asked before the layer, so a first-purchase box left open would hide the
    // result of every later case.
    if (std::dynamic_pointer_cast<BuyEnergyBox>(VUXDialogQueue::o()->currentDialog())) return "first-purchase";
    if (layer->numChildren() == 0) return "";
    auto child = layer->getChildAt(layer->numChildren() - 1);
    if (auto q = std::dynamic_pointer_cast<QuestionBox>(child))
      return "question " + std::static_pointer_cast<fl::TextField>(q->content()->getChildByName("msg"))->text();
    if (std::dynamic_pointer_cast<MessageBox>(child)) return "message " + boxText();
    // A child of another kind gives a word that no case expects, so it fails the comparison.
    return "other";
  }
  // Empties both places that top() reads; otherwise the next case could see the box of the one
  // before.
  static void clearAbove() {
    if (auto d = VUXDialogQueue::o()->currentDialog()) d->close();
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
};

TEST_F(EnergyPurchaseTest, TheOfferDependsOnEnergyAndTheFirstPurchase) {
  // Energy 200 and above is refused whatever the flag or key, while 199 still gets an offer. A
  // missing or false firstBuyEnergy leads to the first-purchase box. The key changes only the
  // wording of the question. The row with 0 diamonds still gets the question, because diamonds are
  // checked at the purchase.
  struct Case {
    const char* record;
    const char* key;
    const char* shown;
  } cases[] = {
      {R"({"energy": 200, "diamond": 500, "firstBuyEnergy": true})", "", "message 体力已满"},
      {R"({"energy": 300, "diamond": 500})", "NO_ENERGY_TIP", "message 体力已满"},
      {R"({"energy": 199, "diamond": 500})", "", "first-purchase"},
      {R"({"energy": 5, "diamond": 500, "firstBuyEnergy": false})", "NO_ENERGY_TIP", "first-purchase"},
      {R"({"energy": 199, "diamond": 500, "firstBuyEnergy": true})", "", "question 花50钻石买20体力？"},
      {R"({"energy": 55, "diamond": 0, "firstBuyEnergy": true})", "NO_ENERGY_TIP",
       "question 体力不足，花50钻石买20体力？"},
  };
  for (const auto& c : cases) {
    account(c.record);
    CEnergyManager::popBuyEnergy(c.key);
    EXPECT_EQ(top(), c.shown) << c.record << " " << c.key;
    EXPECT_TRUE(sentTo(kRoute).empty());
    clearAbove();
  }
}

TEST_F(EnergyPurchaseTest, ThePurchaseChecksDiamondsAndShowsTheReply) {
  // The price is 50: 49 diamonds are refused before a request goes out, and exactly 50 are enough.
  // A reply without errcode counts as a success, and an errmsg that is a number is shown as text.
  struct Case {
    double diamond;
    const char* reply;  // null: nothing is sent
    const char* shown;
    bool flagged;
  } cases[] = {
      {49, nullptr, "question 钻石不足", false},
      {50, R"({"errcode": 0})", "message 购买成功", true},
      {80, R"({"energy": 20})", "message 购买成功", true},
      {80, R"({"errcode": 2002, "errmsg": "<b>钻石</b>不够"})", "message <b>钻石</b>不够", false},
      // Without the server's text, the general failure text (the connection text when nothing came back): the tap is never left unanswered.
      {80, R"({"errcode": 500})", "message 未知错误", false},
      {80, R"({"errcode": 203})", "message 连接服务器失败，请检查网络后重试。", false},
      {80, R"({"errcode": 500, "errmsg": 7})", "message 7", false},
  };
  for (const auto& c : cases) {
    account(R"({"energy": 10})");
    CEngine::getData("CDataUserInfo").set("diamond", c.diamond);
    // Requests pile up on the route over the cases, so each case compares with the count before
    // it.
    size_t before = sentTo(kRoute).size();
    CEnergyManager::_request_recharge_energy();
    if (c.reply) {
      ASSERT_EQ(sentTo(kRoute).size(), before + 1) << c.diamond;
      EXPECT_EQ(rt::JSON::stringify(sentTo(kRoute).back().msg), "{}");
      EXPECT_TRUE(entered("CModuleNetworkLoading"));
      ASSERT_TRUE(answer(kRoute, c.reply));
      EXPECT_FALSE(entered("CModuleNetworkLoading")) << c.reply;
    } else {
      EXPECT_EQ(sentTo(kRoute).size(), before);
    }
    EXPECT_EQ(top(), c.shown) << c.diamond << " " << (c.reply ? c.reply : "");
    // The record starts without the flag, so isBool() tells whether this case's reply set it.
    EXPECT_EQ(CEngine::getData("CDataUserInfo").get("firstBuyEnergy").isBool(), c.flagged)
        << (c.reply ? c.reply : "");
    clearAbove();
  }
  // After the first purchase the price question follows.
  account(R"({"energy": 10, "diamond": 80})");
  CEnergyManager::_request_recharge_energy();
  ASSERT_TRUE(answer(kRoute, "{}"));
  clearAbove();
  CEnergyManager::popBuyEnergy();
  EXPECT_EQ(top(), "question 花50钻石买20体力？");
}

}  // namespace
