/*
 * Takes a purchase from the bus request through the store and the server's receipt check to the
 * finish of the store transaction. Product details come first, then the purchase; a successful
 * transaction is posted to the server and finished only once the server gives a final answer.
 * Transactions that cannot be settled yet wait in _notFinishList, which is gone through again at
 * each KConnectedToServer event. _buying blocks a second request for a product until its details
 * or its transaction are answered, and _finishWait limits how long the overlay waits for the store
 * to confirm a finish.
 */
#include "shop/CModuleIAP.h"

#include "common/MessageBox.h"
#include "extensions/ProductStore.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "session/CDataAuth.h"

namespace {

// Entered in onBuyIAP and left on several paths: failed details, a reply that is to be retried,
// the store's confirmation of a finish, or the end of the finish wait.
constexpr const char* kIapOverlay = "CModuleNetworkLoading";
// Despite its name, this is the incoming event that starts a purchase; the three below are sent
// out as results.
constexpr const char* kRequest = "KEvent_IAP_RequestProduct_Complete";
constexpr const char* kSucc = "KEvent_IAP_Trans_Succ";
constexpr const char* kFail = "KEvent_IAP_Trans_Fail";
constexpr const char* kCancel = "KEvent_IAP_Trans_Finish_Cancel";

// The order must match the handlers array in onEnter, since both are paired by index: entry 3, the
// cancel event, goes with _purchaseTransactionCanceled. onExit uses the same indexes to remove the
// listeners.
const char* const kStoreEvents[] = {
    ProductEvent::PRODUCT_DETAILS_SUCCESS,          ProductEvent::PRODUCT_DETAILS_FAIL,
    TransactionEvent::PURCHASE_TRANSACTION_SUCCESS, TransactionEvent::PURCHASE_TRANSACTION_CANCEL,
    TransactionEvent::PURCHASE_TRANSACTION_FAIL,    TransactionEvent::FINISH_TRANSACTION_SUCCESS};

void debug(const std::string& line) { CToolLog::o()->debug(rt::Value(line)); }

void bus(const char* type, const rt::Value& data) { CEventBus::sharedBus()->dispatchEventWith(type, false, data); }

// A details event as bus data: {type, products: [ids], invalidIdentifiers}.
rt::Value productEventData(const ProductEvent& e) {
  rt::Value products = rt::Value::array(), invalid = rt::Value::array();
  for (const auto& p : e.products) products.push(p.identifier);
  for (const auto& id : e.invalidIdentifiers) invalid.push(id);
  return rt::Value::object({{"type", e.type()}, {"products", products}, {"invalidIdentifiers", invalid}});
}

std::string token() {
  // A null token becomes an empty string, so callers need only test for empty.
  rt::Value t = AuthManager::getToken();
  return t.isNullish() ? std::string() : t.toString();
}

// The uid of the current login; empty before any login.
std::string loginUid() {
  // Without a token the stored uid does not count as a login, and neither does the uid "0".
  if (token().empty()) return "";
  std::string uid = AuthManager::getUid();
  return uid == "0" ? std::string() : uid;
}

}  // namespace

void CModuleIAP::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _productStore = std::make_shared<ProductStore>();
  std::weak_ptr<CModuleIAP> weak = std::static_pointer_cast<CModuleIAP>(shared_from_this());
  void (CModuleIAP::*handlers[])(rt::Event&) = {
      &CModuleIAP::_productDetailsSucceeded,     &CModuleIAP::_productDetailsFailed,
      &CModuleIAP::_purchaseTransactionSucceeded, &CModuleIAP::_purchaseTransactionCanceled,
      &CModuleIAP::_purchaseTransactionFailed,    &CModuleIAP::_finishTransactionSucceeded};
  // Emptied first so that position i in the list again belongs to kStoreEvents[i] when the module
  // is entered a second time.
  _storeListeners.clear();
  for (size_t i = 0; i < 6; ++i) {
    _storeListeners.push_back(rt::EventListener::bindWeak(weak, handlers[i]));
    _productStore->addEventListener(kStoreEvents[i], _storeListeners.back());
  }
  _onRequest = gpu::EventListener::bindWeak(weak, &CModuleIAP::onBuyIAP);
  _onConnected = gpu::EventListener::bindWeak(weak, &CModuleIAP::_onConnectServer);
  CEventBus::sharedBus()->addEventListener(kRequest, _onRequest);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KConnectedToServer, _onConnected);
}

// _notFinishList and _buying are left as they are; only the listeners and the finish wait are
// dropped.
void CModuleIAP::onExit(const rt::Value& params) {
  if (_productStore)
    for (size_t i = 0; i < _storeListeners.size(); ++i)
      _productStore->removeEventListener(kStoreEvents[i], _storeListeners[i]);
  CEventBus::sharedBus()->removeEventListener(kRequest, _onRequest);
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KConnectedToServer, _onConnected);
  _storeListeners.clear();
  _finishWait.cancel();
  CModuleBase::onExit(params);
}

