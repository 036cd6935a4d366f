// The native side of "com.vux.ane.productStore": a stand-in for the platform's product store that
// reaches no real store. Functions: "requestProductsDetails" (array of product ids),
// "makePurchaseTransaction" (product id, quantity, application user name: the payer, optional) and "finishTransaction" (transaction identifier).
// Each is answered by one status event on a later loop turn; the event's code is its type and its level
// the event's record as JSON:
//   "productDetailsSuccess" / "productDetailsFail": {products: [{identifier, title, description,
//     priceLocale, price}], invalidIdentifiers: [id]}; the details fail only for an "invalid" outcome.
//   "purchaseTransactionSuccess" / "purchaseTransactionCancel" / "purchaseTransactionFail":
//     {transactions: [{identifier, productIdentifier, productQuantity, date, receipt, error,
//     applicationUsername}], error}; the application user name is the one the purchase was made with.
//   "finishTransactionSuccess": {transactions: [the finished one]}.
// Known products are those of the setting "store.products" (comma-separated; default kSampleProducts).
// A purchase's outcome is the next entry of the setting "store.script" (comma-separated, taken in
// order; when used up) else "store.outcome": "success" (default), "cancel", "fail" or "invalid" (an
// unknown product fails as "fail" with an error text). A successful transaction gets an identifier (the
// wall time, a random part drawn once per run and a serial, so that no two runs give the same one) and
// a receipt: base64 of {"product","transaction","issued"} as JSON (with "applicationUsername" when the
// purchase named one, so that the payer is part of what the store signed), a ".", then the hex HMAC-SHA256 of
// that base64 text under the setting "store.receiptKey" (default kTestReceiptKey; never logged).
// Unfinished successful transactions, their application user name with them, are kept in
// "store-transactions.json" (application storage, 0600,
// replaced atomically); after a start the first context made reports them once more as one
// "purchaseTransactionSuccess". "finishTransaction" removes one and confirms it unless the setting
// "store.confirmFinish" is "false". A malformed file is logged and read as empty.
#pragma once

#include <string>
#include <vector>

#include "rt/ExtensionContext.h"

namespace ext {

inline constexpr const char* kProductStoreId = "com.vux.ane.productStore";
inline constexpr const char* kSampleProducts =
    "com.kestrove.diamond60,com.kestrove.diamond300,com.kestrove.vip1,com.kestrove.vip2,com.kestrove.vip3";
inline constexpr const char* kTestReceiptKey = "kestrove-test-store-key";
inline constexpr const char* kStoreFile = "store-transactions.json";

void productStoreExtInitializer();
bool productStoreContextInitializer(const rt::Value& contextType, const rt::StatusSender& sender,
                                    rt::NativeContext& out);

// The receipt for one transaction, signed under key; user is the purchase's application user name.
std::string storeReceipt(const std::string& product, const std::string& transaction, double issued,
                         const std::string& key, const std::string& user = "");
// The identifiers of the unfinished transactions, oldest first (tests).
std::vector<std::string> unfinishedStoreTransactions();

}  // namespace ext
