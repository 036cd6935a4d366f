// What the common dialogs use of the shop: the shop's main view (to switch an open shop to its
// recharge page) and the energy purchase. The shop fills these in when it registers; until it does, a
// recording stand-in answers the energy calls, remembering each one. The gift boxes likewise.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The shop's main view as the dialogs see it: a page switch to the recharge offers.
class ShopRechargePage {
 public:
  virtual ~ShopRechargePage() = default;
  virtual void showRecharge() = 0;
};

class CEnergyManager {
 public:
  struct Service {
    virtual ~Service() = default;
    virtual void popBuyEnergy(const std::string& messageID) = 0;
    virtual void _request_recharge_energy() = 0;
  };
  // Remembers every call ("popBuyEnergy NO_ENERGY_TIP", "_request_recharge_energy").
  struct Recorder : Service {
    std::vector<std::string> calls;
    void popBuyEnergy(const std::string& messageID) override { calls.push_back("popBuyEnergy " + messageID); }
    void _request_recharge_energy() override { calls.push_back("_request_recharge_energy"); }
  };

  // The service of the current game (the shop's, or the stand-in); null restores the stand-in.
  static void install(std::shared_ptr<Service> service);
  static Service& service();
  // The stand-in, while it is the service; else null.
  static Recorder* recorder();

  // The energy purchase prompt (an empty messageID is the shop's default question).
  static void popBuyEnergy(const std::string& messageID = "") { service().popBuyEnergy(messageID); }
  // Buys energy with diamonds (or asks for diamonds first).
  static void _request_recharge_energy() { service()._request_recharge_energy(); }
};

// The shop's gift boxes (first recharge, new player, redeem code, issued code). The shop fills them in
// when it registers; until it does, a recording stand-in remembers each pop ("FirstChargeBox.pop",
// "NewerGiftBox.pop", "DHMBox.pop", "SBMBox.pop").
class GiftBoxes {
 public:
  struct Service {
    virtual ~Service() = default;
    virtual void popFirstCharge() = 0;
    virtual void popNewerGift() = 0;
    virtual void popDHM() = 0;
    virtual void popSBM() = 0;
  };
  struct Recorder : Service {
    std::vector<std::string> calls;
    void popFirstCharge() override { calls.push_back("FirstChargeBox.pop"); }
    void popNewerGift() override { calls.push_back("NewerGiftBox.pop"); }
    void popDHM() override { calls.push_back("DHMBox.pop"); }
    void popSBM() override { calls.push_back("SBMBox.pop"); }
  };
  // null restores the stand-in.
  static void install(std::shared_ptr<Service> service);
  static Service& service();
  static Recorder* recorder();
};
