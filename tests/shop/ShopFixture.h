// Fixture of the shop tests: the game registrations, the GPU engine and the display root, the built
// sample content, the text and configuration tables, the box art, a plain layer scene running, a
// connected request channel on the scripted session client, the player record, and stand-ins for the
// card-capacity check (recording toBlock) and the home screen (counting hideFirstChargeBtn).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/CardCountsCheckService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/GameSlot.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "shop/CModuleShop.h"
#include "shop/ShopMainView.h"
#include "services/HomeNeighbours.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"

class ShopCountsStandIn : public CModuleBase, public CardCountsCheckService::Blocker {
  KESTROVE_CLASS(ShopCountsStandIn, CModuleBase, "kestrove.tests")
 public:
  ShopCountsStandIn() : CModuleBase("CModuleCardCountsCheck") {}
  // Keeps the calls in order instead of the last value, so a test can tell a block still pending,
  // {true}, from one released afterwards, {true, false}.
  void toBlock(bool v) override { calls.push_back(v); }
  std::vector<bool> calls;
};

class ShopHomeStandIn : public CModuleBase, public IHomeScreen {
  KESTROVE_CLASS(ShopHomeStandIn, CModuleBase, "kestrove.tests")
 public:
  ShopHomeStandIn() : CModuleBase("CModuleMainSceneStarling") {}
  // Counts instead of setting a flag, so a second hide for the same claim would show up as 2.
  void hideFirstChargeBtn() override { ++hidden; }
  void checkBuyEnergy() override {}
  void showSpEnter(const rt::Value&) override {}
  void hideSpEnter() override {}
  int hidden = 0;
};

class ShopTest : public GpuEngineTest, protected RegisteredModules {
 protected:
  // gtest calls this once per suite, not per test; a fixture derived from this one inherits it, so
  // the registrations run once for each suite in the binary.
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    Swf::init(VUXRootNode::o());
    // The fake session is installed before the channel is initialised and shaken hands with;
    // requests then end in its sent list and replies come from answer.
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    for (const char* name : {"lang_cn", "xdata", "xdataDic", "cardbase"}) loadContentTable(name);
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    bool done = false;
    // The load finishes in a later frame, through the callback. The loop gives it at most 100
    // frames, and the assertion then fails the test instead of letting it hang; after a fatal
    // failure in SetUp gtest skips the test body but still runs TearDown.
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 100 && !done; ++i) frame();
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    install<ShopCountsStandIn>("CModuleCardCountsCheck");
    install<ShopHomeStandIn>("CModuleMainSceneStarling");
    CEngine::enterDataModule("CDataUserInfo");
    level(20);
    // A static of the class, so a value set by one test would otherwise carry over into the next.
    CModuleShop::showLuck = false;
    // Comes last, so that the counts from sentTo hold only what the test itself causes, not
    // requests made while setting up.
    session->sent.clear();
  }
  void TearDown() override {
    // CModuleShopB goes first because it can be open over CModuleShop. Shops a test has already
    // closed are skipped.
    for (const char* m : {"CModuleShopB", "CModuleShop"})
      if (shop(m)->isEnter()) CEngine::exitModule(m);
    for (int i = 0; i < 3; ++i) frame();
    // The open dialog is taken off the display before its queue is dropped on the next line;
    // dropping the queue alone would not detach it.
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    StarlingSwfManager::o()->disposeStarlingSwf("smallcard", true);
    CSystemEvent::reset();
    forgetLoadedLibraries();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleShop> shop(const std::string& name = "CModuleShop") {
    return module<CModuleShop>(name);
  }
  static bool overlayUp() { return module("CModuleNetworkLoading")->isEnter(); }
  static std::vector<bool> blocks() { return module<ShopCountsStandIn>("CModuleCardCountsCheck")->calls; }
  static int hiddenChargeButtons() { return module<ShopHomeStandIn>("CModuleMainSceneStarling")->hidden; }
  // The record passed here holds just the level and the uid; a test that needs balances or luck
  // sets or sends its own.
  static void level(int l) {
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", l}, {"uid", 2001}}));
  }

  // Returns copies, in sending order, of the requests logged since session->sent was last cleared.
  // Clear the log first when a count should cover one step only.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Replies to the newest request on the route: after two requests, the first stays unanswered.
  // Returns false when nothing was sent there, and the JSON is not parsed in that case.
  bool answer(const std::string& route, const std::string& json) {
    auto sent = sentTo(route);
    return !sent.empty() && session->reply(sent.back().id, rt::JSON::parse(json));
  }
  // Turns frames until the condition holds (at most two seconds of frames); answers it.
  template <class F>
  bool until(F condition) {
    // The condition is tested before each frame and once more for the result, so one that becomes
    // true on the sixtieth frame still counts, and one already true turns no frame. It is
    // therefore called again after it first holds and must bear that.
    for (int i = 0; i < 60 && !condition(); ++i) frame();
    return condition();
  }
  // Enters a shop and turns frames until its package list is asked or its screen is up.
  void enter(const std::string& name, const rt::Value& params = nullptr) {
    CEngine::enterModule(name, params);
    // Stops at whichever comes first. The request log is searched as a whole, so a package-list
    // request from an earlier entry also ends the wait unless the log was cleared.
    until([&] { return !sentTo(CModuleShop::SELL_ROUTE).empty() || shop(name)->mainView(); });
  }
  // Answers the package list and lets the scene's push finish.
  void list(const std::string& json) {
    answer(CModuleShop::SELL_ROUTE, json);
    for (int i = 0; i < 30; ++i) frame();
  }
  // The texts of the open message and question boxes, oldest first.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) {
      // Presence on the layer is not enough: boxes already closed are left out, as are message
      // boxes without a msg field.
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
      // The "? " prefix lets one list hold both kinds, so a comparison fails if a question appears
      // where a plain message was expected.
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed())
        out.push_back("? " + q->content()->getChild<fl::TextField>("msg")->text());
    }
    return out;
  }
  static std::shared_ptr<QuestionBox> question() {
    // Searches from the top child down, so the newest open question wins; null when there is none.
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) return q;
    return nullptr;
  }
  // Dispatches straight to the object, with no pointer position or hit test, so a covered button
  // reacts too. The object must not be null.
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }
  // Plain substring search over the captured log lines; the gift box tests use it to check that
  // codes are not written to the log.
  bool loggedWith(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<FakeSessionClient> session;
  // The scene at the bottom of the director's stack; the shop's scene is pushed over it.
  std::shared_ptr<VFlashLayerScene> base;
};
