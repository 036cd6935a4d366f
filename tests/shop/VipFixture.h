// Fixture of the VIP tests: the game registrations, the display root on the main stage, the text,
// VIP and card tables, the sample box and VIP art, a plain layer scene running, a connected request
// channel on the scripted session client, the VIP data record, and stand-ins recording the entries of
// the shop and the card detail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/GameSlot.h"
#include "rt/Json.h"
#include "services/FeatureServices.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"

// Makes a module class that records its entries under a fixed module name. The default constructor
// supplies that name, so install<Cls>() needs no arguments.
#define VIP_STAND_IN(Cls, Name)                        \
  class Cls : public CModuleRecordingPlaceholder {     \
    KESTROVE_CLASS(Cls, CModuleBase, "kestrove.tests") \
   public:                                             \
    Cls() : CModuleRecordingPlaceholder(Name) {}       \
  };
// No semicolon follows, because the macro already ends the class with one.
VIP_STAND_IN(VipShopStandIn, "CModuleShop")
VIP_STAND_IN(VipCardShowStandIn, "CModuleCardShow")

class VipTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  // The registrations are made once for the suite; everything else is built anew for each test.
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // The scripted client is put in place before the channel is initialised, so no real connection
    // is made, and the handshake then completes the connection.
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    bundle.emplace();
    // vip.swf is copied but not loaded below; the libraries of the two boxes and the cards are
    // loaded here.
    for (const char* f : {"vip.swf", "msgbox.swf", "card.swf"}) bundle->copySample(f);
    // Libraries remembered from an earlier test would otherwise be used in place of this bundle's.
    forgetLoadedLibraries();
    VipDataManager::_reset();
    // The tables come before CToolLanguage::init(), which needs the texts of lang_cn.
    for (const char* name : {"lang_cn", "xdata", "vip", "cardbase", "cardLevelup"}) loadContentTable(name);
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    bool done = false;
    CClass::loadSwf({"msgbox.swf", "card.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // The load finishes on the test clock, so time has to be moved on before done is checked.
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    install<VipShopStandIn>("CModuleShop");
    install<VipCardShowStandIn>("CModuleCardShow");
    CEngine::enterDataModule("CDataUserVipInfo");
    CEngine::enterDataModule("CDataUserInfo");
    // Forgets what the setup itself sent, so tests see their own requests.
    session->sent.clear();
  }
  void TearDown() override {
    // The modules are left first, while the stage, the tables and the session they use still
    // exist.
    for (const char* m : {"CModuleVip", "CModuleVipListener"})
      if (entered(m)) CEngine::exitModule(m);
    // The open dialog is taken down before its queue is replaced, so the next test starts with
    // neither.
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    // Lets delayed work run out before the stage is emptied.
    advance(1000);
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    forgetLoadedLibraries();
    VipDataManager::_reset();
    bundle.reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  // A module that does not exist counts as not entered.
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  // Returns a copy, empty when the module is missing, so a result taken earlier does not grow with
  // later entries.
  static std::vector<rt::Value> entries(const std::string& name) {
    auto m = module<CModuleRecordingPlaceholder>(name);
    return m ? m->entries() : std::vector<rt::Value>{};
  }
  // In the order of sending, so back() is the latest request.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Replies to the latest request on the route and gives false when none was sent, so an
  // expectation on the result also proves the request.
  bool answer(const std::string& route, const std::string& json) {
    auto sent = sentTo(route);
    return !sent.empty() && session->reply(sent.back().id, rt::JSON::parse(json));
  }
  // Takes a Value, so a test can set the level as a number, a string or null.
  static void level(const rt::Value& viplevel) {
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", viplevel}}));
  }
  static double heldLevel() { return CEngine::getData("CDataUserVipInfo").get("viplevel").toNumber(); }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // The texts of the open message and question boxes, oldest first.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // A closed box can still be on the layer, so it is passed over. Child order is the order of
    // adding, which puts the oldest first.
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  static std::vector<std::string> questions() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // The same walk for question boxes; an open one is expected to have its msg field.
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed())
        out.push_back(q->content()->getChild<fl::TextField>("msg")->text());
    return out;
  }
  // Searches the captured log for a part of a line, including what was logged during the setup.
  bool mentions(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  static std::string text(const std::string& key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }

  std::shared_ptr<FakeSessionClient> session;
  // Optional so that the bundle is made and dropped at fixed points of SetUp and TearDown, after
  // the libraries loaded from it are forgotten.
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
};
