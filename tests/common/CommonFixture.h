// Fixture of the common boxes' tests: the manual loop, the log, a scripted session client, the display
// root on the main stage, and a bundle of its own with the packed sample art files (loaded on
// request, as the modules that use the boxes do).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "rt/Http.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RemoteCallFixture.h"
#include "ui/VFlashRootNode.h"

class CommonTest : public RemoteCallTest {
 protected:
  void SetUp() override {
    RemoteCallTest::SetUp();
    bundle.emplace();
    for (const char* f : {"msgbox.swf", "loading.swf", "battle_normal.swf"}) bundle->copySample(f);
    forget();
    fl::Stage::main()->addChild(VFlashRootNode::o());
  }
  void TearDown() override {
    forget();
    bundle.reset();
    rt::URLLoader::closeAll();
    RemoteCallTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  // Loads art files the way a module does, and waits for them.
  void load(const std::vector<std::string>& files) {
    bool done = false;
    CClass::loadSwf(files, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
  }
  int above() const { return VFlashRootNode::o()->aboveLayer()->numChildren(); }
  std::shared_ptr<fl::DisplayObject> topBox() const {
    auto layer = VFlashRootNode::o()->aboveLayer();
    return layer->numChildren() ? layer->getChildAt(layer->numChildren() - 1) : nullptr;
  }
  void click(double x, double y) { fl::Stage::main()->click(x, y); }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  // A callback that records its tag in `calls`.
  std::function<void()> record(const std::string& tag) {
    return [this, tag] { calls.push_back(tag); };
  }

  std::optional<LibraryBundle> bundle;
  std::vector<std::string> calls;
  // Points of the sample art (stage coordinates): outside every panel, a panel's confirm (query) or
  // ok (comment) button, its cancel button, the rule box's ok button.
  static constexpr double kOutside[2] = {50, 50};
  static constexpr double kConfirm[2] = {580, 404};
  static constexpr double kCancel[2] = {380, 404};
  static constexpr double kRuleOk[2] = {480, 414};
  static constexpr double kPanel[2] = {300, 200};
};
