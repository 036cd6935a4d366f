/*
 * Turns one server push body into one analytics record, picked by its "key" text. The listener
 * lives from enter to exit, and the same _onMsg member is handed to both the add and the remove
 * call, so it must not be reassigned in between.
 */
#include "bridges/CModuleUmengPay.h"

#include "extensions/UmengameManager.h"

void CModuleUmengPay::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CRemoteCall::o()->addEventListener("umengMessage", _onMsg);
}

void CModuleUmengPay::onExit(const rt::Value& params) {
  CRemoteCall::o()->removeEventListener("umengMessage", _onMsg);
  CModuleBase::onExit(params);
}

int CModuleUmengPay::paySource(const rt::Value& body) {
  // A source of 0 counts as unset: {source: 0, channel: "alipay"} goes on to the channel and gives
  // ALIPAY, while {source: 7} returns 7 without a range test.
  if (body.has("source") && !body["source"].isNullish() && body["source"].toInt() != 0)
    return body["source"].toInt();
  rt::Value channel = body["channel"];
  if (channel.isString() && channel.asString() == "App Store") return UmengamePaySource::APPSTORE;
  if (channel.isString() && channel.asString() == "alipay") return UmengamePaySource::ALIPAY;
  // Reached when the channel is absent, is no text, or differs from both names, even in letter
  // case.
  return 100;
}

void CModuleUmengPay::_onUmengMsg(const rt::Value& data) {
  if (data.isNullish()) return;
  rt::Value key = data["key"];
  // A key that is no text becomes an empty one, which matches no branch below.
  std::string k = key.isString() ? key.asString() : std::string();
  if (k == "pay") {
    UmengameManager::pay(data["rmb"].toNumber(), paySource(data), data["diamond"].toNumber());
  } else if (k == "bonus") {
    bool admin = data["reason"].isString() && data["reason"].asString() == "admin";
    UmengameManager::bonus(data["diamond"].toNumber(),
                           admin ? UmengameBonusSource::DEVELOPER : UmengameBonusSource::GAMEREWARD);
  } else if (k == "buy") {
    UmengameManager::buy(data["reason"].isNullish() ? rt::Value("") : rt::Value(data["reason"].toString()), 1,
                         data["diamond"].toNumber());
  } else if (k == "payForItem") {
    UmengameManager::payForItem(
        data["rmb"].toNumber(), paySource(data),
        data["itemname"].isNullish() ? rt::Value("") : rt::Value(data["itemname"].toString()),
        data["amount"].toInt(), data["price"].toNumber());
  }
}
