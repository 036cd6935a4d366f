// Fixture of the check-in tests: the game registrations, the display root on the main stage with a plain
// layer scene running, the packed sample art (the check-in map, boxes, guide pictures, cards), the
// sample tables (the check-in rows of April 2016: 20 rows in a 30-day month), the scripted session
// client, storage of the test's own (analytics, notices), a wall clock at noon on 12 April 2016, and a
// stand-in task module that notes its calls in the shared order of events.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "checkin/CModuleCheckin.h"
#include "checkin/CheckinMapView.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "data/CardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "quests/QuestsModules.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "services/FeatureServices.h"
#include "services/GameInitServices.h"
#include "guide/GuideManager.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/Pointer.h"
#include "support/RegisteredModules.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"

// The order of events that the check-in tests read.
inline std::vector<std::string>& checkinEvents() {
  // Made on first use and shared by every source file that includes this header. It outlives the
  // single test, so the fixture empties it in SetUp.
  static std::vector<std::string> events;
  return events;
}

// The task module as the after-check-in chain sees it: each call is noted and completes at once.
class CheckinTaskStandIn : public CModuleBase, public IDailyTaskStarter {
  KESTROVE_CLASS(CheckinTaskStandIn, CModuleBase, "kestrove.tests")
 public:
  CheckinTaskStandIn() : CModuleBase("CModuleTask") {}
  // Both flags are static, so a test can set them without getting hold of the installed module.
  // They keep their values between tests until SetUp clears them.
  static inline bool newTask = false;  // published tasks wait to be shown
  static inline bool badge = false;    // a fetch brought new tasks this run
  void addFirstTask(std::function<void()> cb) override { done("addFirstTask", cb); }
  // Unlike the other calls that take a callback, this one leaves no note in the order of events;
  // it just answers with an empty object.
  void getDailyTask(std::function<void(const rt::Value&)> cb) override {
    if (cb) cb(rt::Value::object());
  }
  // As the task module: the new-task dialog empties the published tasks; the badge flag stays.
  void showNewTask(std::function<void()> cb) override {
    // Cleared before the callback runs, so a chain that asks hasNewTask() from inside it already
    // gets false and does not show the dialog again.
    newTask = false;
    done("showNewTask", cb);
  }
  bool mhasNewTask() const override { return badge; }
  bool hasNewTask() const override { return newTask; }
  void giveFirstTask(std::function<void()> cb) override { done("giveFirstTask", cb); }
  void giveQISHITask(std::function<void()> cb) override { done("giveQISHITask", cb); }
  void requireTasks(std::function<void()> cb) override { done("requireTasks", cb); }
  void showCurrentTaskFromLocal(std::function<void()> cb) override { done("showCurrentTaskFromLocal", cb); }

 private:
  static void done(const char* what, const std::function<void()>& cb) {
    // The note is made before the callback is called. If the callback of addFirstTask goes on to
    // requireTasks, the events read addFirstTask, requireTasks, in the order the calls were made.
    checkinEvents().push_back(what);
    if (cb) cb();
  }
};

// Takes the place of the card show module and records how it is entered; cardShows() reads those
// entries back.
class CheckinCardShowStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CheckinCardShowStandIn, CModuleBase, "kestrove.tests")
 public:
  CheckinCardShowStandIn() : CModuleRecordingPlaceholder("CModuleCardShow") {}
};

