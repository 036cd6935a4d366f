// Test fixtures of the card faces. FlashFaceTest, for the display-list faces: the game registrations,
// the text table, no guide-level battle, "card.swf" loaded into a bundle of its own, and the log
// collected; the stage and the loaded libraries are emptied after each test. GpuFaceTest, for the GPU
// faces: the game registrations, the text table, the built bundle, and the GPU engine made as start-up
// makes it, with the art libraries' root; nothing loaded yet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "artlib/Swf.h"
#include "assets/CClass.h"
#include "fl/Display.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rewards/FaceRules.h"
#include "rt/Http.h"
#include "support/CardJson.h"
#include "support/ContentTables.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/GpuEngine.h"
#include "support/LogCapture.h"

class FlashFaceTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    bundle.emplace();
    forgetLoadedLibraries();
    CEngine::sharedEngine();
    loadContentTable("lang_cn");
    CToolLanguage::o()->init();
    facerules::setGuideLevelProbe(nullptr);
    bundle->copySample("card.swf");
    bool done = false;
    CClass::loadSwf({"card.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
  }
  void TearDown() override {
    facerules::setGuideLevelProbe(nullptr);
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    rt::URLLoader::closeAll();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::optional<LibraryBundle> bundle;
};

class GpuFaceTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    CEngine::sharedEngine();
    loadContentTable("lang_cn");
    CToolLanguage::o()->init();
    facerules::setGuideLevelProbe(nullptr);
    starling = makeGpuEngine();
    frame();
    Swf::init(VUXRootNode::o());
  }
  void TearDown() override {
    forgetLoadedLibraries();
    starling.reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.5); }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<gpu::Starling> starling;
};
