// The product store's stand-in: outcomes by setting, the kept unfinished transactions (file, re-report
// after a start, finish) and the signed receipts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ext/NativeSupport.h"
#include "ext/ProductStoreExtension.h"
#include "rt/Base64.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/ManualLoop.h"

namespace {

using Strings = std::vector<std::string>;

// Gives one test a storage directory of its own and a listener that collects the extension's
// status events in got. The extension answers on later loop turns, so a test makes its calls first
// and then advances the loop, through events() or advance(), before it looks at the answers.
class ProductStoreTest : public ManualLoopTest {
 protected:
  void SetUp() override { start(true); }
  // Shared by SetUp() and restart(). With fresh false the directory keeps its content, so the
  // store finds the file that the previous run left there.
  void start(bool fresh) {
    ManualLoopTest::SetUp();
    ext::registerNativeExtensions();
    // The process id and the test name keep test processes that run at the same time out of each
    // other's directory.
    dir = std::filesystem::temp_directory_path() /
          ("kestrove_store_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (fresh) std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rt::Settings::o().set("storage", dir.string());
    rt::setTraceSink([this](const std::string& level, const std::string& text) { traces.push_back(level + " " + text); });
  }
  // Imitates a new start of the application within one test. It calls the base TearDown() rather
  // than the fixture's own, which would delete the directory and with it the kept transactions.
  // The context goes first, while the loop it was made under is still set up. traces is not
  // cleared, so it covers both runs.
  void restart() {
    context.reset();
    ManualLoopTest::TearDown();
    start(false);
  }
  void TearDown() override {
    context.reset();
    // The sink captures this, so it must be gone before the fixture is destroyed.
    rt::setTraceSink(nullptr);
    ManualLoopTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // A new context whose events are recorded as "<code> <level>".
  void open() {
    context = rt::ExtensionContext::createExtensionContext(ext::kProductStoreId, nullptr);
    ASSERT_TRUE(context);
    context->addEventListener(rt::StatusEvent::STATUS, listener);
  }
  // The events of the next loop turns, as "<code>" plus the transactions' products.
  Strings events() {
    // The turn is run here, so a test that wants to see that nothing has arrived yet must look at
    // got directly. An event line has the code first, then transaction products, then found
    // products, then unknown ones marked with "!".
    advance(1);
    Strings out;
    for (const auto& [code, level] : got) {
      rt::Value v = rt::JSON::parse(level);
      std::string line = code;
      for (const auto& t : v.get("transactions").items()) line += " " + t.get("productIdentifier").toString();
      for (const auto& p : v.get("products").items()) line += " " + p.get("identifier").toString();
      for (const auto& p : v.get("invalidIdentifiers").items()) line += " !" + p.toString();
      out.push_back(line);
    }
    // Emptied so that the next call reports only newer events. For the same reason last() has to
    // be used after advance(), not after events().
    got.clear();
    return out;
  }
  // The mask leaves the permission bits without the file type. For a missing file stat leaves the
  // zeroed structure alone, so the result is 0 and a comparison with 0600 fails.
  unsigned mode(const std::string& name) {
    struct stat st {};
    ::stat((dir / name).c_str(), &st);
    return st.st_mode & 0777;
  }
  // Searches from the newest event back and returns the parsed level of the first match, or a
  // default Value when no event has this code.
  rt::Value last(const char* code) {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->first == code) return rt::JSON::parse(it->second);
    return rt::Value();
  }

  std::filesystem::path dir;
  std::shared_ptr<rt::ExtensionContext> context;
  std::vector<std::pair<std::string, std::string>> got;
  Strings traces;
  // The static_cast is unchecked, so this listener may only be registered for status events, as
  // open() does.
  rt::EventListener listener{[this](rt::Event& e) {
    auto& s = static_cast<rt::StatusEvent&>(e);
    got.emplace_back(s.code, s.level);
  }};
};

TEST_F(ProductStoreTest, OutcomesFollowTheSettings) {
  open();
  EXPECT_TRUE(events().empty());  // nothing unfinished
  // One known and one unknown product in a single request: the answer is still a success and lists
  // the unknown one separately.
  context->call("requestProductsDetails", rt::Value::array({"com.kestrove.vip1", "x.unknown"}));
  EXPECT_EQ(events(), Strings{"productDetailsSuccess com.kestrove.vip1 !x.unknown"});
  // The last row shows that the setting is not enough: an unknown product fails even when the
  // outcome is "success".
  struct Case {
    const char* outcome;
    const char* product;
    const char* event;
  } cases[] = {
      {"success", "com.kestrove.vip1", "purchaseTransactionSuccess com.kestrove.vip1"},
      {"cancel", "com.kestrove.vip1", "purchaseTransactionCancel com.kestrove.vip1"},
      {"fail", "com.kestrove.vip1", "purchaseTransactionFail com.kestrove.vip1"},
      {"success", "x.unknown", "purchaseTransactionFail x.unknown"},
  };
  for (const auto& c : cases) {
    rt::Settings::o().set("store.outcome", c.outcome);
    context->call("makePurchaseTransaction", c.product, 1);
    EXPECT_TRUE(got.empty());  // answered on a later turn
    EXPECT_EQ(events(), Strings{c.event}) << c.outcome;
  }
  // Here the product is a known one, so the failure of the request comes from the setting alone.
  rt::Settings::o().set("store.outcome", "invalid");
  context->call("requestProductsDetails", rt::Value::array({"com.kestrove.vip1"}));
  EXPECT_EQ(events(), Strings{"productDetailsFail"});
  // A script goes first, in order, then the outcome setting again.
  rt::Settings::o().set("store.outcome", "success");
  rt::Settings::o().set("store.script", "cancel,fail");
  // All three purchases are made before the loop turns. The first takes "cancel", the second
  // "fail", and the third finds the script used up and falls back to "success".
  for (int i = 0; i < 3; ++i) context->call("makePurchaseTransaction", "com.kestrove.vip2", 1);
  EXPECT_EQ(events(), (Strings{"purchaseTransactionCancel com.kestrove.vip2", "purchaseTransactionFail com.kestrove.vip2",
                               "purchaseTransactionSuccess com.kestrove.vip2"}));
}

TEST_F(ProductStoreTest, UnfinishedTransactionsAreKeptAndReportedOnceAfterAStart) {
  open();
  context->call("makePurchaseTransaction", "com.kestrove.diamond60", 1);
  context->call("makePurchaseTransaction", "com.kestrove.vip1", 1);
  // Takes the first run's events out of got, so that after the restart only the new report is
  // compared.
  events();
  ASSERT_EQ(ext::unfinishedStoreTransactions().size(), 2u);
  EXPECT_EQ(mode(ext::kStoreFile), 0600u);
  restart();
  open();
  // Both purchases come back in a single event, in the order they were made.
  EXPECT_EQ(events(), Strings{"purchaseTransactionSuccess com.kestrove.diamond60 com.kestrove.vip1"});
  // Only the context is replaced here, not the run, so the report must not depend on a context
  // being new.
  context.reset();
  open();
  EXPECT_TRUE(events().empty());  // once per start
  std::string first = ext::unfinishedStoreTransactions()[0];
  context->call("finishTransaction", first);
  EXPECT_EQ(events(), Strings{"finishTransactionSuccess com.kestrove.diamond60"});
  EXPECT_EQ(ext::unfinishedStoreTransactions().size(), 1u);
  // With this setting no event confirms the finish, yet the transaction must still leave the kept
  // list.
  rt::Settings::o().set("store.confirmFinish", "false");
  context->call("finishTransaction", ext::unfinishedStoreTransactions()[0]);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(ext::unfinishedStoreTransactions().empty());
  // A malformed file is logged and read as empty.
  std::ofstream(dir / ext::kStoreFile) << "{not json";
  restart();
  open();
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(ext::unfinishedStoreTransactions().empty());
  bool logged = false;
  for (const auto& t : traces) logged |= t.find("store-transactions.json is malformed") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The payer a purchase is made for stays with the store's record: reported again after a start (the only
// record a fresh install keeps) and signed into the receipt, where nobody can change it.
TEST_F(ProductStoreTest, ThePayerStaysWithTheKeptTransactionAndItsReceipt) {
  open();
  context->call("makePurchaseTransaction", "com.kestrove.diamond60", 1, "2521");
  // Without the fourth argument the purchase has no payer; this is the second row of the table
  // below.
  context->call("makePurchaseTransaction", "com.kestrove.vip1", 1);
  events();
  restart();
  open();
  // advance() and not events(), which would empty got before last() reads it.
  advance(1);
  rt::Value kept = last("purchaseTransactionSuccess").get("transactions");
  ASSERT_EQ(kept.size(), 2u);
  struct Case {
    size_t at;
    const char* payer;
  } cases[] = {{0, "2521"}, {1, ""}};
  for (const auto& c : cases) {
    const rt::Value t = kept[c.at];
    EXPECT_EQ(t.get("applicationUsername").toString(), c.payer) << c.at;
    std::string receipt = t.get("receipt").toString();
    // The text before the first dot is the Base64 of the JSON payload. Base64 itself has no dot,
    // so the first one is the separator.
    rt::Value payload = rt::JSON::parse(*rt::base64Decode(receipt.substr(0, receipt.find('.'))));
    // The test of the first character is true for "2521" and false for "". Without a payer the
    // field is left out of the payload, not written as an empty string.
    EXPECT_EQ(payload.has("applicationUsername"), *c.payer != 0) << c.at;
    if (*c.payer) {
      EXPECT_EQ(payload.get("applicationUsername").toString(), c.payer);
    }
  }
}

// Two runs whose wall clocks read the same (a set clock start) still give different transaction ids:
// a server that remembers used transactions must not take a new purchase for an old one.
TEST_F(ProductStoreTest, TransactionIdsDifferBetweenRunsWithTheSameClock) {
  Strings ids;
  for (int run = 0; run < 2; ++run) {
    if (run) restart();
    // Both runs read the same fixed time, so the time alone cannot make the two ids differ.
    rt::setWallClock([] { return 1.7e12; });
    open();
    events();
    context->call("makePurchaseTransaction", "com.kestrove.diamond60", 1);
    advance(1);
    ids.push_back(last("purchaseTransactionSuccess").get("transactions")[0].get("identifier").toString());
    // Finished, so that the second run does not start with this transaction still kept and report
    // it again.
    context->call("finishTransaction", ids.back());
    got.clear();
    rt::setWallClock(nullptr);
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_FALSE(ids[0].empty());
  EXPECT_NE(ids[0], ids[1]);
}

TEST_F(ProductStoreTest, ReceiptsAreSignedUnderTheKeySetting) {
  // Set before the purchase, because the receipt is signed when the transaction is made, not when
  // the test reads it.
  rt::Settings::o().set("store.receiptKey", "k-123");
  open();
  context->call("makePurchaseTransaction", "com.kestrove.vip3", 1);
  advance(1);
  rt::Value t = last("purchaseTransactionSuccess").get("transactions")[0];
  std::string receipt = t.get("receipt").toString();
  size_t dot = receipt.find('.');
  ASSERT_NE(dot, std::string::npos);
  std::string body = receipt.substr(0, dot);
  rt::Value payload = rt::JSON::parse(*rt::base64Decode(body));
  EXPECT_EQ(payload.get("product").toString(), "com.kestrove.vip3");
  EXPECT_EQ(payload.get("transaction").toString(), t.get("identifier").toString());
  // Builds the receipt again from the payload's own issue time. Equality shows that the product,
  // id, time and key determine the whole text; the next check changes only the key and must get a
  // different one.
  EXPECT_EQ(receipt, ext::storeReceipt("com.kestrove.vip3", t.get("identifier").toString(),
                                       payload.get("issued").toNumber(), "k-123"));
  EXPECT_NE(receipt, ext::storeReceipt("com.kestrove.vip3", t.get("identifier").toString(),
                                       payload.get("issued").toNumber(), ext::kTestReceiptKey));
  // Neither the key nor the receipt's payload may appear in the log, at whatever level the line
  // was traced.
  for (const auto& line : traces) {
    EXPECT_EQ(line.find("k-123"), std::string::npos) << line;
    EXPECT_EQ(line.find(body), std::string::npos) << line;
  }
}

}  // namespace
