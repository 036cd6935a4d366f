/*
 * Each state is a pair of hooks that enter and leave named modules through CEngine. The base class
 * is called first on entry and last on exit, so the state's own work lies inside the base's. Most
 * hooks are fixed lists; the role state waits for a server reply before entering its module, and
 * the first-guide state chooses its module from the tuning table.
 */
#include "game/CStates.h"

#include "assets/JsonManager.h"
#include "bridges/BridgesModules.h"
#include "common/BreakFruitManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "quests/QuestsModules.h"

namespace {

// A copy of the tuning table "xdataDic" (null when it is not loaded).
rt::Value xdataDic() { return JsonManager::o()->getJson("xdataDic"); }

// Stricter than truthy(): the value must be a real boolean. A number 1 is not exactly true, and a
// missing entry is neither exactly true nor exactly false, which gives the first-guide choice a
// third case.
bool exactly(const rt::Value& v, bool b) { return v.isBool() && v.asBool() == b; }

// The result is null, after a warning, both when the manager gives no module of that name and when
// the module is of another type, so callers must test it.
template <class M>
std::shared_ptr<M> runningModule(const std::string& name) {
  auto m = std::dynamic_pointer_cast<M>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  if (!m) CToolLog::o()->warn("module not available: " + name);
  return m;
}

}  // namespace

// ---- CStateLogo ------------------------------------------------------------------------------------------

void CStateLogo::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  CEngine::enterModule("CModuleLogo");
}

void CStateLogo::onExit(const rt::Value& params) {
  CEngine::exitModule("CModuleLogo");
  CStateBase::onExit(params);
}

// ---- CStateAutoUpdate ------------------------------------------------------------------------------------

void CStateAutoUpdate::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  CEngine::enterModule("CModuleLoadingAndUpdate");
}

// ---- CStateNotLogin --------------------------------------------------------------------------------------

void CStateNotLogin::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  CEngine::enterDataModule("CDataAuth");
  CEngine::enterDataModule("CSystemSetting");
  CEngine::enterModule("CModuleLogin");
  // These two modules are looked up, not entered, by this state. If one is not available its step
  // is skipped with a warning, and login goes on.
  if (auto notification = runningModule<CModuleLocalNotification>("CModuleLocalNotification"))
    notification->addEventListener();
  if (auto task = runningModule<CModuleTask>(CModules::TASK)) task->initData();
}

// ---- CStateInitRole --------------------------------------------------------------------------------------

void CStateInitRole::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  // The version is sent as one number, so a three-part version such as "2.3.1" cannot arrive
  // whole.
  double version = rt::parseFloat(CUpdateManager::getApplicationVersionNumber());
  // Role creation is entered inside the reply action, after both flags are set, so the module
  // finds them settled. An "errcode" reply clears both flags and still enters the module: a failed
  // check closes the offer without stopping the player.
  CRemoteCall::o()->request("main.breakFruitHandler.isEatable", rt::Value::object({{"version", version}}),
                            CRemoteCall::Action([](const rt::Value& reply) {
                              if (reply.has("errcode")) {
                                BreakFruitManager::isValid = false;
                                BreakFruitManager::hasCommented = false;
                              } else {
                                BreakFruitManager::isValid = reply.get("valid").truthy();
                                BreakFruitManager::hasCommented = reply.get("hasCommented").truthy();
                              }
                              CEngine::enterModule(CModules::ROLEINIT);
                            }));
}

void CStateInitRole::onExit(const rt::Value& params) {
  CEngine::exitModule(CModules::ROLEINIT);
  CStateBase::onExit(params);
}

// ---- CStateGameInit --------------------------------------------------------------------------------------

void CStateGameInit::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  CEngine::enterModule(CModules::GAME_INIT);
}

void CStateGameInit::onExit(const rt::Value& params) {
  CEngine::exitModule(CModules::GAME_INIT);
  CStateBase::onExit(params);
}

// ---- CStateFirstGuide ------------------------------------------------------------------------------------

void CStateFirstGuide::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  rt::Value table = xdataDic();
  rt::Value comic = table.get("comic");
  // With "water_di_da" truthy, a "comic" of false gives the wake-up scene. A "comic" of true gives
  // the comic whatever "water_di_da" holds. Anything else, such as "comic" false without
  // "water_di_da", gives the first guide.
  if (table.get("water_di_da").truthy() && exactly(comic, false)) {
    CEngine::enterModule("CModuleWakeup");
  } else if (exactly(comic, true)) {
    CEngine::enterModule("CModuleComic");
  } else {
    CEngine::enterModule(CModules::FIRST_GUIDE);
  }
}

void CStateFirstGuide::onExit(const rt::Value& params) {
  // The choice made on entry is not stored; the table is read again. A change of "comic" in
  // between would make this leave a different module from the one entered.
  if (exactly(xdataDic().get("comic"), true)) {
    CEngine::exitModule("CModuleComic");
  } else {
    CEngine::exitModule(CModules::FIRST_GUIDE);
  }
  CStateBase::onExit(params);
}

// ---- CStateGaming ----------------------------------------------------------------------------------------

void CStateGaming::onEnter(const rt::Value& params) {
  CStateBase::onEnter(params);
  for (const char* name :
       {"CModuleEnergy", "CModuleLevelListener", CModules::MAIN_SCENE_STARLING, "CModuleSysMsgListener",
        "CModuleTowerReset", "CModuleChatListener", "CModuleSound", "CModuleBattleRecovery", "CModuleGetui"})
    CEngine::enterModule(name);
  // The notifier is initialised rather than entered, so its counterpart on exit is destroyModule,
  // not exitModule.
  CEngine::initModule(CModules::SPECIAL_EVENT_NOTIFY);
}

void CStateGaming::onExit(const rt::Value& params) {
  CEngine::destroyModule(CModules::SPECIAL_EVENT_NOTIFY);
  // These are the same nine names as in onEnter, in a different order. A module added to one list
  // must be added to the other, or it stays entered after the game state ends.
  for (const char* name : {"CModuleBattleRecovery", "CModuleSound", "CModuleTowerReset",
                           "CModuleSysMsgListener", CModules::MAIN_SCENE_STARLING, "CModuleLevelListener",
                           "CModuleEnergy", "CModuleChatListener", "CModuleGetui"})
    CEngine::exitModule(name);
  // The data modules go after the modules above, so those can still reach the player's data while
  // they leave. onEnter enters none of these eight; they are entered elsewhere.
  for (const char* name : {"CDataCardStatistics", "CDataDeck", "CDataUserInfo", "CDataDigInfo", "CDataCards",
                           CModules::D_STORY_PROGRESS, "CDataStory", "CDataUserVipInfo"})
    CEngine::exitDataModule(name);
  CStateBase::onExit(params);
}
