/*
 * Answers a lack of energy, tickets, coins or diamonds with the fitting box. Tickets and coins
 * only get a text, energy is handed to CEnergyManager, and the diamond question carries
 * goToRecharge as its callback.
 */
#include "common/NoMoneyDialog.h"

#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLanguage.h"
#include "ui/ShopServices.h"
#include "ui/VUXDirector.h"

namespace {
std::string text(const char* key) { return CToolLanguage::o()->getLanguageString(key); }
}  // namespace

void NoMoneyDialog::popNoEnergyDialog() { CEnergyManager::popBuyEnergy("NO_ENERGY_TIP"); }

void NoMoneyDialog::popNoTicketDialog() { MessageBox::popWithData(text("NO_TICKET_TIP")); }

void NoMoneyDialog::popNoCoinDialog() { MessageBox::popWithData(text("NO_COIN_TIP")); }

void NoMoneyDialog::popNoDiamondDialog() { QuestionBox::popWithData(text("NO_DIAMOND_TIP"), &goToRecharge); }

void NoMoneyDialog::goToRecharge() {
  if (auto scene = VUXDirector::o()->currentFlashScene()) {
    auto layer = scene->normalLayer();
    if (layer && layer->numChildren() > 0) {
      // Only the bottom child of the normal layer is tested. A shop page found there is switched
      // to its recharge view in place; with no scene, an empty layer or another page, the shop
      // module is entered with the "showRecharge" parameter instead.
      if (auto* shop = dynamic_cast<ShopRechargePage*>(layer->getChildAt(0).get())) {
        shop->showRecharge();
        return;
      }
    }
  }
  CEngine::enterModule(CModules::SHOP, rt::Value::object({{"showRecharge", true}}));
}