std::vector<std::string> CModuleIAP::keptIdentifiers() const {
  std::vector<std::string> out;
  for (const auto& k : _notFinishList) out.push_back(k.transaction->identifier);
  return out;
}

void CModuleIAP::onBuyIAP(gpu::Event& e) {
  // Data that is not an object, or has no iapproductid, yields an empty product and the request is
  // ignored.
  rt::Value id = e.data().isObject() ? e.data().get("iapproductid") : rt::Value();
  std::string product = id.isNullish() ? std::string() : id.toString();
  if (product.empty() || !_productStore) return;
  if (_buying.count(product)) {
    CToolLog::o()->info("内购: " + product + " is still being bought; the second request is ignored");
    return;
  }
  // Marked before the store is called, so an answer that arrives during the call already finds the
  // entry to remove.
  _buying.insert(product);
  CEngine::enterModule(kIapOverlay);
  _productStore->requestProductsDetails({product});
}

void CModuleIAP::_productDetailsFailed(rt::Event& e) {
  auto& event = static_cast<ProductEvent&>(e);
  debug("请求商品信息失败 " + event.toString());
  // Clears the whole set, not just the products named in the event, so no product stays blocked
  // after a failed details request.
  _buying.clear();
  exitOverlay();
  // kFail carries a details record here but the transaction itself in _purchaseTransactionFailed,
  // so its listeners must cope with both shapes.
  bus(kFail, productEventData(event));
}

void CModuleIAP::_productDetailsSucceeded(rt::Event& e) {
  auto& event = static_cast<ProductEvent&>(e);
  debug("请求商品信息成功 " + event.toString());
  // Products the store does not know get no transaction that would release them later, so they are
  // released here.
  for (const auto& id : event.invalidIdentifiers) _buying.erase(id);
  if (event.products.empty()) {
    CToolLog::o()->info("内购: the store offers none of the requested products");
    exitOverlay();
    MessageBox::popWithData(CToolLanguage::o()->getLanguageString("SHOP_IAP_FAIL"));
    bus(kFail, productEventData(event));
    return;
  }
  // The payer goes with the purchase into the store's own record (and its receipt), so that a purchase
  // the store reports again, even on a fresh install, is credited to the player who paid.
  for (const auto& p : event.products) _productStore->makePurchaseTransaction(p.identifier, 1, loginUid());
}

// The product is released before the server has checked the receipt, so it can be requested again
// while the check is running. The overlay stays up meanwhile.
void CModuleIAP::_purchaseTransactionSucceeded(rt::Event& e) {
  auto& event = static_cast<TransactionEvent&>(e);
  debug("内购成功 " + event.toString());
  for (const auto& t : event.transactions) {
    _buying.erase(t->productIdentifier);
    _printTransaction(*t);
    _validateTransaction(t);
  }
}

void CModuleIAP::_purchaseTransactionFailed(rt::Event& e) {
  auto& event = static_cast<TransactionEvent&>(e);
  debug("内购失败 " + event.toString());
  for (const auto& t : event.transactions) {
    _buying.erase(t->productIdentifier);
    _printTransaction(*t);
    // Without an error text the player sees no message, but kFail is still sent and the
    // transaction still finished.
    if (!t->error.empty()) MessageBox::popWithData(CToolLanguage::o()->getLanguageString("SHOP_IAP_FAIL"));
    bus(kFail, rt::Value(t));
    debug("Call FinishTransactions" + t->identifier);
    // The overlay is not closed here; the store's finish event does that in
    // _finishTransactionSucceeded. The cancel handler below relies on the same event.
    _productStore->finishTransaction(t->identifier);
  }
}

void CModuleIAP::_purchaseTransactionCanceled(rt::Event& e) {
  auto& event = static_cast<TransactionEvent&>(e);
  debug("内购取消 " + event.toString());
  for (const auto& t : event.transactions) {
    _buying.erase(t->productIdentifier);
    _printTransaction(*t);
    bus(kCancel, rt::Value(t));
    debug("Call FinishTransactions" + t->identifier);
    _productStore->finishTransaction(t->identifier);
  }
}

void CModuleIAP::_finishTransactionSucceeded(rt::Event& e) {
  // Stops the timer set by finish(), which would otherwise close the overlay a second time and log
  // that the store gave no confirmation.
  _finishWait.cancel();
  CEngine::exitModule(kIapOverlay);
  debug("完成事务成功 " + static_cast<TransactionEvent&>(e).toString());
}

// Prints the chain of original transactions by recursion, ending at one that has none. The receipt
// is not among the printed fields.
void CModuleIAP::_printTransaction(const Transaction& t) {
  debug("identifier: " + t.identifier);
  debug("productIdentifier: " + t.productIdentifier);
  debug("productQuantity: " + std::to_string(t.productQuantity));
  debug("date: " + rt::Value(t.date).toString());
  debug("error: " + t.error);
  if (t.originalTransaction) {
    debug("originalTransaction:");
    _printTransaction(*t.originalTransaction);
  }
}

