/*
 * Checks the engine's registration tables and the static facade in front of its managers. Tests
 * about names, counts and order build a private engine through makeEngine, whereas the facade test
 * and the teardown use CEngine::sharedEngine(). The platform setting comes first, then
 * installGameRegistrations, then the engine, since the set of modules depends on the platform.
 * Failed lookups are observed through the captured log, so the exact message texts are part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Loader.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"
#include "rt/System.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"

namespace {

// A fresh engine (not the shared one), registered for the given platform.
std::unique_ptr<CEngine> makeEngine(const char* platform) {
  rt::Settings::o().set("platform", platform);
  installGameRegistrations();
  auto e = std::make_unique<CEngine>();
  e->init();
  return e;
}

}  // namespace

class CEngineTest : public LogCaptureTest {
 protected:
  // This also runs after tests that used just a private engine, so the call here may be the first
  // use of the shared one. getModule's result is dereferenced unchecked, which relies on each test
  // having installed the registrations.
  void TearDown() override {
    // The login screen's libraries may still be loading: the screen is left and the loads run out.
    if (CEngine::sharedEngine()->moduleManager()->getModule("CModuleLogin")->isEnter())
      CEngine::exitModule("CModuleLogin");
    // Pending loads finish before the library records are dropped, so that none is left to
    // complete in the next test. The base fixture goes down last because the time step still runs
    // under it.
    advance(100);
    forgetLoadedLibraries();
    LogCaptureTest::TearDown();
  }
};

TEST_F(CEngineTest, RegistrationCensusInOrder) {
  auto engine = makeEngine("iOS");
  EXPECT_EQ(engine->stateManager()->registeredNames(),
            (std::vector<std::string>{"CStateNotLogin", "CStateGaming", "CStateInitRole", "CStateAutoUpdate",
                                      "CStateGameInit", "CStateFirstGuide", "CStateLogo"}));
  auto data = engine->dataManager()->registeredNames();
  // Stops the test on a wrong size, since the fixed index 17 and back() below would otherwise read
  // outside a shorter list.
  ASSERT_EQ(data.size(), 20u);
  EXPECT_EQ(data.front(), "CDataAuth");
  EXPECT_EQ(data[17], "CDataPrelude");
  EXPECT_EQ(data.back(), "CDataEventLog");
  auto modules = engine->moduleManager()->registeredNames();
  ASSERT_EQ(modules.size(), 92u);
  EXPECT_EQ(modules.front(), "CModuleVUXPic");
  EXPECT_EQ(modules[33], "CModulFriend");
  EXPECT_EQ(modules[90], "CModuleIAP");
  EXPECT_EQ(modules[91], "CModuleSound");
  // Counting catches a name registered twice as well as a missing one.
  EXPECT_EQ(std::count(modules.begin(), modules.end(), "CModuleBattleGuideReady"), 1);
  // Nothing is initialised or entered by registration.
  for (const auto& n : modules) EXPECT_FALSE(engine->moduleManager()->getModule(n)->isInit()) << n;
  // Registration itself logged no failure.
  for (const auto& m : messages()) EXPECT_EQ(m.find("失败"), std::string::npos) << m;
}

TEST_F(CEngineTest, WithoutIOSThePurchaseModuleIsMissing) {
  auto engine = makeEngine("Android");
  auto modules = engine->moduleManager()->registeredNames();
  // One less than on iOS. Without CModuleIAP at index 90, CModuleSound moves up from 91 to 90 and
  // still ends the list.
  EXPECT_EQ(modules.size(), 91u);
  EXPECT_EQ(modules.back(), "CModuleSound");
  // Drops what the engine setup logged, because the comparison below expects the whole capture to
  // be this single message.
  lines.clear();
  EXPECT_FALSE(engine->moduleManager()->enterModule("CModuleIAP"));
  EXPECT_EQ(messages(), (std::vector<std::string>{"进入模块失败，该模块不存在:CModuleIAP"}));
}

TEST_F(CEngineTest, FriendsModuleIsReachedByItsMisspeltName) {
  auto engine = makeEngine("iOS");
  EXPECT_FALSE(engine->moduleManager()->enterModule("CModuleFriend"));
  // FRIEND has to hold the misspelt name: the next line finds the module by the literal spelling
  // and expects this call to have entered it.
  EXPECT_TRUE(engine->moduleManager()->enterModule(CModules::FRIEND));
  EXPECT_TRUE(engine->moduleManager()->getModule("CModulFriend")->isEnter());
  EXPECT_TRUE(logged("进入模块失败，该模块不存在:CModuleFriend"));
  EXPECT_TRUE(logged("进入模块 CModulFriend"));
  // The battle table's subclass keeps its own name.
  EXPECT_TRUE(engine->moduleManager()->getModule("CModuleBattleReady"));
  EXPECT_TRUE(engine->moduleManager()->getModule("CModuleBattleGuideReady"));
}

TEST_F(CEngineTest, EveryRegisteredNameIsDeclaredInTheSharedConstantsOrUsedLiterally) {
  // The shared constants that name registered objects must match the registrations.
  auto engine = makeEngine("iOS");
  for (const char* name : {CModules::FRIEND,
                           CModules::MAIL,
                           CModules::SHOP,
                           CModules::SHOPB,
                           CModules::CHOOSE_HERO,
                           CModules::TOWER,
                           CModules::ROLEINIT,
                           CModules::CARD_SHOW,
                           CModules::HANDBOOK,
                           CModules::GETCARD,
                           CModules::DRAMA,
                           CModules::STORY_HARD_CHOOSE,
                           CModules::STORY_CHAPTER,
                           CModules::CARD_GROUP,
                           CModules::FIRST_GUIDE,
                           CModules::GAME_INIT,
                           CModules::LOGIN,
                           CModules::USER_INFO,
                           CModules::TASK,
                           CModules::ACTIVE_TASK,
                           CModules::PRELUDE,
                           CModules::SPECIAL_EVENT,
                           CModules::SPECIAL_EVENT_NOTIFY,
                           CModules::SPECIAL_EVENT_AWARD,
                           CModules::MAIN_SCENE_STARLING,
                           CModules::BOSS,
                           CModules::WORLD_MAP})
    EXPECT_TRUE(engine->moduleManager()->getModule(name)) << name;
  // These constants have no module registered under them, even on iOS, so looking them up must
  // yield nothing.
  for (const char* name : {CModules::WORLDCUP_GUESS, CModules::WORLDCUP_ENTRY, CModules::CARD_LIST})
    EXPECT_FALSE(engine->moduleManager()->getModule(name)) << name;
  for (const char* name : {CModules::D_STORY_PROGRESS, CModules::D_USER, CModules::D_WORLDCUP})
    EXPECT_TRUE(engine->dataManager()->hasDataModule(name)) << name;
  for (const char* name : {CModules::STATE_INITROLE, CModules::STATE_GAME_INIT, CModules::STATE_FIRST_GUIDE,
                           CModules::STATE_GAMEING})
    EXPECT_TRUE(engine->stateManager()->hasState(name)) << name;
}

TEST_F(CEngineTest, FacadeGoesThroughTheSharedEngine) {
  rt::Settings::o().set("platform", "iOS");
  installGameRegistrations();
  CEngine* e = CEngine::sharedEngine();
  EXPECT_EQ(CEngine::sharedEngine(), e);
  EXPECT_EQ(CEngine::rootFlashSprite(), nullptr);
  EXPECT_TRUE(std::isnan(e->scaleFactor()));

  CEngine::enterDataModule("CDataUserInfo");
  EXPECT_TRUE(e->dataManager()->getDataModule("CDataUserInfo")->isEnter());
  CEngine::exitDataModule("CDataUserInfo");
  // exitDataModule undoes the initialisation too, not just the entry. After that a known name
  // gives null from getData, while an unregistered one gives undefined.
  EXPECT_FALSE(e->dataManager()->getDataModule("CDataUserInfo")->isInit());
  EXPECT_TRUE(CEngine::getData("CDataUserInfo").isNull());
  EXPECT_TRUE(CEngine::getData("NoSuchData").isUndefined());
  CEngine::setData("NoSuchData", 1);  // nothing happens

  CEngine::enterState("CStateLogo");
  // The logo state's module moves on to the update state at once.
  EXPECT_EQ(e->stateManager()->currentStateName(), "CStateAutoUpdate");
  advance(100);  // the update module's library loads end
  CEngine::changeState("CStateNotLogin");
  EXPECT_EQ(e->stateManager()->currentStateName(), "CStateNotLogin");
  // Leaving this state keeps CModuleLogin entered; the teardown exits it.
  CEngine::exitState("CStateNotLogin");

  auto* sound = CSoundManager::getInstance();
  // Both clips are silent. No time is advanced before stopSound, so the effect has had no chance
  // to run out by itself and the playing() check shows the stop.
  auto bgm = rt::Sound::fromSamples(std::vector<int16_t>(rt::Sound::kRate * 2, 0));
  auto click = rt::Sound::fromSamples(std::vector<int16_t>(rt::Sound::kRate * 2, 0));
  CEngine::playMusic(bgm);
  // Music gets the largest 32-bit signed count, in effect endless looping, while the sound effect
  // below gets a single pass.
  EXPECT_EQ(sound->curMusic().loops, 2147483647);
  EXPECT_DOUBLE_EQ(sound->curMusic().channel->soundTransform().volume, 1);  // no fade-in
  CEngine::playSound(click);
  EXPECT_EQ(sound->curSound().loops, 1);
  EXPECT_DOUBLE_EQ(sound->curSound().channel->startTime(), 0);
  // Kept aside because stopSound empties curSound(), after which the channel could no longer be
  // reached through it.
  auto effect = sound->curSound().channel;
  CEngine::stopSound();
  EXPECT_FALSE(effect->playing());  // at once, no fade
  EXPECT_FALSE(sound->curSound().sound);

  CEngine::assetManager()->addObject("t", 1);
  EXPECT_EQ(CEngine::assetManager()->getObject("t"), rt::Value(1));
}
