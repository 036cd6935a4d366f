/*
 * Connects the game's classes to the engine. Three callbacks each take a CEngine and fill one of
 * its managers: states, data modules or modules. The one function outside the unnamed namespace
 * hands these callbacks to CEngine and sets the process-wide hooks for tracing, native extensions,
 * the device identifier and sounds. Nothing is registered while the callbacks are being handed
 * over; that happens when the engine calls them with itself as the argument. The module callback
 * also installs the card faces, purchases and guides before it registers its classes.
 */
#include "game/Registrations.h"

#include "achievement/CModuleAchListener.h"
#include "achievement/CModuleAchViewerStarling.h"
#include "assets/AssetGroupManager.h"
#include "battle/BattleModules.h"
#include "tutorial/BeforeGuideControllers.h"
#include "guide/CModuleChooseHero.h"
#include "tutorial/StoryGuides.h"
#include "views/SmallCardFace.h"
#include "model/BattleConsts.h"
#include "bridges/BridgesModules.h"
#include "cards/CardFacesService.h"
#include "checkin/CModuleCheckin.h"
#include "board/CModuleBoard.h"
#include "cards/CardsModules.h"
#include "detail/CModuleCardShow.h"
#include "detail/CardDetailFaces.h"
#include "upgrade/CModuleCardUpgraderStarling.h"
#include "select/CModuleEventCardSelect.h"
#include "workshop/CModuleDecomposeStarling.h"
#include "workshop/CModuleFragment.h"
#include "hero/CModuleHeroCardEdit.h"
#include "hero/CModuleHeroCardUpgrade.h"
#include "handbook/CModuleHandbook.h"
#include "common/LoadingModules.h"
#include "common/ScrollSelector.h"
#include "data/DataModules.h"
#include "ext/NativeSupport.h"
#include "extensions/MACAddress.h"
#include "game/CStates.h"
#include "game/Kestrove.h"
#include "home/HomeModules.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDeviceIdentify.h"
#include "kernel/CToolLog.h"
#include "kernel/KernelModules.h"
#include "kernel/ManufacturerUtils.h"
#include "profile/ProfileModules.h"
#include "rewards/FaceRules.h"
#include "pvp/PvpModules.h"
#include "quests/QuestsModules.h"
#include "rt/ExtensionContext.h"
#include "rt/Runtime.h"
#include "session/SessionModules.h"
#include "shop/ShopModules.h"
#include "shop/EnergyPurchase.h"
#include "shop/ShopGiftBoxes.h"
#include "social/FriendFightDialogs.h"
#include "social/SocialModules.h"
#include "startup/CModuleLogin.h"
#include "dig/CModuleDig.h"
#include "events/CModuleSpecialEvent.h"
#include "events/SpecialEvtNotifyView.h"
#include "events/SpecialEvtAwardView.h"
#include "worldboss/CModuleBoss.h"
#include "worldboss/CModuleWorldBossRank.h"
#include "tower/CModuleGetCard.h"
#include "tower/CModuleTower.h"
#include "startup/CModuleRoleInit.h"
#include "startup/StartupModules.h"
#include "story/StoryModules.h"

