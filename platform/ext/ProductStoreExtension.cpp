#include "ext/ProductStoreExtension.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <sstream>
#include <vector>

#include "ext/NativeSupport.h"
#include "rt/Base64.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace ext {

namespace {

constexpr size_t kMaxFileBytes = 256 * 1024;
constexpr size_t kMaxKept = 256;

struct Store : rt::Runtime::Service {
  bool loaded = false;
  bool reported = false;  // the unfinished ones went out once after this start
  rt::Value kept = rt::Value::array();
  size_t scriptAt = 0;
  unsigned serial = 0;
  std::string runTag;  // random, once per run: identifiers never repeat between runs
};

Store& store() { return rt::Runtime::current().service<Store>(rt::Runtime::Rank::Base); }

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    size_t a = item.find_first_not_of(" \t"), b = item.find_last_not_of(" \t");
    if (a != std::string::npos) out.push_back(item.substr(a, b - a + 1));
  }
  return out;
}

bool validTransaction(const rt::Value& t) {
  return t.isObject() && t.get("identifier").isString() && t.get("productIdentifier").isString() &&
         t.get("receipt").isString();
}

void load(Store& s) {
  if (s.loaded) return;
  s.loaded = true;
  auto text = readStorageFile(kStoreFile, kMaxFileBytes);
  if (!text) return;
  rt::Value list;
  if (!rt::JSON::tryParse(*text, list) || !list.isArray()) {
    rt::trace("ERROR", std::string("productStore: ") + kStoreFile + " is malformed; read as empty");
    return;
  }
  for (size_t i = 0; i < list.size() && s.kept.size() < kMaxKept; ++i) {
    if (validTransaction(list[i])) s.kept.push(list[i]);
    else rt::trace("ERROR", "productStore: a malformed transaction record was skipped");
  }
}

void save(const Store& s) { writeStorageFile(kStoreFile, rt::JSON::stringify(s.kept)); }

std::string hex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

const std::string& runTag(Store& s) {
  if (s.runTag.empty()) {
    unsigned char raw[6];
    if (RAND_bytes(raw, sizeof raw) != 1) throw rt::Error("no random bytes for a transaction identifier", 0, "IOError");
    s.runTag = hex(raw, sizeof raw);
  }
  return s.runTag;
}

std::string nextOutcome(Store& s) {
  auto script = splitList(rt::Settings::o().get("store.script"));
  if (s.scriptAt < script.size()) return script[s.scriptAt++];
  return rt::Settings::o().get("store.outcome", "success");
}

bool knownProduct(const std::string& id) {
  for (const auto& p : splitList(rt::Settings::o().get("store.products", kSampleProducts)))
    if (p == id) return true;
  return false;
}

rt::Value transactionRecord(const std::string& id, const std::string& product, int quantity, double date,
                            const std::string& receipt, const std::string& error, const std::string& user = "") {
  return rt::Value::object({{"identifier", id},
                            {"productIdentifier", product},
                            {"productQuantity", quantity},
                            {"date", date},
                            {"receipt", receipt},
                            {"error", error},
                            {"applicationUsername", user}});
}

void send(const rt::StatusSender& sender, const char* type, const rt::Value& record) {
  sender(type, rt::JSON::stringify(record));
}

void details(const rt::StatusSender& sender, const rt::Value& ids) {
  rt::Value products = rt::Value::array(), invalid = rt::Value::array();
  if (ids.isArray()) {
    for (size_t i = 0; i < ids.size() && i < 64; ++i) {
      std::string id = ids[i].toString();
      if (knownProduct(id))
        products.push(rt::Value::object({{"identifier", id},
                                         {"title", id},
                                         {"description", id},
                                         {"priceLocale", "zh_CN"},
                                         {"price", 6}}));
      else invalid.push(id);
    }
  }
  bool fail = rt::Settings::o().get("store.outcome") == "invalid";
  send(sender, fail ? "productDetailsFail" : "productDetailsSuccess",
       rt::Value::object({{"products", fail ? rt::Value::array() : products}, {"invalidIdentifiers", invalid}}));
}

