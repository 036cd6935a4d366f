/*
 * Drives the shared engine's states and checks which modules and data each one enters, leaves or
 * destroys, and in what order. The evidence is the log: steps() turns the captured lifecycle lines
 * into short strings and empties the capture, so a call yields what happened since the previous
 * one, and moves() narrows that to entries and exits. Where a state waits for the server, the
 * fixture's session records the request and the test plays the reply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "common/BreakFruitManager.h"
#include "fl/Loader.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "support/LoadedLibraries.h"
#include "support/RemoteCallFixture.h"

using Strings = std::vector<std::string>;

// The states run on the shared engine; what they do is read from the modules' lifecycle log lines.
class CStatesTest : public RemoteCallTest {
 protected:
  // Registrations go in before the suite's first use of the shared engine, so that it is set up
  // with them. What a test leaves entered in that engine is still there for the next one.
  static void SetUpTestSuite() {
    installGameRegistrations();
    CEngine::sharedEngine();
  }
  void TearDown() override {
    // These outlive a test: a leftover xdataDic would change the module CStateFirstGuide picks,
    // and the two flags are static.
    CEngine::assetManager()->removeObject("xdataDic");
    BreakFruitManager::isValid = false;
    BreakFruitManager::hasCommented = false;
    // The login screen's libraries may still be loading: the screen is left and the loads run out.
    if (CEngine::sharedEngine()->moduleManager()->getModule("CModuleLogin")->isEnter())
      CEngine::exitModule("CModuleLogin");
    advance(100);
    forgetLoadedLibraries();
    RemoteCallTest::TearDown();
  }
  // The lifecycle steps logged since the last call, as "enter X", "exit X", "init X", "destroy X".
  Strings steps() {
    // Each prefix ends in a space, which keeps the failure message "进入模块失败" from matching. For
    // example, "进入模块 CModuleLogo" becomes "enter CModuleLogo". States and data modules are logged
    // with the same wording, so they appear here too.
    static const std::pair<std::string, std::string> kinds[] = {
        {"进入模块 ", "enter "}, {"退出模块 ", "exit "}, {"初始化模块 ", "init "}, {"销毁模块 ", "destroy "}};
    Strings out;
    for (const auto& m : messages())
      for (const auto& [prefix, kind] : kinds)
        if (m.rfind(prefix, 0) == 0) out.push_back(kind + m.substr(prefix.size()));
    // Emptying the capture makes the next call start afresh; a logged() check for an earlier
    // message has to come before it.
    lines.clear();
    return out;
  }
  // Only the enter and exit steps.
  Strings moves() {
    // Goes through steps(), so init and destroy lines are discarded as well and cannot be read
    // afterwards.
    Strings out;
    for (const auto& s : steps())
      if (s.rfind("enter ", 0) == 0 || s.rfind("exit ", 0) == 0) out.push_back(s);
    return out;
  }
  static bool isInit(const std::string& module) {
    return CEngine::sharedEngine()->moduleManager()->getModule(module)->isInit();
  }
};

TEST_F(CStatesTest, SimpleStatesEnterAndLeaveTheirModule) {
  // Entry logs the state before its module, exit the module before its state. CStateAutoUpdate
  // differs in that its exit leaves CModuleLoadingAndUpdate entered. Its entry steps also appear
  // in full in the second case, although the logo case had already entered that state.
  struct Case {
    std::string state;
    Strings onEnter, onExit;
  } cases[] = {
      // The logo module moves on to the update state at once.
      {"CStateLogo",
       {"enter CStateLogo", "enter CModuleLogo", "enter CStateAutoUpdate", "enter CModuleLoadingAndUpdate"},
       {"exit CModuleLogo", "exit CStateLogo"}},
      {"CStateAutoUpdate",
       {"enter CStateAutoUpdate", "enter CModuleLoadingAndUpdate"},
       {"exit CStateAutoUpdate"}},
      {"CStateGameInit",
       {"enter CStateGameInit", "enter CModuleGameInit", "enter CModuleNetworkLoading"},
       {"exit CModuleGameInit", "exit CStateGameInit"}},
  };
  for (const auto& c : cases) {
    steps();
    CEngine::enterState(c.state);
    EXPECT_EQ(moves(), c.onEnter);
    advance(10);  // what the entry loads
    steps();
    CEngine::exitState(c.state);
    EXPECT_EQ(moves(), c.onExit);
  }
  advance(100);  // the update module's library loads end
}

TEST_F(CStatesTest, NotLoginEntersLoginAndLeavesItEnteredAfterTheChange) {
  steps();
  CEngine::changeState("CStateNotLogin");
  EXPECT_EQ(moves(), (Strings{"enter CStateNotLogin", "enter CDataAuth", "enter CSystemSetting",
                              "enter CModuleLogin"}));
  // It then started the local notifications' listeners and prepared the task data.
  lines.clear();
  // moves() has already emptied the capture, so the state is entered a second time to have the two
  // messages logged anew.
  CEngine::enterState("CStateNotLogin");
  EXPECT_TRUE(logged("CModuleLocalNotification addEventListener"));
  EXPECT_TRUE(logged("CModuleTask initData"));
  steps();
  CEngine::changeState("CStateInitRole");
  Strings s = moves();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front(), "exit CStateNotLogin");
  // The list also holds the new state's entry steps, so the test counts the forbidden exits
  // instead of comparing the whole.
  for (const char* kept : {"exit CDataAuth", "exit CSystemSetting", "exit CModuleLogin"})
    EXPECT_EQ(std::count(s.begin(), s.end(), kept), 0) << kept;
  CEngine::exitState("CStateInitRole");
}

TEST_F(CStatesTest, InitRoleAsksTheOfferFlagsThenEntersRoleCreation) {
  rt::Settings::o().set("app.version", "1.2.3");
  // The flags follow the reply's truth values: 1 counts as true and a missing field as false. An
  // errcode field clears both, even when it is 0 next to valid and hasCommented set to true; a
  // null reply does the same.
  struct Case {
    rt::Value reply;
    bool isValid, hasCommented;
  } cases[] = {
      {rt::Value::object({{"valid", true}, {"hasCommented", 1}}), true, true},
      {rt::Value::object({{"valid", true}}), true, false},
      {rt::Value::object({{"errcode", 0}, {"valid", true}, {"hasCommented", true}}), false, false},
      {rt::Value::object({{"errcode", 500}, {"errmsg", "x"}}), false, false},
      {nullptr, false, false},
  };
  connect();
  for (const auto& c : cases) {
    // Starts from the opposite of the expected values, so a reply that wrote nothing would fail
    // the checks.
    BreakFruitManager::isValid = !c.isValid;
    BreakFruitManager::hasCommented = !c.hasCommented;
    steps();
    CEngine::changeState("CStateInitRole");
    ASSERT_FALSE(session->sent.empty());
    EXPECT_EQ(session->sent.back().route, "main.breakFruitHandler.isEatable");
    // The version goes out as a number made of its leading part: "1.2.3" is sent as 1.2.
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{\"version\":1.2}");
    // Role creation must wait for the reply, so it may not appear among the steps taken so far.
    Strings before = moves();
    EXPECT_EQ(std::count(before.begin(), before.end(), "enter CModuleRoleInit"), 0);
    ASSERT_TRUE(session->replyLast(c.reply));
    EXPECT_EQ(BreakFruitManager::isValid, c.isValid) << rt::JSON::stringify(c.reply);
    EXPECT_EQ(BreakFruitManager::hasCommented, c.hasCommented) << rt::JSON::stringify(c.reply);
    // Role creation asks for the role under the wait overlay.
    EXPECT_EQ(moves(), (Strings{"enter CModuleRoleInit", "enter CModuleNetworkLoading"}));
    CEngine::exitState("CStateInitRole");
    EXPECT_EQ(moves(), (Strings{"exit CModuleRoleInit", "exit CStateInitRole"}));
  }
}

TEST_F(CStatesTest, InitRoleWithoutASessionClearsTheFlagsAndGoesOn) {
  BreakFruitManager::isValid = BreakFruitManager::hasCommented = true;
  steps();
  CEngine::changeState("CStateInitRole");
  EXPECT_FALSE(BreakFruitManager::isValid);
  EXPECT_FALSE(BreakFruitManager::hasCommented);
  // With no reply to wait for, role creation follows within the same changeState call.
  EXPECT_EQ(moves(),
            (Strings{"enter CStateInitRole", "enter CModuleRoleInit", "enter CModuleNetworkLoading"}));
  EXPECT_TRUE(session->sent.empty());
  CEngine::exitState("CStateInitRole");
}

TEST_F(CStatesTest, FirstGuideChoosesByTheTuningTable) {
  // A comic of exactly true picks CModuleComic, whatever water_di_da says. With comic exactly
  // false, a truthy water_di_da, 1 included, picks CModuleWakeup. The other rows fall to
  // CModuleFirstGuide, among them a missing comic, 0, the string "true" and no table. In the
  // wake-up rows left differs from entered, since the state's exit leaves CModuleFirstGuide there.
  struct Case {
    rt::Value table;
    std::string entered, left;
  } cases[] = {
      {rt::Value::object({{"water_di_da", true}, {"comic", false}}), "CModuleWakeup", "CModuleFirstGuide"},
      {rt::Value::object({{"water_di_da", 1}, {"comic", false}}), "CModuleWakeup", "CModuleFirstGuide"},
      {rt::Value::object({{"water_di_da", true}}), "CModuleFirstGuide", "CModuleFirstGuide"},
      {rt::Value::object({{"water_di_da", true}, {"comic", true}}), "CModuleComic", "CModuleComic"},
      {rt::Value::object({{"water_di_da", false}, {"comic", true}}), "CModuleComic", "CModuleComic"},
      {rt::Value::object({{"water_di_da", false}, {"comic", false}}), "CModuleFirstGuide",
       "CModuleFirstGuide"},
      {rt::Value::object({{"water_di_da", true}, {"comic", 0}}), "CModuleFirstGuide", "CModuleFirstGuide"},
      {rt::Value::object({{"water_di_da", true}, {"comic", "true"}}), "CModuleFirstGuide",
       "CModuleFirstGuide"},
      {rt::Value(), "CModuleFirstGuide", "CModuleFirstGuide"},
  };
  for (const auto& c : cases) {
    CEngine::assetManager()->removeObject("xdataDic");
    // An undefined table stands for an absent one: the key was removed above and is not added
    // back.
    if (!c.table.isUndefined()) CEngine::assetManager()->addObject("xdataDic", c.table);
    steps();
    CEngine::changeState("CStateFirstGuide");
    Strings entered{"enter CStateFirstGuide", "enter " + c.entered};
    // The wake-up scene loads its files under the waiting overlay.
    const bool wakeup = c.entered == "CModuleWakeup";
    if (wakeup) entered.push_back("enter CModuleBlankLoading");
    EXPECT_EQ(moves(), entered) << rt::JSON::stringify(c.table);
    CEngine::exitState("CStateFirstGuide");
    EXPECT_EQ(moves(), (Strings{"exit " + c.left, "exit CStateFirstGuide"})) << rt::JSON::stringify(c.table);
    if (wakeup) CEngine::exitModule("CModuleWakeup");  // it leaves by itself once its dialogue ends
  }
}

TEST_F(CStatesTest, GamingEntersTheResidentModulesAndLeavesThemWithThePlayersData) {
  steps();
  CEngine::changeState("CStateGaming");
  // The home screen shows at once (its art is at hand): under the waiting overlay, then the login
  // leaves and the card-capacity check runs.
  EXPECT_EQ(moves(), (Strings{"enter CStateGaming", "enter CModuleEnergy", "enter CModuleLevelListener",
                              "enter CModuleMainSceneStarling", "enter CModuleNetworkLoading",
                              "exit CModuleNetworkLoading", "exit CModuleLogin", "enter CModuleCardCountsCheck",
                              "enter CModuleNetworkLoading", "exit CModuleNetworkLoading",
                              "enter CModuleSysMsgListener",
                              "enter CModuleTowerReset", "enter CModuleChatListener", "enter CModuleSound",
                              "enter CModuleBattleRecovery", "enter CModuleGetui"}));
  auto& modules = *CEngine::sharedEngine()->moduleManager();
  // moves() filters out init lines, so the notifier is asked directly: entering the state
  // initialises it but does not enter it.
  EXPECT_TRUE(isInit("CModuleSpecialEventNotify"));
  EXPECT_FALSE(modules.getModule("CModuleSpecialEventNotify")->isEnter());

  CEngine::exitState("CStateGaming");
  // Read with steps(), as destruction counts here: each data module is exited, then destroyed,
  // while the notifier, not having been entered, is destroyed without an exit. The list does not
  // mirror the entry: CModuleVipListener and CModuleAchListener appear only here,
  // CModuleCardCountsCheck only there. The state's own exit comes last.
  EXPECT_EQ(steps(), (Strings{"destroy CModuleSpecialEventNotify",
                              "exit CModuleBattleRecovery",
                              "exit CModuleSound",
                              "exit CModuleTowerReset",
                              "exit CModuleSysMsgListener",
                              "exit CModuleVipListener",
                              "exit CModuleAchListener",
                              "exit CModuleMainSceneStarling",
                              "exit CModuleLevelListener",
                              "exit CModuleEnergy",
                              "exit CModuleChatListener",
                              "exit CModuleGetui",
                              "exit CDataCardStatistics",
                              "destroy CDataCardStatistics",
                              "exit CDataDeck",
                              "destroy CDataDeck",
                              "exit CDataUserInfo",
                              "destroy CDataUserInfo",
                              "exit CDataDigInfo",
                              "destroy CDataDigInfo",
                              "exit CDataCards",
                              "destroy CDataCards",
                              "exit CDataStoryProgress",
                              "destroy CDataStoryProgress",
                              "exit CDataStory",
                              "destroy CDataStory",
                              "exit CDataUserVipInfo",
                              "destroy CDataUserVipInfo",
                              "exit CStateGaming"}));
  EXPECT_FALSE(isInit("CModuleSpecialEventNotify"));
  // The next entry initialises the notifier again.
  CEngine::changeState("CStateGaming");
  EXPECT_TRUE(isInit("CModuleSpecialEventNotify"));
  CEngine::exitState("CStateGaming");
}
