// Test fixture for the home screen: the game registrations, the GPU engine with the art runtime, the
// sample home libraries loaded from the built bundle, a connected request channel on the scripted
// session client, a wall clock set by the test (zone fixed by the test main), and the log collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "data/ButtonService.h"
#include "game/Registrations.h"
#include "gpu/Touch.h"
#include "home/BgItem.h"
#include "home/CModuleMainSceneStarling.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "services/FeatureServices.h"
#include "services/HomeNeighbours.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXNode.h"

class HomeTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    rt::setWallClock([this] { return base + rt::Loop::main().now(); });
    setLocalTime(10, 0);
    CEngine::sharedEngine();
    // The story map stands in: the home screen only enters it (its overlay would hold the touches).
    CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleWorldMap"));
    CEngine::sharedEngine()->moduleManager()->register_(
        rt::Value(std::make_shared<CModuleRecordingPlaceholder>("CModuleWorldMap")));
    // So does the mailbox: the menu only enters it (its overlay would hold the touches).
    CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleMail"));
    CEngine::sharedEngine()->moduleManager()->register_(
        rt::Value(std::make_shared<CModuleRecordingPlaceholder>("CModuleMail")));
    // So does the prologue, which the globe's story entry opens (its loads would outlive the test).
    CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleWorldPrelude"));
    CEngine::sharedEngine()->moduleManager()->register_(
        rt::Value(std::make_shared<CModuleRecordingPlaceholder>("CModuleWorldPrelude")));
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    for (const char* name : {"lang_cn", "xdataDic", "events"}) loadContentTable(name);
    CToolLanguage::o()->init();
    stage = fl::Stage::main();
    stage->addChild(VFlashRootNode::o());
    starling = makeGpuEngine();
    frame();
    Swf::init(VUXRootNode::o());
    BgEarth::resetLimits();
    HomeNeighbours::install(nullptr);
    // The compose screens the globe's chooser enters stand in too (their start-up would outlive the test).
    for (const char* name : {"CModuleFragment", "CModuleDecomposeStarling"}) {
      CEngine::sharedEngine()->moduleManager()->unregister(rt::Value(name));
      CEngine::sharedEngine()->moduleManager()->register_(
          rt::Value(std::make_shared<CModuleRecordingPlaceholder>(name)));
    }
  }
  void TearDown() override {
    if (holder) holder->removeFromParent(true);
    holder.reset();
    forgetLoadedLibraries();
    starling.reset();
    stage.reset();
    rt::setWallClock(nullptr);
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  static constexpr double kFrameMs = 1000.0 / 30 + 0.5;
  void frame() { advance(kFrameMs); }
  // Frames until ms have passed (the last one may end up to a frame early: never past ms).
  void frames(double ms) {
    double t = 0;
    for (; t + kFrameMs <= ms; t += kFrameMs) frame();
    if (ms - t > 0) advance(ms - t);
  }
  void setLocalTime(int hours, int minutes, int seconds = 0) {
    base = rt::localTimeMs(2026, 4, 11, hours, minutes, seconds, 0) - rt::Loop::main().now();
  }
  void loadLibrary(const std::string& name) {
    bool done = false;
    StarlingSwfManager::o()->loadStarlingSwf(name, [&] { done = true; });
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done) << name;
  }
  // The common library and the look's library, held, and the look chosen for the widgets.
  void loadLook() {
    loadLibrary(CModuleMainSceneStarling::COMMON_LIBRARY);
    auto home = homeModule();
    ASSERT_TRUE(home);
    home->showDayOrNight();
    for (int i = 0; i < 200 && !StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::crtStarlingAsset()); ++i)
      frame();
  }
  static std::shared_ptr<CModuleMainSceneStarling> homeModule() {
    return std::dynamic_pointer_cast<CModuleMainSceneStarling>(
        CEngine::sharedEngine()->moduleManager()->getModule(CModuleMainSceneStarling::NAME));
  }
  // A plain container on the GPU root for the objects under test.
  std::shared_ptr<gpu::Sprite> onStage() {
    if (!holder) {
      holder = std::make_shared<gpu::Sprite>();
      VUXRootNode::o()->addChild(holder);
    }
    return holder;
  }
  // A press, moves and release at stage points, one frame apart.
  void press(double x, double y) {
    stage->mouseDown(x, y);
    frame();
  }
  void move(double x, double y) {
    stage->mouseMove(x, y);
    frame();
  }
  void release(double x, double y) {
    stage->mouseUp(x, y);
    frame();
  }
  size_t entries(const std::string& module) const {
    size_t n = 0;
    for (const auto& m : messages()) n += m == "进入模块 " + module;
    return n;
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }

  double base = 0;
  std::shared_ptr<FakeSessionClient> session;
  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<gpu::Starling> starling;
  std::shared_ptr<gpu::Sprite> holder;
};
