// Fixture of the hall's tests: the game registrations, the display root on the main stage, the text
// and tuning tables, the sample hall and box art, a plain layer scene running, a connected request
// channel on the scripted session client, and stand-ins recording the entries of the battle, the
// ladder and arena lobbies, the arena draft, deck editor, deck view and rewards, and the deck overview.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "services/FeatureServices.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/ScriptedSession.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

// Defines a default-constructible module class that records its entries under Name. SetUp installs
// it under the same name, by which entries() finds it.
#define PVP_STAND_IN(Cls, Name)                                   \
  class Cls : public CModuleRecordingPlaceholder {                \
    KESTROVE_CLASS(Cls, CModuleBase, "kestrove.tests")            \
   public:                                                        \
    Cls() : CModuleRecordingPlaceholder(Name) {}                  \
  };
PVP_STAND_IN(BattleStandIn, "CModuleBattle")
PVP_STAND_IN(LadderStandIn, "CModuleHallLadder")
PVP_STAND_IN(ArenaStandIn, "CModuleHallArena")
PVP_STAND_IN(CardGroupStandIn, "CModuleCardGroup")
PVP_STAND_IN(ArenaDrawStandIn, "CModuleArenaDraw")
PVP_STAND_IN(ArenaCardEditStandIn, "CModuleArenaCardEdit")
PVP_STAND_IN(ArenaCardGroupStandIn, "CModuleArenaCardGroup")
PVP_STAND_IN(ArenaRewardStandIn, "CModuleArenaReward")

class PvpTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  // Runs once per suite. A derived fixture with a SetUpTestSuite of its own hides this one and
  // must call it.
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    session = connectScriptedSession();
    bundle.emplace();
    for (const char* f : {"hall.swf", "msgbox.swf"}) bundle->copySample(f);
    // After the copying, so that the loads below read from this test's bundle and not a library
    // kept from an earlier test.
    forgetLoadedLibraries();
    for (const char* name : {"lang_cn", "xdata"}) loadContentTable(name);
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    // The load reports through a callback that writes to this local; advance gives it the time to
    // run before the flag is checked.
    bool done = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    install<BattleStandIn>("CModuleBattle");
    install<LadderStandIn>("CModuleHallLadder");
    install<ArenaStandIn>("CModuleHallArena");
    install<CardGroupStandIn>("CModuleCardGroup");
    install<ArenaDrawStandIn>("CModuleArenaDraw");
    install<ArenaCardEditStandIn>("CModuleArenaCardEdit");
    install<ArenaCardGroupStandIn>("CModuleArenaCardGroup");
    install<ArenaRewardStandIn>("CModuleArenaReward");
    ButtonService::inst()->init();
    // Last, so that requests sent during the set-up don't count in a test's totals.
    session->sent.clear();
  }
  void TearDown() override {
    // The search goes before the lobby and the lobby before the hall; a module not entered is left
    // alone.
    for (const char* m : {"CModuleBattleDouble", "CModuleHallFree", "CModuleHall"})
      if (entered(m)) CEngine::exitModule(m);
    // Lets closings and timers run on while the stage and the bundle still exist.
    advance(1000);
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static std::vector<rt::Value> entries(const std::string& name) {
    auto m = module<CModuleRecordingPlaceholder>(name);
    return m ? m->entries() : std::vector<rt::Value>{};
  }
  // Loads "hall.swf" as the hall does before anything of it is built.
  void loadHallArt() {
    bool done = false;
    CClass::loadSwf({"hall.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    // A failed ASSERT here returns from this helper only; the calling SetUp goes on.
    ASSERT_TRUE(done);
  }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    return requestsTo(*session, route);
  }
  // Clicks the centre of the target's bounds on the stage: 100 by 40 at (20, 30) is clicked at
  // (70, 50). The click goes to that point, not to the object itself.
  static void tap(const std::shared_ptr<fl::DisplayObject>& o) {
    auto b = o->getBounds(fl::Stage::main().get());
    fl::Stage::main()->click(b.x + b.width / 2, b.y + b.height / 2);
  }
  // The texts of the open message boxes.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    // A closed box may still be on the layer, hence the closed() check. A box without a "msg"
    // field is skipped, and the order is that of the layer's children.
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  // Closes every open message box.
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Backwards, since close may take the box off the layer and shift the children after it.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) m->close();
  }
  static std::vector<std::shared_ptr<MessageBox>> boxesOpen() {
    std::vector<std::shared_ptr<MessageBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) out.push_back(m);
    return out;
  }
  static std::string text(const std::string& key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }

  std::shared_ptr<FakeSessionClient> session;
  // Optional, so that SetUp can create it and TearDown drop it at a fixed point, after the loaded
  // libraries are forgotten.
  std::optional<LibraryBundle> bundle;
  // The scene under whatever a test opens; once that has been popped, this one runs again.
  std::shared_ptr<VFlashLayerScene> base;
};