// Decides between posting now and waiting. Without a token there is no login to post under; with
// one, a named payer must equal the current uid. A transaction paid by "17" is kept while "23" is
// logged in and posted once "17" is back. With no payer named there is nothing to compare, and it
// is posted.
void CModuleIAP::_validateTransaction(const std::shared_ptr<Transaction>& t) {
  std::string tok = token(), uid = loginUid();
  const std::string& payer = t->applicationUsername;
  if (tok.empty()) {
    keep(t, payer);
    return;
  }
  if (!payer.empty() && payer != uid) {
    CToolLog::o()->info("内购: a kept transaction waits for the login it was kept under");
    keep(t, payer);
    return;
  }
  post(t, tok);
}

// The uid is the login the transaction waits for; an empty one lets the next login of any uid post
// it.
void CModuleIAP::keep(const std::shared_ptr<Transaction>& t, const std::string& uid) {
  _notFinishList.push_back(Kept{t, uid});
}

void CModuleIAP::post(const std::shared_ptr<Transaction>& t, const std::string& tok) {
  // Taken when the request is sent, because another player may be logged in by the time the reply
  // comes; a retry is then kept under the login that posted it.
  std::string uid = loginUid();
  std::string url = ServerManager::gateAddress(ServerManager::getCurrentServer()) + PATH;
  rt::Value params = rt::Value::object({{"receipt", t->receipt},
                                        {"token", tok},
                                        {"channel", CApplicationConfig::CHANID()},
                                        {"version", CUpdateManager::getApplicationVersionNumber()},
                                        {"productid", t->productIdentifier},
                                        {"applicationUsername", t->applicationUsername}});
  std::weak_ptr<CModuleIAP> weak = std::static_pointer_cast<CModuleIAP>(shared_from_this());
  // A _poster that has been set replaces the HTTP call and must invoke the callback with the reply
  // in the same way.
  Poster send = _poster ? _poster
                        : Poster([](const std::string& u, const rt::Value& p, rt::Fn<void(const rt::Value&)> f) {
                            CHttpRemoteCall::request(u, p, std::move(f), "POST");
                          });
  send(
      url, params,
      rt::Fn<void(const rt::Value&)>([weak, t, uid](const rt::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply without an errcode counts as success, as does errcode 0. A reply that is not an
        // object is a failure to be retried.
        bool ok = reply.isObject() && (!reply.has("errcode") || rt::Value::looseEquals(reply.get("errcode"), 0));
        if (!ok) {
          if (reply.isObject() && reply.has("errmsg")) MessageBox::popWithData(reply.get("errmsg").toString());
          // These two codes end the retries: the transaction is not kept but goes on to finish().
          // With any other failure it stays unfinished in the store and waits for the next
          // connection.
          bool final = reply.isObject() && (rt::Value::looseEquals(reply.get("errcode"), IAP_VALIDATE_ERROR) ||
                                            rt::Value::looseEquals(reply.get("errcode"), IAP_DUPLICATE));
          if (!final) {
            CEngine::exitModule(kIapOverlay);
            self->keep(t, uid);
            return;
          }
        }
        // The reply is certain to be an object here, since both success and a final code require
        // it.
        if (reply.has("msg")) MessageBox::popWithData(reply.get("msg").toString());
        bus(kSucc, rt::Value(t));
        self->finish(t);
      }));
}

void CModuleIAP::finish(const std::shared_ptr<Transaction>& t) {
  std::weak_ptr<CModuleIAP> weak = std::static_pointer_cast<CModuleIAP>(shared_from_this());
  // Started before the store is asked, so that a confirmation given during the call finds a timer
  // to cancel; in the reverse order the timer would start afterwards and run to its end.
  _finishWait = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(weak,
                                                                     [weak] {
                                                                       if (!weak.lock()) return;
                                                                       CToolLog::o()->info(
                                                                           "内购: the store did not confirm the "
                                                                           "finish; the wait ends");
                                                                       CEngine::exitModule(kIapOverlay);
                                                                     }),
                                         FINISH_WAIT_MS);
  if (_productStore) _productStore->finishTransaction(t->identifier);
}

void CModuleIAP::exitOverlay() { CEngine::exitModule(kIapOverlay); }

void CModuleIAP::_onConnectServer(gpu::Event&) {
  std::vector<Kept> pass;
  // The list is moved out first because keep() appends to _notFinishList, which would invalidate
  // the loop's iterators. It also gives each transaction just one try per pass.
  pass.swap(_notFinishList);
  std::string tok = token(), uid = loginUid();
  for (auto& k : pass) {
    if (tok.empty()) {
      keep(k.transaction, k.uid);
      continue;
    }
    if (!k.uid.empty() && k.uid != uid) {
      CToolLog::o()->info("内购: a kept transaction waits for the login it was kept under");
      // Kept again under its old uid, not the current one, so it goes on waiting for the same
      // player.
      keep(k.transaction, k.uid);
      continue;
    }
    post(k.transaction, tok);
  }
}
