// A whole battle in process against the lockstep test server: BattleRun's server, session and trace,
// with the GPU engine and director on the stage, the art runtime on the GPU root, the battle's art and
// tables, and the battle's own modules doing everything from "CModuleBattle" on. Entrusting plays the
// player's turns on the table view once it is built; "CModuleBattleAccount" is the real result module,
// recording what it was entered with and, when a test holds it, ending the battle without its screen
// until release() (so the end gate can be looked at). pixel() reads the composed screen.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BattleRun.h"
#include "artlib/StarlingSwfManager.h"
#include "assets/AssetGroupManager.h"
#include "artlib/Swf.h"
#include "flow/CModuleBattleAccount.h"
#include "flow/CModuleBattleReady.h"
#include "gpu/TextField.h"
#include "kernel/CModuleManager.h"
#include "rt/Sound.h"
#include "support/GpuEngine.h"
#include "ui/VUXDirector.h"
#include "views/BattleAccountView.h"
#include "views/BattleView.h"

class RecordingAccount : public CModuleBattleAccount {
 public:
  rt::Value params;
  int entries = 0;
  bool hold = false;
  // Shows the result screen of a held entry.
  void release() {
    hold = false;
    if (isEnter()) CModuleBattleAccount::onEnter(params);
  }

 protected:
  void onEnter(const rt::Value& p) override {
    params = p;
    ++entries;
    if (!hold) {
      CModuleBattleAccount::onEnter(p);
      return;
    }
    // Held: the battle ends as the result module would end it, and its scene stays on show.
    BattleModuleBase::onEnter(p);
    CEngine::exitModule("CModuleBattle", rt::Value::object({{"notPop", true}}));
  }
};

class FlowRun : public BattleRun {
 protected:
  explicit FlowRun(std::vector<std::string> serverArgs = {}) : BattleRun(std::move(serverArgs)) {}
  void SetUp() override {
    BattleRun::SetUp();
    if (HasFatalFailure()) return;
    starling = makeGpuEngine();
    lockstep->advance(40);
    Swf::init(VUXRootNode::o());
    for (const char* name : {"battlebg", "soldieranim"}) loadContentTable(name);
    bool art = false;
    StarlingSwfManager::o()->loadMultiStarlingSwf({"battle_gate", "battle_normal", "smallcard"},
                                                  [&] { art = true; });
    ASSERT_TRUE(until([&] { return art; }));
    // What the start-up loads for every battle: the movie's shared atlases (castles, blasts, bars).
    bool shared = false;
    AssetGroupManager::o()->enqueueInGroup("BattleMC_battleMovie", {rt::Value("B_others.xml"),
                                                                    rt::Value("B_s_dead.xml"),
                                                                    rt::Value("B_minusAtlas.xml")});
    AssetGroupManager::o()->loadQueue([&](double ratio) { shared = shared || !(ratio < 1); });
    ASSERT_TRUE(until([&] { return shared; }));
    BattleSeams::o().message = [this](const std::string& text) { trace->note("message", text); };
    // The opponent's card pop-up closes on the next turn, as the battle logs are written.
    BattleSeams::o().oppoCardDialog = BattleSeams::defaults().oppoCardDialog;
    // The battle music and the end sounds, ten seconds of silence each.
    for (const char* name : {"battle", "s_win", "s_fail"}) {
      sounds[name] = rt::Sound::fromSamples(std::vector<int16_t>(44100 * 10 * 2));
      CEngine::assetManager()->addSound(name, sounds[name]);
    }
    auto modules = CEngine::sharedEngine()->moduleManager();
    modules->unregister("CModuleBattleAccount");
    account = std::make_shared<RecordingAccount>();
    modules->register_(rt::Value(std::static_pointer_cast<CModuleBase>(account)));
  }
  void TearDown() override {
    if (entrust) entrust->stopEntrust();
    entrust.reset();
    if (entered("CModuleBattleAccount")) CEngine::exitModule("CModuleBattleAccount");
    if (entered("CModuleBattle")) CEngine::exitModule("CModuleBattle", rt::Value::object({{"notPop", true}}));
    gpu::TextField::unregisterBitmapFont("gateEndFont");  // fonts are kept for the process
    starling.reset();
    BattleRun::TearDown();
  }
  static std::shared_ptr<CModuleBase> module(const std::string& name) {
    return CEngine::sharedEngine()->moduleManager()->getModule(name);
  }
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static std::shared_ptr<CModuleBattleReady> ready() {
    return std::dynamic_pointer_cast<CModuleBattleReady>(module("CModuleBattleReady"));
  }
  // Connects, enters the battle and starts entrusting on the table once it is built.
  // before() runs right after the entry.
  void play(const rt::Value& entryParams, bool entrusting = true,
            const std::function<void()>& before = nullptr) {
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
    startScene = VUXDirector::o()->runningScene();
    CEngine::enterModule("CModuleBattle", entryParams);
    if (before) before();
    if (!entrusting) return;
    ASSERT_TRUE(until([&] { return ready()->currentView() != nullptr; }));
    entrust = std::make_shared<EntrustController>();
    entrust->startEntrust(ready()->currentView());
  }
  // Whether the result screen shows (its view built on the running scene).
  bool onResultScreen() const {
    auto view = account->view();
    return view && view->contentMovie() && view->contentMovie()->stage();
  }
  // Waits for the result screen, then leaves it with the back button: the starting scene is back.
  void leaveResult() {
    ASSERT_TRUE(until([&] { return onResultScreen(); })) << trace->text();
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    account->view()->child("backToHallBtn")->dispatchEvent(e);
    EXPECT_FALSE(entered("CModuleBattleAccount"));
    EXPECT_FALSE(entered("CModuleBattle"));
    EXPECT_EQ(VUXDirector::o()->runningScene(), startScene);
    lockstep->advance(100);  // the result scene's GPU half goes a frame later
  }
  // The composed screen's pixels, row by row (0xAARRGGBB each).
  std::string screen() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    cairo_t* cr = cairo_create(s);
    starling->render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    std::string out;
    for (int y = 0; y < 640; ++y)
      out.append(reinterpret_cast<const char*>(cairo_image_surface_get_data(s) +
                                               y * cairo_image_surface_get_stride(s)),
                 960 * 4);
    cairo_surface_destroy(s);
    return out;
  }
  uint32_t pixel(int x, int y) {
    std::string all = screen();
    uint32_t p;
    std::memcpy(&p, all.data() + (size_t(y) * 960 + size_t(x)) * 4, 4);
    return p;
  }

  std::shared_ptr<gpu::Starling> starling;
  std::shared_ptr<RecordingAccount> account;
  std::shared_ptr<IScene> startScene;
  std::map<std::string, std::shared_ptr<rt::Sound>> sounds;
};
