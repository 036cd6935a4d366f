// Fixture of the reward boxes' tests: the manual loop, the log, the game's registrations (the share
// module, the player record), the display root on the main stage, a bundle of its own with the packed
// art files, and the sample tables (cards, levels, texts).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "data/CardDataManager.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "support/ContentTables.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"

class RewardTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    bundle.emplace();
    forget();
    CEngine::sharedEngine();
    for (const char* t : {"cardbase", "cardLevelup", "group", "lang_cn", "playerLevelup"})
      loadContentTable(t);
    CToolLanguage::o()->init();
    fl::Stage::main()->addChild(VFlashRootNode::o());
  }
  void TearDown() override {
    forget();
    bundle.reset();
    rt::URLLoader::closeAll();
    LogCaptureTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  // Copies the packed art files into the test's bundle and loads them, as a module does.
  void load(const std::vector<std::string>& files) {
    for (const auto& f : files) bundle->copySample(f);
    bool done = false;
    CClass::loadSwf(files, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
  }
  static VUXDialogQueue& queue() { return *VUXDialogQueue::o(); }
  static std::shared_ptr<VUXDialogBase> shown() { return VUXDialogQueue::o()->currentDialog(); }
  static int above() { return VFlashRootNode::o()->aboveLayer()->numChildren(); }
  static void tap(double x = 60, double y = 60) { fl::Stage::main()->click(x, y); }
  // Turns the loop a frame at a time until the box on show has its panel in place (its entry is over),
  // or a second has passed; answers whether it came.
  bool entered() {
    for (int ms = 0; ms < 1000; ms += 1) {
      auto box = shown();
      if (box && box->msgboxMC() && box->msgboxMC()->x() == 0 && box->msgboxMC()->y() == 0) return true;
      advance(1);
    }
    return false;
  }
  // Taps the box on show once its tap is armed, then lets its exit run.
  void close(double armed = 0) {
    ASSERT_TRUE(entered());
    advance(armed);
    tap();
    advance(600);
  }
  std::string lastCall() const { return calls.empty() ? "" : calls.back(); }
  // A text field of the box's panel, by a path of child names.
  static std::shared_ptr<fl::TextField> field(const VUXDialogBase& box,
                                              const std::vector<std::string>& path) {
    std::shared_ptr<fl::DisplayObject> at = box.msgboxMC();
    for (const auto& name : path) {
      auto container = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(at);
      at = container ? container->getChildByName(name) : nullptr;
    }
    return std::dynamic_pointer_cast<fl::TextField>(at);
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::function<void()> record(const std::string& tag) {
    return [this, tag] { calls.push_back(tag); };
  }
  static void player(const rt::Value& record) {
    CEngine::enterDataModule("CDataUserInfo");
    CEngine::setData("CDataUserInfo", record);
  }

  std::optional<LibraryBundle> bundle;
  std::vector<std::string> calls;
};
