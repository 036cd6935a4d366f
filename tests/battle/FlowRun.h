// A whole battle in process against the lockstep test server: BattleRun's server, session and trace,
// with the GPU engine and director on the stage, the art runtime on the GPU root, the battle's art and
// tables, and the battle's own modules doing everything from "CModuleBattle" on. Entrusting plays the
// player's turns on the table view once it is built; a recording "CModuleBattleAccount" keeps what it
// was entered with. pixel() reads the composed screen.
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
#include "artlib/Swf.h"
#include "flow/CModuleBattleReady.h"
#include "gpu/TextField.h"
#include "kernel/CModuleManager.h"
#include "rt/Sound.h"
#include "support/GpuEngine.h"
#include "views/BattleView.h"

class RecordingAccount : public CModuleBase {
 public:
  RecordingAccount() : CModuleBase("CModuleBattleAccount") {}
  rt::Value params;
  int entries = 0;

 protected:
  void onEnter(const rt::Value& p) override {
    params = p;
    ++entries;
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
    StarlingSwfManager::o()->loadMultiStarlingSwf({"battle_gate", "battle_normal", "smallcard"}, [&] { art = true; });
    ASSERT_TRUE(until([&] { return art; }));
    BattleSeams::o().message = [this](const std::string& text) { trace->note("message", text); };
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
  void play(const rt::Value& entryParams, bool entrusting = true, const std::function<void()>& before = nullptr) {
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([&] { return CRemoteCall::o()->isConnected(); }));
    CEngine::enterModule("CModuleBattle", entryParams);
    if (before) before();
    if (!entrusting) return;
    ASSERT_TRUE(until([&] { return ready()->currentView() != nullptr; }));
    entrust = std::make_shared<EntrustController>();
    entrust->startEntrust(ready()->currentView());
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
      out.append(reinterpret_cast<const char*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s)),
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
  std::map<std::string, std::shared_ptr<rt::Sound>> sounds;
};
