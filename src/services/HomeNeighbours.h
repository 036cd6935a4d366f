// What the home screen asks of the features it opens, which live beside it: the friendly-fight request
// dialog and the friends module's fight replies, and the special-event checks (services/SpecialEvents.h
// holds the special events' side). The features fill the service in when they are built; until then a recording
// stand-in answers, remembering each call. The home screen's own services to others (the first-recharge
// button, the first energy purchase) are reached through IHomeScreen on the module
// "CModuleMainSceneStarling".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Value.h"

class HomeNeighbours {
 public:
  struct Service {
    virtual ~Service() = default;
    // The friendly-fight request dialog (CXXXFightRequest.inst): opens with the challenger, closes.
    virtual void fightRequestEnter(const rt::Value& friendInfo) = 0;
    virtual void fightRequestExit() = 0;
    // The friends module's answers to the player's own challenge.
    virtual void onGetRefuseRequest() = 0;
    virtual void onGetAgreeRequest() = 0;
    // The special-event module's checks ("CModuleSpecialEvent"): the trigger is handed to the module
    // when it offers ISpecialEventChecks; the entrance check is the home screen's own, so checkEvents
    // asks nothing more.
    virtual void trigerFromClient();
    virtual void checkEvents() {}
  };
  // Remembers every call by name ("fightRequestEnter {json}", "fightRequestExit", ...).
  struct Recorder : Service {
    std::vector<std::string> calls;
    void fightRequestEnter(const rt::Value& friendInfo) override;
    void fightRequestExit() override { calls.push_back("fightRequestExit"); }
    void onGetRefuseRequest() override { calls.push_back("onGetRefuseRequest"); }
    void onGetAgreeRequest() override { calls.push_back("onGetAgreeRequest"); }
    // Recorded, then as the service does.
    void trigerFromClient() override;
    void checkEvents() override;
  };

  // The service of the current game (the features', or the stand-in); null restores the stand-in.
  static void install(std::shared_ptr<Service> service);
  static Service& service();
  // The stand-in, while it is the service; else null.
  static Recorder* recorder();
};

// The home module's operations for other features (on the registered "CModuleMainSceneStarling").
class IHomeScreen {
 public:
  virtual ~IHomeScreen() = default;
  // Takes the first-recharge button off the home screen (the view has none: nothing changes).
  virtual void hideFirstChargeBtn() = 0;
  // Asks "main.energyHandler.checkFirstBuy"; on success the account record's firstBuyEnergy becomes
  // the reply's buyed.
  virtual void checkBuyEnergy() = 0;
  // The home screen's special-event entrance: shown with the record, or hidden (no view: nothing).
  virtual void showSpEnter(const rt::Value& record) = 0;
  virtual void hideSpEnter() = 0;
  // The home view's buttons set again for the unlocks, then its due guide started; false (nothing done)
  // while the home has no view.
  virtual bool refreshButtonsAndStartGuide() { return false; }
};
