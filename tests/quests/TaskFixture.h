// Fixture of the bounty task tests: the game registrations, the display root on the main stage, the text
// and "dailytask" tables, the sample task and box art loaded, a plain layer scene running, a connected
// request channel on the scripted session client and a fresh task module listening on it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "quests/QuestsModules.h"
#include "quests/TaskConfigHelper.h"
#include "quests/TaskDialogs.h"
#include "quests/TaskViews.h"
#include "rt/Json.h"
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

class TaskTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    bundle.emplace();
    for (const char* f : {"task.swf", "msgbox.swf"}) bundle->copySample(f);
    forgetLoadedLibraries();
    for (const char* name : {"lang_cn", "dailytask"}) loadContentTable(name);
    CToolLanguage::o()->init();
    TaskConfigHelper::resetInstance();
    CSystemEvent::init(VFlashRootNode::o());
    bool done = false;
    CClass::loadSwf({"msgbox.swf", "task.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    install<CModuleTask>(CModuleTask::NAME);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(1000);
    session->sent.clear();
  }
  void TearDown() override {
    if (entered(CModuleTask::NAME)) CEngine::exitModule(CModuleTask::NAME);
    advance(1000);
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  static std::shared_ptr<CModuleTask> tasks() { return module<CModuleTask>(CModuleTask::NAME); }
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static bool overlay() { return entered("CModuleNetworkLoading"); }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Answers the last request, which must have gone to route.
  bool answer(const std::string& route, const char* json) {
    if (session->sent.empty() || session->sent.back().route != route) {
      ADD_FAILURE() << "the last request did not go to " << route;
      return false;
    }
    return session->replyLast(rt::JSON::parse(json));
  }
  // The texts of the open message boxes.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  // The dialog the queue shows, as D (null when none or another kind).
  template <class D>
  static std::shared_ptr<D> shownDialog() {
    return std::dynamic_pointer_cast<D>(VUXDialogQueue::o()->currentDialog());
  }
  static std::string ids(const rt::Value& list) {
    std::string out;
    for (const rt::Value& t : list.items()) out += (out.empty() ? "" : ",") + t.get("taskid").toString();
    return out;
  }
  // Taps the dialog on show (a click event on it).
  static void tapDialog() {
    auto d = VUXDialogQueue::o()->currentDialog();
    ASSERT_TRUE(d);
    fl::MouseEvent click(fl::MouseEvent::CLICK);
    d->dispatchEvent(click);
  }

  std::shared_ptr<FakeSessionClient> session;
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
};
