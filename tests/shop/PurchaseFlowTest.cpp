// The store purchase flow over the stand-in store (outcomes by setting) and a recorded receipt post:
// the replies and what each leaves (message, bus event, finish, kept), the retry after connecting, and
// the guards (no product, unconfirmed finish, double request, another login).
#include <memory>
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "ext/ProductStoreExtension.h"
#include "extensions/ProductStore.h"
#include "kernel/CToolLanguage.h"
#include "session/CDataAuth.h"
#include "shop/CModuleIAP.h"

namespace {

constexpr const char* kDiamonds = "com.kestrove.diamond60";
constexpr const char* kVip = "com.kestrove.vip1";

// The store answers by itself, but the server's side is in the test's hands: each receipt post is
// held with its callback until reply() is called. A test can therefore look at the state while a
// request is still open.
class PurchaseFlowTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    CEngine::assetManager()->addObject(
        "lang_cn", rt::JSON::parse(R"([{"langid": "SHOP_IAP_FAIL", "lang_cn": "购买失败"}])"));
    CToolLanguage::o()->init();
    for (const char* type : {"KEvent_IAP_Trans_Succ", "KEvent_IAP_Trans_Fail", "KEvent_IAP_Trans_Finish_Cancel"}) {
      bus.emplace_back([this, type](gpu::Event& e) {
        // The payload is either a plain object with a type or a Transaction. The entry reads
        // "event type" for the first and "event productid" for the second, and a failure without a
        // transaction still leaves a readable trace.
        std::string what = e.data().isObject() ? e.data().get("type").toString() : "";
        if (auto t = e.data().as<Transaction>()) what = t->productIdentifier;
        got.push_back(std::string(type) + " " + what);
      });
      CEventBus::sharedBus()->addEventListener(type, bus.back());
    }
    CEngine::enterDataModule("CDataAuth");
    login("2001", "tok-2001");
    // The poster is set before the module is entered, so posts made from entry on land in the
    // list.
    module()->setPoster([this](const std::string& url, const rt::Value& params,
                               rt::Fn<void(const rt::Value&)> reply) {
      posts.push_back({url, params, std::move(reply)});
    });
    CEngine::enterModule("CModuleIAP");
    advance(10);
  }
  static std::shared_ptr<CModuleIAP> module() {
    return std::dynamic_pointer_cast<CModuleIAP>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleIAP"));
  }
  // A null uid or token is passed on as a null value, which stands for nobody being logged in.
  static void login(const char* uid, const char* token) {
    AuthManager::setUidAndToken(uid ? rt::Value(uid) : rt::Value(nullptr), token ? rt::Value(token) : rt::Value(nullptr));
  }
  void buy(const char* product) {
    CEventBus::sharedBus()->dispatchEventWith("KEvent_IAP_RequestProduct_Complete", false,
                                              rt::Value::object({{"iapproductid", product}}));
    advance(10);
  }
  // Answers the oldest unanswered post (null: no reply).
  void reply(const char* json) {
    // The index runs on through the whole test, so posts are answered in the order they were made.
    // The check stops a reply for which no post is waiting.
    ASSERT_LT(answered, posts.size());
    posts[answered++].reply(json ? rt::JSON::parse(json) : rt::Value(nullptr));
    advance(10);
  }
  // Reads the box text and clears the layer in one go, so a second call does not see the same
  // message again.
  std::string shown() {
    std::string out = boxText();
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    return out;
  }
  static bool overlay() { return entered("CModuleNetworkLoading"); }

  struct Post {
    std::string url;
    rt::Value params;
    rt::Fn<void(const rt::Value&)> reply;
  };
  std::vector<Post> posts;
  size_t answered = 0;
  std::vector<gpu::EventListener> bus;
  std::vector<std::string> got;
};

