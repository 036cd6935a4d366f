// Fixture of the tower's tests: the game registrations, the sample tables, the display root on the main
// stage, a display-list scene running (the chapter map's stand-in), the packed sample art in a bundle of
// the test's own, a connected request channel on the scripted session client, the energy purchase's
// recording stand-in, and recording modules for what the tower enters.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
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
#include "ui/ShopServices.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"

using TowerRecordingModule = RecordingModule;

class TowerTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    for (const char* name : {"story", "lang_cn", "xdataDic", "xdata", "playerLevelup", "stagelevelconfig", "cardbase"})
      loadContentTable(name);
    CToolLanguage::o()->init();
    bundle.emplace();
    for (const char* f : {"tower.swf", "msgbox.swf", "loading.swf", "getCard.swf", "cardshow.swf"}) bundle->copySample(f);
    forgetLoadedLibraries();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    CSystemEvent::init(VFlashRootNode::o());
    starling = makeGpuEngine();
    advance(1000.0 / 60);
    bool done = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(10);
    for (const char* m : {"CModuleBattle", "CModuleCardGroup", "CModuleShop"}) recordModule(m);
    CEngine::enterDataModule("CDataStory");
    CEnergyManager::install(nullptr);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 100}}));
    session->sent.clear();
  }
  void TearDown() override {
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    starling.reset();
    LogCaptureTest::TearDown();
  }

  static std::shared_ptr<RecordingModule> recordModule(const std::string& name) {
    return RegisteredModules::record(name);
  }
  static std::shared_ptr<TowerRecordingModule> recorded(const std::string& name) {
    return std::dynamic_pointer_cast<TowerRecordingModule>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  template <class T>
  static std::shared_ptr<T> module(const std::string& name) {
    return std::dynamic_pointer_cast<T>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  static bool doNotDisturb() { return VUXDialogQueue::doNotDisturb(); }
  static std::vector<std::string> energyCalls() {
    auto r = CEnergyManager::recorder();
    return r ? r->calls : std::vector<std::string>{};
  }

  // Answers the last request sent on route.
  void answer(const std::string& route, const rt::Value& reply) {
    for (auto it = session->sent.rbegin(); it != session->sent.rend(); ++it)
      if (it->route == route) {
        session->reply(it->id, reply);
        return;
      }
    ADD_FAILURE() << "no request on " << route;
  }
  void answer(const std::string& route, const char* json) { answer(route, rt::JSON::parse(json)); }
  // The messages sent on route, in order.
  std::vector<std::string> sentOn(const std::string& route) const { return fixture::sentOn(*session, route); }
  // The texts of the open message boxes (rule boxes too), oldest first.
  static std::vector<std::string> boxes() { return fixture::openBoxTexts(); }
  // The open questions, oldest first.
  static std::vector<std::shared_ptr<QuestionBox>> questions() { return fixture::openQuestions(); }
  static std::string questionText(const std::shared_ptr<QuestionBox>& q) {
    auto t = q && q->content() ? q->content()->getChild<fl::TextField>("msg") : nullptr;
    return t ? t->text() : "";
  }
  void confirm(const std::shared_ptr<QuestionBox>& q) { tapOn(q->confirmBtn()); }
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
