// Test fixture for the battle flow: the bridges' fixture (scripted session, wall clock, seeded random,
// storage, registrations, text table) with the GPU engine and director on the stage, the art runtime on
// the GPU root, the packed bundle as the application's files and the battle's tables. The channel is
// connected; requests wait until the test answers them (answer()). `events` records the battle's bus
// events in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "artlib/Swf.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "model/BattleConsts.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/BridgesFixture.h"
#include "support/ContentTables.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDirector.h"

class FlowTest : public BridgesTest {
 protected:
  void SetUp() override {
    BridgesTest::SetUp();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    fl::Stage::main()->addChild(VFlashRootNode::o());
    starling = makeGpuEngine();
    frame();
    Swf::init(VUXRootNode::o());
    for (const char* name : {"battlebg", "soldieranim", "cardbase", "cardLevelup", "group", "elemental"})
      loadContentTable(name);
    connect();
    for (const char* name : {"KBattleShowFlashLayer", "KBattleHideFlashLayer", "KBattleHideStarlingLayer",
                             "KBattleNetCommandComplete", "onDuelStart", "KEvent_Battle_End_Error"}) {
      eventListeners.emplace_back([this, name](gpu::Event&) { events.push_back(name); });
      CEventBus::sharedBus()->addEventListener(name, eventListeners.back());
    }
  }
  void TearDown() override {
    for (const char* name : {"CModuleBattle", "CModuleBattleRecovery"})
      if (entered(name)) CEngine::exitModule(name, rt::Value::object({{"notPop", true}}));
    frames(2);                                            // a popped scene's GPU half goes a frame later
    gpu::TextField::unregisterBitmapFont("gateEndFont");  // fonts are kept for the process
    forgetLoadedLibraries();
    starling.reset();
    BridgesTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.5); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Loads the gate's and the table's art libraries.
  void loadArt() {
    bool done = false;
    StarlingSwfManager::o()->loadMultiStarlingSwf({"battle_gate", "battle_normal", "smallcard"},
                                                  [&] { done = true; });
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done);
  }
  // The GPU art, then the table's and the skills' symbol libraries.
  void loadTableArt() {
    loadArt();
    if (HasFatalFailure()) return;
    bool done = false;
    CClass::loadSwf({"battle_normal.swf", "battle_skill.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done);
  }
  static std::shared_ptr<CModuleBase> module(const std::string& name) {
    return CEngine::sharedEngine()->moduleManager()->getModule(name);
  }
  template <class T>
  static std::shared_ptr<T> moduleAs(const std::string& name) {
    return std::dynamic_pointer_cast<T>(module(name));
  }
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  size_t sentCount(const std::string& route) const {
    size_t n = 0;
    for (const auto& s : session->sent) n += s.route == route;
    return n;
  }
  // Answers the oldest request on route still waiting.
  bool answer(const std::string& route, const rt::Value& body) {
    for (const auto& s : session->sent)
      if (s.route == route && s.id && session->reply(s.id, body)) return true;
    return false;
  }
  // A duel record for the server's reply: mine player1, four cards each, lives as given.
  static rt::Value duelRecord(int myLife = 100, int theirLife = 100) {
    rt::Value duel = rt::JSON::parse(R"({"duelid": "d1", "myPlayerName": "player1", "currentRound": 0,
      "battleType": 1,
      "player1": {"name": "player1", "nickname": "me", "level": 7, "remainSoldierNum": 10, "cardList": [
        {"cardid": 1011, "thumbnail": "card_thumb_1011.png", "originpic": "card_1011.png", "groupid": 1,
         "groupid2": 2, "elementalid": 1, "rarity": 2, "soldierid": 1, "heroid": 2},
        {"cardid": 10011, "groupid": 1, "elementalid": 2, "rarity": 3, "soldierid": 9},
        {"cardid": 10021, "groupid": 3, "elementalid": 3, "rarity": 1},
        {"cardid": 10031, "groupid": 2, "elementalid": 4, "rarity": 4}]},
      "player2": {"name": "player2", "nickname": "them", "level": 9, "remainSoldierNum": 10, "cardList": [
        {"cardid": 10041, "thumbnail": "t2.png"}, {"cardid": 10051}, {"cardid": 10061}, {"cardid": 1012}]}})");
    duel["player1"].set("life", myLife);
    duel["player2"].set("life", theirLife);
    return duel;
  }
  size_t sceneCount() const { return VUXDirector::o()->sceneStack().size(); }

  std::shared_ptr<gpu::Starling> starling;
  std::vector<gpu::EventListener> eventListeners;
  std::vector<std::string> events;
};
