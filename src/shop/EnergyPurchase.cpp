/*
 * Splits an energy purchase into two steps: popBuyEnergy picks the one box to show, and
 * _request_recharge_energy does the buying once the price question is confirmed. Both read the
 * account record that CEngine holds under CDataUserInfo. A successful purchase writes a flag into
 * that record, and this flag decides which box the next popBuyEnergy shows.
 */
#include "shop/EnergyPurchase.h"

#include <memory>
#include <string>

#include "common/BuyEnergyBox.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/CAccountInfo.h"
#include "data/DataManagers.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"

namespace {

constexpr const char* kEnergyOverlay = "CModuleNetworkLoading";
constexpr const char* kEnergyAccount = "CDataUserInfo";

int price() { return rt::toInt32(AccountDataManager::Buy_Energy_Info().get("diamond").toNumber()); }

// Accepts a real boolean true and nothing else: a 1 or the text "true" counts as not set.
bool isTrue(const rt::Value& v) { return v.isBool() && v.asBool(); }

}  // namespace

void EnergyPurchase::popBuyEnergy(const std::string& messageID) {
  const std::string key = messageID.empty() ? "BUY_ENERGY_QUESTION" : messageID;
  rt::Value record = CEngine::getData(kEnergyAccount);
  CAccountInfo info;
  info.initWithData(record);
  // Checked before the box is chosen, so a player at the limit is offered neither box; exactly the
  // limit already counts as full.
  if (info.extra("energy").toNumber() >= AccountDataManager::Rechange_Max_Energy) {
    MessageBox::popWithData(CToolLanguage::o()->getLanguageString("BUY_ENERGY_FULL"));
    return;
  }
  if (!record.isObject() || !isTrue(record.get("firstBuyEnergy"))) {
    BuyEnergyBox::popWithData();
    return;
  }
  rt::Value info2 = AccountDataManager::Buy_Energy_Info();
  rt::Value params = rt::Value::object(
      {{"value1", rt::toInt32(info2.get("diamond").toNumber())}, {"value2", rt::toInt32(info2.get("energy").toNumber())}});
  // The callback captures nothing and goes back through CEnergyManager, so an open question does
  // not depend on the lifetime of this object.
  QuestionBox::popWithData(CToolLanguage::o()->getLanguageString(key, params),
                           [] { CEnergyManager::_request_recharge_energy(); });
}

void EnergyPurchase::_request_recharge_energy() {
  rt::Value record = CEngine::getData(kEnergyAccount);
  if (record.get("diamond").toNumber() < price()) {
    NoMoneyDialog::popNoDiamondDialog();
    return;
  }
  CEngine::enterModule(kEnergyOverlay);
  CRemoteCall::o()->request(ROUTE, rt::Value::object(), CRemoteCall::Action([](const rt::Value& reply) {
                              // Taken down before the reply is looked at, so the overlay goes away
                              // on refusal and success alike.
                              CEngine::exitModule(kEnergyOverlay);
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                // The player is told, the general failure text when the server gives none.
                                CToolLog::o()->warn(std::string("EnergyPurchase: ") + ROUTE +
                                                    " was refused: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                return;
                              }
                              // Fetched again, as the record read when the request was sent may
                              // have been replaced by the time the reply comes. With the flag set,
                              // popBuyEnergy moves on from BuyEnergyBox to the price question.
                              rt::Value held = CEngine::getData(kEnergyAccount);
                              if (held.isObject()) held.set("firstBuyEnergy", true);
                              MessageBox::popWithData(CToolLanguage::o()->getLanguageString("BUY_ENERGY_SUC"));
                            }));
}

void installEnergyPurchase() { CEnergyManager::install(std::make_shared<EnergyPurchase>()); }
