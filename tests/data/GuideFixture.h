// Fixture for the guide progress, the feature flags and game initialisation: the data modules over the
// scripted session, the display roots on the stage with the box library loaded, and helpers that answer
// the latest request of a route.
#pragma once

#include <string>

#include "DataFixture.h"
#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "common/BreakFruitManager.h"
#include "common/MessageBox.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashRootNode.h"

class GuideTest : public DataSessionTest {
 protected:
  void SetUp() override {
    DataSessionTest::SetUp();
    forget();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    fl::Stage::main()->addChild(VFlashRootNode::o());
    CClass::loadSwf({"msgbox.swf"});
    advance(10);
  }
  void TearDown() override {
    forget();
    BreakFruitManager::isValid = false;
    DataSessionTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  // Answers the latest request of the route; false when there is none pending.
  bool answer(const std::string& route, const std::string& json) {
    auto sent = sentTo(route);
    return !sent.empty() && session->reply(sent.back().id, rt::JSON::parse(json));
  }
  static bool entered(const std::string& module) {
    return CEngine::sharedEngine()->moduleManager()->getModule(module)->isEnter();
  }
  // The newest box on the root's above layer (null when none).
  static std::shared_ptr<MessageBox> box() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    int n = layer->numChildren();
    return n ? std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(n - 1)) : nullptr;
  }
  static std::string boxText() {
    auto b = box();
    if (!b) return "";
    return std::static_pointer_cast<fl::TextField>(b->content()->getChildByName("msg"))->text();
  }
  static void confirmBox() { box()->close(); }
};
