// The game side of the product-store extension "com.vux.ane.productStore". Each ProductStore makes its
// own context; the native side's status events become ProductEvent ("productDetailsSuccess",
// "productDetailsFail") or TransactionEvent (the purchase and finish events) on the store. An event
// whose record is not readable JSON is logged and dropped; lists are read up to kMaxItems entries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Event.h"
#include "rt/ExtensionContext.h"
#include "rt/Object.h"

struct Product {
  std::string identifier, title, description, priceLocale;
  double price = 0;
};

// A transaction as the store reports it; an object, so that it can travel as bus event data.
class Transaction : public rt::Object {
 public:
  std::string productIdentifier;
  int productQuantity = 0;
  std::string identifier;
  double date = 0;
  std::string receipt;
  std::string error;
  std::string applicationUsername;  // the payer the purchase was made for, as the store keeps it
  std::shared_ptr<Transaction> originalTransaction;
  // Identifiers, product, quantity, date and error (never the receipt).
  std::string toString() const override;
};

class ProductEvent : public rt::Event {
 public:
  static constexpr const char* PRODUCT_DETAILS_SUCCESS = "productDetailsSuccess";
  static constexpr const char* PRODUCT_DETAILS_FAIL = "productDetailsFail";
  explicit ProductEvent(std::string type) : rt::Event(std::move(type)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<ProductEvent>(*this); }
  std::string toString() const;
  std::vector<Product> products;
  std::vector<std::string> invalidIdentifiers;
};

class TransactionEvent : public rt::Event {
 public:
  static constexpr const char* PURCHASE_TRANSACTION_SUCCESS = "purchaseTransactionSuccess";
  static constexpr const char* PURCHASE_TRANSACTION_CANCEL = "purchaseTransactionCancel";
  static constexpr const char* PURCHASE_TRANSACTION_FAIL = "purchaseTransactionFail";
  static constexpr const char* FINISH_TRANSACTION_SUCCESS = "finishTransactionSuccess";
  explicit TransactionEvent(std::string type) : rt::Event(std::move(type)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<TransactionEvent>(*this); }
  std::string toString() const;
  std::vector<std::shared_ptr<Transaction>> transactions;
  std::string error;
};

class ProductStore : public rt::EventDispatcher {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.productStore";
  static constexpr size_t kMaxItems = 64;

  ProductStore();
  ~ProductStore() override;

  void requestProductsDetails(const std::vector<std::string>& productIds);
  // applicationUsername names the payer; the store keeps it with the transaction and signs it into the
  // receipt.
  void makePurchaseTransaction(const std::string& productId, int quantity, const std::string& applicationUsername);
  void finishTransaction(const std::string& transactionId);

 private:
  void onStatus(rt::Event& event);
  std::shared_ptr<rt::ExtensionContext> _context;
  rt::EventListener _onStatus = rt::EventListener::bind(this, &ProductStore::onStatus);
};