// SetUp builds the whole surroundings of the check-in module but does not enter it; each test does
// that itself. Clock, random source, settings, stage and static flags are global, so a new piece
// of global state set here needs its reset here or in TearDown as well.
class CheckinTest : public LogCaptureTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    session = connectScriptedSession();
    forgetLoadedLibraries();
    // The libraries are read from the built bundle, so this has to be set before the load below.
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    storage = std::filesystem::temp_directory_path() / ("kestrove_checkin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    rt::Settings::o().set("storage", storage.string());
    rt::Settings::o().set("platform", "Android");
    // Months count from 0, so 3 is April. With a fixed clock the results do not depend on the day
    // the tests run.
    rt::setWallClock([] { return rt::localTimeMs(2016, 3, 12, 12); });
    rt::setRandomSource([] { return 0.5; });
    for (const char* t : {"checkin", "lang_cn", "cardbase", "cardLevelup", "group"}) loadContentTable(t);
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    bool done = false;
    CClass::loadSwf({"checkin.swf", "msgbox.swf", "guide.swf", "guidepig.swf", "card.swf"}, nullptr,
                    [&](const rt::ValueList&) { done = true; });
    // At most 100 rounds are given to the load, so a library that never arrives fails the test and
    // does not hang it.
    for (int i = 0; i < 100 && !done; ++i) advance(10);
    EXPECT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(10);
    install<CheckinTaskStandIn>("CModuleTask");
    install<CheckinCardShowStandIn>("CModuleCardShow");
    CEngine::setData("CDataUserInfo", rt::Value::object({{"nickname", "Ayla"}}));
    // Cleared near the end of SetUp, so notes and flags left by an earlier test or by the setup
    // itself are not taken for the test's own.
    checkinEvents().clear();
    CheckinTaskStandIn::newTask = false;
    CheckinTaskStandIn::badge = false;
    IDailyTaskStarter::isTaskShowed = false;
    CBoardFlags::inBoard = false;
    ButtonService::inst()->ladderFightUnlocked(true);
    // Requests sent while the surroundings were built are dropped, so a test counts only those it
    // caused.
    session->sent.clear();
  }
  void TearDown() override {
    // A test that stops in the middle of a guide leaves the screen locked, so the lock is lifted
    // before anything else is taken down.
    GuideManager::inst()->unlock();
    if (entered(CModuleCheckin::NAME)) CEngine::exitModule(CModuleCheckin::NAME);
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    IDailyTaskStarter::isTaskShowed = false;
    CBoardFlags::inBoard = false;
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    fl::Stage::main()->removeChildren();
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    forgetLoadedLibraries();
    rt::setWallClock(nullptr);
    rt::setRandomSource(nullptr);
    std::error_code ec;
    // With an error code passed in, a failed removal does not throw and cannot fail the test.
    std::filesystem::remove_all(storage, ec);
    LogCaptureTest::TearDown();
  }
  // The module is looked up before it is asked, so a name with no module counts as not entered.
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static std::shared_ptr<CModuleCheckin> checkin() { return module<CModuleCheckin>(CModuleCheckin::NAME); }
  static bool overlayUp() { return entered("CModuleNetworkLoading"); }
  static std::vector<rt::Value> cardShows() {
    auto m = module<CModuleRecordingPlaceholder>("CModuleCardShow");
    return m ? m->entries() : std::vector<rt::Value>{};
  }
  bool answer(const std::string& route, const rt::Value& reply) {
    // Replies to the latest request on the route. With none sent it returns false, so a test that
    // checks the result also learns that the request never went out.
    auto sent = requestsTo(*session, route);
    return !sent.empty() && session->reply(sent.back().id, reply);
  }
  bool answer(const std::string& route, const char* json) { return answer(route, rt::JSON::parse(json)); }
  static double april(int day, int hour = 12) { return rt::localTimeMs(2016, 3, day, hour); }
  // A state record of April 2016.
  static rt::Value state(const rt::Value& code, int days, double firstcheckin, double nexttime = 3600000,
                         double checkin = april(12)) {
    // By default the check-in time is noon on 12 April, the same moment the fixed clock shows.
    return rt::Value::object({{"state", code},
                              {"checkin", checkin},
                              {"days", days},
                              {"firstcheckin", firstcheckin},
                              {"nexttime", nexttime}});
  }
  // A callback that notes "callback" in the order of events.
  static rt::Value noting(const char* what = "callback") {
    // The lambda keeps only the pointer, so the text must outlive the callback; a string literal
    // does.
    return rt::Value::function([what](const rt::ValueList&) {
      checkinEvents().push_back(what);
      return rt::Value();
    });
  }
  static std::vector<std::string> boxes() {
    // Collects the texts from the lowest box to the topmost. A box that is closed but still on the
    // layer is left out.
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    // A failed assertion here leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  rt::Value notices() {
    // When nothing was written the file does not exist and the text stays empty. That is not valid
    // JSON, so the caller gets an empty value and no error.
    std::ifstream in(storage / "notifications.json");
    std::stringstream text;
    text << in.rdbuf();
    rt::Value doc;
    return rt::JSON::tryParse(text.str(), doc) ? doc : rt::Value();
  }
  bool loggedWith(const std::string& part) const {
    // Matches any part of a message, for log lines whose full text a test does not want to fix.
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::filesystem::path storage;
  std::shared_ptr<VFlashLayerScene> base;
};
