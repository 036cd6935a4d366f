// The common start of the feature screens' fixtures: the game registrations, a connected request channel
// on a fresh scripted session client, the sample tables and the texts, the sample art in a bundle of the
// test's own, the display root on the main stage with the system events, the GPU engine when asked, the
// box art loaded and a display-list scene running (the stand-in of the screen the feature is entered
// from); and what such tests read back from a run and do in it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/QuestionBox.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/FixtureReads.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/Pointer.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

class ScreenTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  // What a fixture starts with.
  struct Start {
    std::vector<const char*> tables;   // the sample tables loaded (the texts are read from them)
    std::vector<const char*> samples;  // the sample art files copied into the test's bundle
    std::vector<std::string> libraries{"msgbox.swf"};  // loaded before the scene is pushed
    bool gpu = true;                   // the GPU engine made, its first frame run
    std::function<void()> moreArt;     // puts more files into the bundle, after the samples
    std::function<void()> onGpu;       // runs once the GPU engine's first frame has run
  };

  static void SetUpTestSuite() { installGameRegistrations(); }
  // The log captured, then everything of start; the scene pushed is `base`, the test's own bundle `bundle`.
  void startScreens(const Start& start) {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    for (const char* name : start.tables) loadContentTable(name);
    CToolLanguage::o()->init();
    bundle.emplace();
    for (const char* f : start.samples) bundle->copySample(f);
    if (start.moreArt) start.moreArt();
    forgetLoadedLibraries();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    CSystemEvent::init(VFlashRootNode::o());
    if (start.gpu) {
      starling = makeGpuEngine();
      advance(1000.0 / 60);
      if (start.onGpu) start.onGpu();
    }
    bool done = false;
    CClass::loadSwf(start.libraries, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(10);
  }
  void TearDown() override {
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    starling.reset();
    LogCaptureTest::TearDown();
  }

  // Replaces the module registered under name with a recording one.
  static std::shared_ptr<RecordingModule> recordModule(const std::string& name) {
    return RegisteredModules::record(name);
  }
  static std::shared_ptr<RecordingModule> recorded(const std::string& name) { return module<RecordingModule>(name); }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }

  // The newest request sent on route; null, and a test failure, when there is none.
  const FakeSessionClient::Sent* newestOn(const std::string& route) const {
    for (auto it = session->sent.rbegin(); it != session->sent.rend(); ++it)
      if (it->route == route) return &*it;
    ADD_FAILURE() << "no request on " << route;
    return nullptr;
  }
  // The messages sent on route, in order.
  std::vector<std::string> sentOn(const std::string& route) const { return fixture::sentOn(*session, route); }
  // The texts of the open message boxes (rule boxes too), oldest first.
  static std::vector<std::string> boxes() { return fixture::openBoxTexts(); }
  // The open questions, oldest first.
  static std::vector<std::shared_ptr<QuestionBox>> questions() { return fixture::openQuestions(); }
  // A logged message holds part.
  bool mentions(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  // A press and release on the object's centre.
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    auto r = o->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
    advance(1);
  }

  std::shared_ptr<FakeSessionClient> session;
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
  std::shared_ptr<gpu::Starling> starling;
};