void purchase(const rt::StatusSender& sender, const std::string& product, int quantity, const std::string& user) {
  Store& s = store();
  load(s);
  std::string outcome = nextOutcome(s);
  double now = rt::wallTimeMs();
  std::string id =
      "T" + std::to_string(static_cast<long long>(now)) + "-" + runTag(s) + "-" + std::to_string(++s.serial);
  if (!knownProduct(product) || outcome == "fail" || outcome == "invalid") {
    std::string error = knownProduct(product) ? "the store declined the payment" : "unknown product";
    send(sender, "purchaseTransactionFail",
         rt::Value::object({{"transactions", rt::Value::array({transactionRecord(id, product, quantity, now, "",
                                                                                  error, user)})},
                            {"error", error}}));
    return;
  }
  if (outcome == "cancel") {
    send(sender, "purchaseTransactionCancel",
         rt::Value::object(
             {{"transactions", rt::Value::array({transactionRecord(id, product, quantity, now, "", "", user)})},
              {"error", ""}}));
    return;
  }
  std::string key = rt::Settings::o().get("store.receiptKey", kTestReceiptKey);
  rt::Value t = transactionRecord(id, product, quantity, now, storeReceipt(product, id, now, key, user), "", user);
  if (s.kept.size() < kMaxKept) {
    s.kept.push(t);
    save(s);
  }
  rt::trace("INFO", "productStore: purchase " + rt::maskId(id) + " of " + product);
  send(sender, "purchaseTransactionSuccess",
       rt::Value::object({{"transactions", rt::Value::array({t})}, {"error", ""}}));
}

void finish(const rt::StatusSender& sender, const std::string& id) {
  Store& s = store();
  load(s);
  rt::Value rest = rt::Value::array(), done = rt::Value::array();
  for (size_t i = 0; i < s.kept.size(); ++i)
    (s.kept[i].get("identifier").toString() == id ? done : rest).push(s.kept[i]);
  if (done.size()) {
    s.kept = rest;
    save(s);
  } else {
    done.push(transactionRecord(id, "", 1, rt::wallTimeMs(), "", ""));
  }
  if (rt::Settings::o().get("store.confirmFinish", "true") == "false") return;
  rt::Value shown = rt::Value::array();
  for (size_t i = 0; i < done.size(); ++i) {
    rt::Value t = done[i];
    shown.push(transactionRecord(t.get("identifier").toString(), t.get("productIdentifier").toString(),
                                 1, t.get("date").toNumber(), "", "", t.get("applicationUsername").toString()));
  }
  send(sender, "finishTransactionSuccess", rt::Value::object({{"transactions", shown}, {"error", ""}}));
}

}  // namespace

std::string storeReceipt(const std::string& product, const std::string& transaction, double issued,
                         const std::string& key, const std::string& user) {
  rt::Value signedPart = rt::Value::object({{"product", product}, {"transaction", transaction}, {"issued", issued}});
  if (!user.empty()) signedPart.set("applicationUsername", user);
  std::string body = rt::base64Encode(rt::JSON::stringify(signedPart));
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(body.data()),
       body.size(), mac, &n);
  return body + "." + hex(mac, n);
}

std::vector<std::string> unfinishedStoreTransactions() {
  Store& s = store();
  load(s);
  std::vector<std::string> out;
  for (size_t i = 0; i < s.kept.size(); ++i) out.push_back(s.kept[i].get("identifier").toString());
  return out;
}

void productStoreExtInitializer() {
  rt::ExtensionContext::registerExtension(kProductStoreId, productStoreContextInitializer);
}

bool productStoreContextInitializer(const rt::Value&, const rt::StatusSender& sender, rt::NativeContext& out) {
  out.functions["requestProductsDetails"] = [sender](const rt::ValueList& args) {
    details(sender, args.empty() ? rt::Value() : args[0]);
    return rt::Value(nullptr);
  };
  out.functions["makePurchaseTransaction"] = [sender](const rt::ValueList& args) {
    std::string product = args.empty() || args[0].isNullish() ? std::string() : args[0].toString();
    int quantity = args.size() > 1 ? rt::toInt32(args[1].toNumber()) : 1;
    std::string user = args.size() > 2 && args[2].isString() ? args[2].asString() : std::string();
    purchase(sender, product, quantity, user);
    return rt::Value(nullptr);
  };
  out.functions["finishTransaction"] = [sender](const rt::ValueList& args) {
    finish(sender, args.empty() || args[0].isNullish() ? std::string() : args[0].toString());
    return rt::Value(nullptr);
  };
  Store& s = store();
  load(s);
  if (!s.reported) {
    s.reported = true;
    if (s.kept.size())
      send(sender, "purchaseTransactionSuccess", rt::Value::object({{"transactions", s.kept}, {"error", ""}}));
  }
  return true;
}

}  // namespace ext