TEST_F(PurchaseFlowTest, TheReplyDecidesBetweenFinishingAndKeeping) {
  // Code 0, no code at all, 11006 and 11001 finish the transaction. Codes 500 and 203 and a
  // missing reply keep it for later. A text from the server is shown in both groups, and without
  // one nothing is shown.
  struct Case {
    const char* reply;
    const char* shown;
    bool finished;
  } cases[] = {
      {R"({"errcode": 0})", "", true},
      {R"({"errcode": 0, "msg": "<i>到账</i>"})", "<i>到账</i>", true},
      {R"({"ok": 1})", "", true},
      {R"({"errcode": 11006, "errmsg": "重复"})", "重复", true},
      {R"({"errcode": 11001})", "", true},
      {R"({"errcode": 500, "errmsg": "忙"})", "忙", false},
      {R"({"errcode": 203})", "", false},
      {nullptr, "", false},
  };
  for (const auto& c : cases) {
    std::string label = c.reply ? c.reply : "no reply";
    got.clear();
    size_t before = posts.size();
    buy(kDiamonds);
    ASSERT_EQ(posts.size(), before + 1) << label;
    const Post& p = posts.back();
    // Compares the last 11 characters, the length of "/iap/buyIAP", and so leaves the server's
    // address open.
    EXPECT_EQ(p.url.substr(p.url.size() - 11), "/iap/buyIAP");
    EXPECT_EQ(p.params.get("token").toString(), "tok-2001");
    EXPECT_EQ(p.params.get("productid").toString(), kDiamonds);
    EXPECT_FALSE(p.params.get("receipt").toString().empty());
    EXPECT_TRUE(p.params.has("channel") && p.params.has("version"));
    EXPECT_TRUE(overlay());
    reply(c.reply);
    EXPECT_EQ(shown(), c.shown) << label;
    EXPECT_FALSE(overlay()) << label;  // by the finish confirmation, or at once when kept
    EXPECT_EQ(got, c.finished ? std::vector<std::string>{std::string("KEvent_IAP_Trans_Succ ") + kDiamonds}
                              : std::vector<std::string>{})
        << label;
    // The module's kept list and the store's unfinished list have to agree: a transaction dropped
    // from only one of them would be lost or posted for nothing.
    EXPECT_EQ(module()->keptIdentifiers().size(), c.finished ? 0u : 1u) << label;
    EXPECT_EQ(ext::unfinishedStoreTransactions().size(), c.finished ? 0u : 1u) << label;
    // A kept one goes again after connecting, with the same receipt, and is finished this time.
    if (!c.finished) {
      // The receipt is copied before the event, because the new post makes the vector grow and can
      // leave p pointing at freed memory.
      std::string receipt = p.params.get("receipt").toString();
      CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer);
      ASSERT_EQ(posts.size(), before + 2);
      EXPECT_EQ(posts.back().params.get("receipt").toString(), receipt);
      // A transaction leaves the kept list as soon as it is posted again, before the reply is in.
      EXPECT_TRUE(module()->keptIdentifiers().empty());
      // Finishing it here also leaves the store empty, which the counts of 0 and 1 in the next
      // case rely on.
      reply(R"({"errcode": 0})");
      EXPECT_TRUE(ext::unfinishedStoreTransactions().empty()) << label;
    }
  }
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(PurchaseFlowTest, KeptTransactionsGoAgainOldestFirstOncePerPass) {
  // Without a token the receipts cannot be posted, so all three purchases end up in the kept list.
  login(nullptr, nullptr);
  for (const char* p : {kDiamonds, kVip, "com.kestrove.vip2"}) buy(p);
  EXPECT_TRUE(posts.empty());  // no token yet: kept silently
  ASSERT_EQ(module()->keptIdentifiers().size(), 3u);
  login("2001", "tok-2001");
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer);
  ASSERT_EQ(posts.size(), 3u);
  std::vector<std::string> order;
  for (const auto& p : posts) order.push_back(p.params.get("productid").toString());
  EXPECT_EQ(order, (std::vector<std::string>{kDiamonds, kVip, "com.kestrove.vip2"}));
  // Each of the three is refused and kept again. The count stays at 3, so a refusal does not start
  // another post within the same pass.
  for (int i = 0; i < 3; ++i) reply(R"({"errcode": 500})");
  EXPECT_EQ(posts.size(), 3u);  // kept again: they wait for the next connection
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer);
  // The next connection posts all three once more, 3 + 3.
  EXPECT_EQ(posts.size(), 6u);
}

