// Fixture of the friends tests: the game registrations, the display root on the main stage, the text
// table, the sample friends, card and box art, a plain layer scene running and a connected request
// channel on the scripted session client.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "social/CModuleFriend.h"
#include "social/FriendItemBaseData.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

// Each test gets a new session, bundle and base scene from SetUp(). A fixture built on this one
// calls this SetUp() first and this TearDown() last.
class SocialTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // The scripted client goes in before init(), and the test completes the handshake itself, so
    // no server is needed at that address.
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    bundle.emplace();
    for (const char* f : {"friend.swf", "friendItemBase.swf", "cardshow.swf", "card.swf", "msgbox.swf",
                          "fight_request.swf"})
      bundle->copySample(f);
    // Libraries loaded by an earlier test are dropped, so that the class loader reads them from
    // this test's bundle.
    forgetLoadedLibraries();
    for (const char* name : {"lang_cn", "xdata"}) loadContentTable(name);
    // Needs the language table loaded in the line above.
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    // The load is answered from the loop, so done is checked after the loop has run. Message boxes
    // need this library before any test can look at their text.
    bool done = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(1000);
    // Drops whatever the set-up itself sent, so that tests count their own requests only.
    session->sent.clear();
  }
  void TearDown() override {
    // The module is left while the stage, the libraries and the bundle's files still exist; these
    // go afterwards, the files last.
    if (entered(CModuleFriend::NAME)) CEngine::exitModule(CModuleFriend::NAME);
    advance(1000);
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  static std::shared_ptr<CModuleFriend> friends() { return module<CModuleFriend>(CModuleFriend::NAME); }
  // A name that isn't registered gives no module, and the answer is then false.
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static bool overlay() { return entered("CModuleNetworkLoading"); }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Answers the newest request. When two are open, the older one has to be answered by its id on
  // the session.
  bool reply(const char* json) { return session->replyLast(rt::JSON::parse(json)); }
  // The texts of the open message boxes.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // A closed box can still be on the layer for a while, so it is skipped here.
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Runs backwards because a removal shifts the later children down: going forwards, removing
    // index 1 would move the box at 2 to 1 and skip it.
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->removeFromParent(true);
  }
  static std::string text(const std::string& key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }
  static std::vector<std::string> uids(const rt::Value& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i)
      if (auto r = FriendItemBaseData::of(list.at(i))) out.push_back(r->get("uid").toString());
    return out;
  }

  std::shared_ptr<FakeSessionClient> session;
  // Optional so that SetUp() decides when the files are made and TearDown() when they go, after
  // the libraries have been forgotten.
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
};
