// Runs every platform-store purchase: a shop row's request ("KEvent_IAP_RequestProduct_Complete"
// {iapproductid}) asks the store for the product's details under the wait overlay and buys it
// (quantity 1); each successful transaction's receipt is posted to the gate's "/iap/buyIAP" and, on a
// final verdict (success, 11001 or 11006), finished in the store. Transactions without a final verdict
// are kept in memory and posted again after each "KConnectedToServer", oldest first, once per pass.
//
// Beyond that: a details answer without a product ends the wait with "SHOP_IAP_FAIL"; the overlay of a
// final verdict goes after FINISH_WAIT_MS when the store never confirms the finish; a second request for
// a product whose purchase is still out is ignored. A purchase is made with the login's uid as the
// store's application user name, which the store keeps with the transaction and signs into its receipt;
// the post names it too ("applicationUsername") and the server credits that payer. A transaction the
// store reports again (after a restart, or on a fresh install that kept only the store's record) is
// posted only under its payer's login; one that names no payer (bought before any login) under the next
// login. Receipts and tokens are never logged or shown.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "rt/Event.h"
#include "rt/Fn.h"
#include "rt/Loop.h"

class ProductStore;
class Transaction;

class CModuleIAP : public CModuleBase {
  KESTROVE_CLASS(CModuleIAP, CModuleBase, "kestrove.shop")
 public:
  static constexpr const char* PATH = "/iap/buyIAP";
  static constexpr double FINISH_WAIT_MS = 15000;
  static constexpr int IAP_VALIDATE_ERROR = 11001;
  static constexpr int IAP_DUPLICATE = 11006;

  CModuleIAP() : CModuleBase("CModuleIAP") {}

  // How receipts are posted (url, form variables, callback); CHttpRemoteCall's POST unless replaced.
  using Poster = std::function<void(const std::string&, const rt::Value&, rt::Fn<void(const rt::Value&)>)>;
  void setPoster(Poster poster) { _poster = std::move(poster); }

  // The kept transactions' identifiers, oldest first.
  std::vector<std::string> keptIdentifiers() const;

  void onBuyIAP(gpu::Event& e);
  void _onConnectServer(gpu::Event& e);
  void _validateTransaction(const std::shared_ptr<Transaction>& t);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  struct Kept {
    std::shared_ptr<Transaction> transaction;
    std::string uid;  // its payer; empty for one bought before any login
  };

  void _productDetailsSucceeded(rt::Event& e);
  void _productDetailsFailed(rt::Event& e);
  void _purchaseTransactionSucceeded(rt::Event& e);
  void _purchaseTransactionFailed(rt::Event& e);
  void _purchaseTransactionCanceled(rt::Event& e);
  void _finishTransactionSucceeded(rt::Event& e);
  void _printTransaction(const Transaction& t);
  void keep(const std::shared_ptr<Transaction>& t, const std::string& uid);
  void post(const std::shared_ptr<Transaction>& t, const std::string& token);
  void finish(const std::shared_ptr<Transaction>& t);
  void exitOverlay();

  Poster _poster;
  std::shared_ptr<ProductStore> _productStore;
  std::vector<Kept> _notFinishList;
  std::set<std::string> _buying;  // products whose purchase is still out
  rt::TimerHandle _finishWait;
  std::vector<rt::EventListener> _storeListeners;
  gpu::EventListener _onRequest, _onConnected;
};