TEST_F(PurchaseFlowTest, AKeptTransactionIsPostedOnlyUnderItsOwnLogin) {
  buy(kDiamonds);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].params.get("applicationUsername").toString(), "2001");  // the payer, as the store keeps it
  reply(R"({"errcode": 500})");
  // Another uid is logged in, so the reconnect posts nothing and leaves a log line instead.
  login("2002", "tok-2002");
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer);
  EXPECT_EQ(posts.size(), 1u);
  EXPECT_TRUE(logged("内购: a kept transaction waits for the login it was kept under"));
  // The same uid with a new token is the same login: the owner is matched by uid, and the post
  // carries the current token.
  login("2001", "tok-2001b");
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts.back().params.get("token").toString(), "tok-2001b");
}

// Neither outcome has a receipt to post, yet the store's transaction must still be finished.
TEST_F(PurchaseFlowTest, CancelsAndFailuresAreFinishedWithoutAPost) {
  struct Case {
    const char* outcome;
    const char* product;
    const char* shown;
    const char* event;
  } cases[] = {
      {"cancel", kDiamonds, "", "KEvent_IAP_Trans_Finish_Cancel com.kestrove.diamond60"},
      {"fail", kDiamonds, "购买失败", "KEvent_IAP_Trans_Fail com.kestrove.diamond60"},
  };
  for (const auto& c : cases) {
    rt::Settings::o().set("store.outcome", c.outcome);
    got.clear();
    buy(c.product);
    EXPECT_EQ(shown(), c.shown) << c.outcome;
    EXPECT_EQ(got, std::vector<std::string>{c.event}) << c.outcome;
    EXPECT_FALSE(overlay()) << c.outcome;
  }
  EXPECT_TRUE(posts.empty());
  // With no posts to look at, the finishes are counted in the log, one for each of the two cases.
  int finishes = 0;
  for (const auto& l : lines) finishes += l.find("Call FinishTransactionsT") != std::string::npos;
  EXPECT_EQ(finishes, 2);
}

TEST_F(PurchaseFlowTest, GuardsAroundTheStore) {
  // A product the store does not know: the wait ends with the failure text.
  buy("com.kestrove.unknown");
  EXPECT_FALSE(overlay());
  EXPECT_EQ(shown(), "购买失败");
  // No transaction exists for an unknown product, so the entry carries the payload's type in place
  // of a product id.
  EXPECT_EQ(got, std::vector<std::string>{"KEvent_IAP_Trans_Fail productDetailsSuccess"});
  // An empty id starts nothing.
  buy("");
  EXPECT_FALSE(overlay());
  // A second request while the first purchase is out is ignored.
  CEventBus::sharedBus()->dispatchEventWith("KEvent_IAP_RequestProduct_Complete", false,
                                            rt::Value::object({{"iapproductid", kDiamonds}}));
  // The clock has not moved since the event above, so the first purchase is still out when the
  // second request arrives.
  buy(kDiamonds);
  EXPECT_EQ(posts.size(), 1u);
  EXPECT_TRUE(logged(std::string("内购: ") + kDiamonds + " is still being bought; the second request is ignored"));
  // An unconfirmed finish: the overlay goes 15 s after the verdict.
  rt::Settings::o().set("store.confirmFinish", "false");
  reply(R"({"errcode": 0})");
  EXPECT_TRUE(overlay());
  // reply() has already used 10 ms. This step ends 10 ms before the limit and the next one 10 ms
  // after it, so the overlay's end is held to a 20 ms window.
  advance(CModuleIAP::FINISH_WAIT_MS - 20);
  EXPECT_TRUE(overlay());
  advance(20);
  EXPECT_FALSE(overlay());
  // Neither receipt nor token reaches the log.
  std::string all;
  // Joins the log into one text, so that one search covers every line.
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(all.find(posts[0].params.get("receipt").toString()), std::string::npos);
  EXPECT_EQ(all.find("tok-2001"), std::string::npos);
}

}  // namespace
