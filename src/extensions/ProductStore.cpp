/*
 * Carries product queries, purchases and finish requests to the native store and turns its answers
 * into typed events. The request methods return nothing; results arrive as status events whose
 * code names the kind and whose level holds a JSON record. onStatus parses the record, picks the
 * event class by the code and fills it with the help of storeText and readTransaction. Without a
 * context the constructor logs an error and the requests do nothing.
 */
#include "extensions/ProductStore.h"

#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace {

// A value that is not a string gives an empty text, so one odd field does not spoil the whole
// record.
std::string storeText(const rt::Value& v) { return v.isString() ? v.asString() : std::string(); }

std::shared_ptr<Transaction> readTransaction(const rt::Value& v, int depth) {
  auto t = std::make_shared<Transaction>();
  t->productIdentifier = storeText(v.get("productIdentifier"));
  t->productQuantity = rt::toInt32(v.get("productQuantity").toNumber());
  t->identifier = storeText(v.get("identifier"));
  t->date = v.get("date").toNumber();
  t->receipt = storeText(v.get("receipt"));
  t->error = storeText(v.get("error"));
  t->applicationUsername = storeText(v.get("applicationUsername"));
  // Follows one step back only: a listed transaction (depth 0) gets its original (depth 1), and an
  // original inside that one is ignored. This bounds the recursion however deeply the record is
  // nested.
  if (depth < 1 && v.get("originalTransaction").isObject())
    t->originalTransaction = readTransaction(v.get("originalTransaction"), depth + 1);
  return t;
}

// std::to_string would print a double with six decimals, 5 as 5.000000, so the number goes through
// Value's own text form.
std::string storeNumber(double v) { return rt::Value(v).toString(); }

}  // namespace

std::string Transaction::toString() const {
  std::string out = "[Transaction identifier=" + identifier + " productIdentifier=" + productIdentifier +
                    " productQuantity=" + std::to_string(productQuantity) + " date=" + storeNumber(date) +
                    " error=" + error;
  if (originalTransaction) out += " originalTransaction=" + originalTransaction->toString();
  return out + "]";
}

std::string ProductEvent::toString() const {
  std::string out = "[ProductEvent type=" + type() + " products=";
  // The comma goes before each entry but the first: a, b and c print as a,b,c and an empty list
  // adds nothing.
  for (size_t i = 0; i < products.size(); ++i) out += (i ? "," : "") + products[i].identifier;
  out += " invalidIdentifiers=";
  for (size_t i = 0; i < invalidIdentifiers.size(); ++i) out += (i ? "," : "") + invalidIdentifiers[i];
  return out + "]";
}

std::string TransactionEvent::toString() const {
  std::string out = "[TransactionEvent type=" + type() + " transactions=";
  for (size_t i = 0; i < transactions.size(); ++i) out += (i ? "," : "") + transactions[i]->identifier;
  return out + " error=" + error + "]";
}

ProductStore::ProductStore() {
  _context = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, nullptr);
  if (_context) _context->addEventListener(rt::StatusEvent::STATUS, _onStatus);
  else CToolLog::o()->error("product store: no native side");
}

ProductStore::~ProductStore() {
  if (_context) {
    // The listener is bound to this object and must be removed before it dies; the context was
    // made for this store alone, so it is disposed with it.
    _context->removeEventListener(rt::StatusEvent::STATUS, _onStatus);
    _context->dispose();
  }
}

void ProductStore::requestProductsDetails(const std::vector<std::string>& productIds) {
  if (!_context) return;
  rt::Value ids = rt::Value::array();
  for (const auto& id : productIds) ids.push(id);
  _context->call("requestProductsDetails", ids);
}

void ProductStore::makePurchaseTransaction(const std::string& productId, int quantity,
                                           const std::string& applicationUsername) {
  if (_context) _context->call("makePurchaseTransaction", productId, quantity, applicationUsername);
}

void ProductStore::finishTransaction(const std::string& transactionId) {
  if (_context) _context->call("finishTransaction", transactionId);
}

void ProductStore::onStatus(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  if (!status) return;
  rt::Value record;
  // Tested before the code is looked at, so an unknown event with a bad record is logged as
  // unreadable.
  if (!rt::JSON::tryParse(status->level, record) || !record.isObject()) {
    CToolLog::o()->error("product store: an unreadable " + status->code + " event was dropped");
    return;
  }
  const std::string& type = status->code;
  if (type == ProductEvent::PRODUCT_DETAILS_SUCCESS || type == ProductEvent::PRODUCT_DETAILS_FAIL) {
    ProductEvent e(type);
    rt::Value products = record.get("products"), invalid = record.get("invalidIdentifiers");
    // With 70 products, entries 0 to 63 are read and the last 6 are dropped without a log entry.
    for (size_t i = 0; i < products.size() && i < kMaxItems; ++i) {
      rt::Value p = products[i];
      e.products.push_back(Product{storeText(p.get("identifier")), storeText(p.get("title")), storeText(p.get("description")),
                                   storeText(p.get("priceLocale")), p.get("price").toNumber()});
    }
    for (size_t i = 0; i < invalid.size() && i < kMaxItems; ++i) e.invalidIdentifiers.push_back(storeText(invalid[i]));
    dispatchEvent(e);
    return;
  }
  if (type == TransactionEvent::PURCHASE_TRANSACTION_SUCCESS || type == TransactionEvent::PURCHASE_TRANSACTION_CANCEL ||
      type == TransactionEvent::PURCHASE_TRANSACTION_FAIL || type == TransactionEvent::FINISH_TRANSACTION_SUCCESS) {
    TransactionEvent e(type);
    rt::Value list = record.get("transactions");
    // Entries that are not objects are skipped but still use up one of the 64 places. No null
    // pointer enters the list, which TransactionEvent::toString relies on.
    for (size_t i = 0; i < list.size() && i < kMaxItems; ++i)
      if (list[i].isObject()) e.transactions.push_back(readTransaction(list[i], 0));
    e.error = storeText(record.get("error"));
    dispatchEvent(e);
    return;
  }
  CToolLog::o()->error("product store: unknown event " + type);
}
