// Buying energy with diamonds, behind CEnergyManager: refused at AccountDataManager::Rechange_Max_Energy
// energy or more, the first-purchase box until the account says energy was bought once, else the price
// question. The purchase itself checks the diamonds, asks "main.energyHandler.rechargeEnergy3" under the
// wait overlay and, on success, marks the held account record (firstBuyEnergy). Balances arrive with
// the server's account update.
#pragma once

#include <string>

#include "ui/ShopServices.h"

class EnergyPurchase : public CEnergyManager::Service {
 public:
  static constexpr const char* ROUTE = "main.energyHandler.rechargeEnergy3";
  void popBuyEnergy(const std::string& messageID) override;
  void _request_recharge_energy() override;
};

// Makes EnergyPurchase the game's CEnergyManager service.
void installEnergyPurchase();