namespace {

// The fold over the comma operator runs register_ strictly from left to right, so the order of the
// template arguments is the registration order: registerStates<A, B>(m) calls m.register_<A>() and
// then m.register_<B>(). The two templates below work the same way for their managers.
template <class... C>
void registerStates(CStateManager& m) {
  (m.register_<C>(), ...);
}
template <class... C>
void registerData(CDataManager& m) {
  (m.register_<C>(), ...);
}
template <class... C>
void registerModules(CModuleManager& m) {
  (m.register_<C>(), ...);
}

// Dereferences the engine's state manager, so the manager has to exist by the time the engine
// makes this call. The same holds for the data and module callbacks.
void onRegisterGameState(CEngine& engine) {
  registerStates<CStateNotLogin, CStateGaming, CStateInitRole, CStateAutoUpdate, CStateGameInit,
                 CStateFirstGuide, CStateLogo>(*engine.stateManager());
}

// A new data class has to be added to this list to be registered here; its place in the list
// decides when its turn comes.
void onRegisterDataModule(CEngine& engine) {
  registerData<CDataAuth, CDataUserInfo, CDataModuleDuel, CDataDeck, CDataCards, CHeroCard,
               CDataStoryProgress, CDataCardStatistics, CDataStory, CSystemSetting, CDataLadderMyScore,
               CDataDeviceInfo, CDataBoard, CDataPublicConfig, CDataDigInfo, CDataWorldCup, CDataUserVipInfo,
               CDataPrelude, CDataLoginLevel, CDataEventLog>(*engine.dataManager());
}

// The install calls come first, so what they set up is in place before the first module class is
// registered.
void onRegisterModule(CEngine& engine) {
  installCardFaces();
  installCardDetailFaces();
  installSmallCardFace();
  installEnergyPurchase();
  installGiftBoxes();
  installFriendFights();
  installStoryGuides();
  beforeguide::installPreludeGuides();
  // The probe captures nothing and reads the battle parameters anew at each call, so its answer
  // follows the current battle and not the one at install time. The checks run in order and stop
  // at the first failure: parameters that are no object, or a battleType that is missing or held
  // as text, give false before asNumber is reached.
  facerules::setGuideLevelProbe([] {
    rt::Value params = BattleParams::params();
    return params.isObject() && params["battleType"].isNumber() &&
           params["battleType"].asNumber() == CBattleConsts::GuideLevel;
  });
  auto& m = *engine.moduleManager();
  // This list is the same on each platform. A class that depends on the platform belongs below it,
  // as CModuleIAP does.
  registerModules<
      CModuleVUXPic, CModuleBattleMovie, CModuleBattleRecovery, CModuleLogin, CModuleConnectServer,
      CModuleMainSceneStarling, CModuleBattle, CModuleBattleSingle, CModuleBattleDouble, CModuleCardGroup,
      CModuleCardShow, CModulePlayerInfo, CModuleEditSignature, CModuleLevelListener, CModuleBlankLoading,
      CModuleNetworkLoading, CModuleBattleAccount, CModuleCardLib, CModuleBattleReady, CModuleBattleLoading,
      CModuleCardEdit, CModuleWorldMap, CModuleWorldMapChapter, CModuleAchListener, CModuleMail,
      CModuleEnergy, CModuleAchViewerStarling, CModuleScrollSelector, CModuleCheckin, CModuleSysMsgListener,
      CModuleHardChoose, CModuleBoard, CModuleShareWeibo, CModuleFriend, CModuleHeroCardEdit,
      CModuleCardUpgraderStarling, CModuleShop, CModuleRoleInit, CModuleHeroCardUpgrade, CModuleTower,
      CModuleHall, CModuleHallFree, CModuleHallLadder, CModuleHallLadderRank, CModuleHallLadderReward,
      CModuleMenu, CModuleTowerReset, CModuleCardCountsCheck, CModuleHandbook, CModuleGetCard, CModuleDrama,
      CModuleBattleGuide, CModuleBattleGuideLoading, CModuleBattleGuideReady, CModuleFirstGuide,
      CModuleGameInit, CModuleLoadingAndUpdate, CModuleLocalNotification, CModulePushNotification,
      CModuleLogo, CModuleUserInfo, CModuleWakeup, CModuleBattleRule, CModuleChat, CModuleChatListener,
      CModuleTask, CModuleChooseHero, CModuleFragment, CModuleDecomposeStarling, CModuleActiveTask,
      CModuleDig, CModuleMemWarn, CModuleUmengPay, CModuleVip, CModuleVipListener, CModulePrelude,
      CModuleGetui, CModuleEventCardSelect, CModuleArenaDraw, CModuleArenaCardEdit, CModuleHallArena,
      CModuleArenaCardGroup, CModuleArenaReward, CModuleSpecialEvent, CModuleSpecialEventNotify,
      CModuleSpecialEventAward, CModuleShopB, CModuleBoss, CModuleWorldBossRank, CModuleComic>(m);
  // On other manufacturer types CModuleIAP is not registered by this function, so code that enters
  // it has to allow for that. CModuleSound follows on every platform and is the last one
  // registered here.
  if (ManufacturerUtils::getManufacturerType() == ManufacturerUtils::TYPE_IOS) m.register_<CModuleIAP>();
  m.register_<CModuleSound>();
}

}  // namespace

void installGameRegistrations() {
  // The native sides of the extensions, their trace lines in the game's log, and the device-identifier
  // extension as the kernel's identifier source on iOS.
  rt::setTraceSink([](const std::string& level, const std::string& text) {
    // Lines traced while the runtime is being torn down are dropped here, before the log singleton
    // is reached or a script value is built.
    if (rt::Runtime::current().tearingDown()) return;
    // The position in this table is passed on as the log flag, so "DEBUG" prints with 0 and
    // "ERROR" with 3. Reordering the names would change the flag of each line.
    static const char* const levels[] = {"DEBUG", "INFO", "WARN", "ERROR"};
    int flag = CToolLog::_ERRORFLAG;
    // The comparison is exact. A level that is not in the table, such as "warn" in lower case,
    // matches nothing and keeps the error flag set above, so an unknown level is printed as an
    // error.
    for (int i = 0; i < 4; ++i)
      if (level == levels[i]) flag = i;
    CToolLog::o()->_print(flag, rt::Value::array({rt::Value(text)}));
  });
  ext::registerNativeExtensions();
  // The lambda builds a MACAddress each time the kernel asks; no identifier is read at this point.
  CToolDeviceIdentify::setNativeIdentifier([] { return MACAddress().GetMACAddress(); });
  // The callbacks are told apart by position: states, data modules, modules. They share one
  // signature, so a swapped pair would still compile.
  CEngine::installRegistrations({onRegisterGameState, onRegisterDataModule, onRegisterModule});
  // Sounds loaded on demand go through asset groups.
  AssetGroupManager::installSoundGroups();
  installEngineHooks();
}
