// Test fixture for the tutorial overlays: the display root on the main stage, "guide.swf",
// "guidepig.swf" and the dialogue art "drama.swf" loaded from the packed bundle, a grey button under the
// whole stage that counts the presses reaching it, and the button sounds recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "assets/CClass.h"
#include "fl/Display.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "rt/System.h"
#include "support/GuideProbe.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/Pointer.h"
#include "support/RecordedSounds.h"
#include "ui/VFlashRootNode.h"

class GuideTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    CEngine::sharedEngine();
    sounds = std::make_shared<RecordedSounds>(std::initializer_list<const char*>{"s_click"});
    rt::setAudioSink(sounds);
    fl::Stage::main()->addChild(VFlashRootNode::o());
    below = std::make_shared<fl::Sprite>();
    below->graphics().beginFill(0x808080);
    below->graphics().drawRect(0, 0, 960, 640);
    below->graphics().endFill();
    below->addEventListener(fl::MouseEvent::MOUSE_DOWN, count);
    VFlashRootNode::o()->normalLayer()->addChild(below);
    bool loaded = false;
    CClass::loadSwf({"guide.swf", "guidepig.swf", "drama.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    LogCaptureTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.5); }
  // A red box of w x h at (x, y) in parent.
  static std::shared_ptr<fl::Sprite> box(const std::shared_ptr<fl::DisplayObjectContainer>& parent, double x,
                                         double y, double w, double h) {
    auto b = std::make_shared<fl::Sprite>();
    b->graphics().beginFill(0xFF0000);
    b->graphics().drawRect(0, 0, w, h);
    b->graphics().endFill();
    b->setX(x);
    b->setY(y);
    parent->addChild(b);
    return b;
  }

  std::shared_ptr<RecordedSounds> sounds;
  std::shared_ptr<fl::Sprite> below;
  int pressesBelow = 0;
  rt::EventListener count = [this](rt::Event&) { ++pressesBelow; };
};
