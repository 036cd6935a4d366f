// Fixture of the achievement tests: the game registrations on the GPU engine, the packed sample art
// (the achievement, box and guide libraries, the GPU art "ach_item"), a small achievement table with its
// texts, a plain layer scene running, the scripted session client connected, and analytics written to a
// storage folder of the test's own.
//
// The table: 101 (type "0": 100 coins, 10 diamonds, title 1), 102 ("0": 2 tickets), 124 ("3": 400
// coins), 130 ("1": no currency, title 5), 131 ("1": 20 diamonds), 140 ("2": 50 coins).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "assets/CClass.h"
#include "assets/JsonManager.h"
#include "common/BreakFruitManager.h"
#include "common/RewardBoxMsg.h"
#include "data/AchDataManager.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/Pointer.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"

// Builds the world in which the achievement tests run and takes it down again. Set-up connects the
// scripted session, points the settings at the sample bundle and a private storage folder,
// installs the table and its texts, loads the box and guide libraries and pushes a plain base
// scene. Tests then enter a module, answer its requests by route and let frames pass. Much of this
// state sits in shared instances and static flags, so tear-down resets it for the next test.
inline rt::Value achRow(int id, const char* type, int coin, int ticket, int diamond, int title) {
  return rt::Value::object({{"achievementid", id},
                            {"type", type},
                            {"description", "ACH_DESC_" + std::to_string(id)},
                            {"rewardcoin", coin},
                            {"rewardldt", ticket},
                            {"rewarddiamond", diamond},
                            {"rewardtitleid", title}});
}

class AchievementTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    session = connectScriptedSession();
    // Libraries kept from an earlier test are dropped before the bundle is named, so this test
    // loads its own.
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    // The process id keeps test processes that run side by side out of each other's analytics
    // file.
    storage = std::filesystem::temp_directory_path() / ("kestrove_ach_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    rt::Settings::o().set("storage", storage.string());
    // The GPU art manager is made before the platform is named, so that it reads the PNG form of the art.
    StarlingSwfManager::o();
    rt::Settings::o().set("platform", "Android");
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", 0, "App Store");
    Swf::init(VUXRootNode::o());
    // A title id of -1 stands for a row without a title. 101 carries two currencies and a title,
    // so one claim exercises several rewards.
    table({achRow(101, "0", 100, 0, 10, 1), achRow(102, "0", 0, 2, 0, -1), achRow(124, "3", 400, 0, 0, -1),
           achRow(130, "1", 0, 0, 0, 5), achRow(131, "1", 0, 0, 20, -1), achRow(140, "2", 50, 0, 0, -1)});
    loadContentTable("lang_cn");
    rt::Value lang = JsonManager::o()->getJson("lang_cn", true);
    // Without a usable language table the texts start from an empty array, so that the pushes
    // below have a list to add to.
    if (!lang.isArray()) lang = rt::Value::array();
    for (int id : {101, 102, 124, 130, 131, 140})
      lang.push(rt::Value::object({{"langid", "ACH_DESC_" + std::to_string(id)}, {"lang_cn", "desc" + std::to_string(id)}}));
    for (int id : {1, 5}) lang.push(rt::Value::object({{"langid", "TITLE_" + std::to_string(id)}, {"lang_cn", "title" + std::to_string(id)}}));
    CEngine::assetManager()->addObject("lang_cn", lang);
    // The language tool is made anew after the table is stored; an instance from before would not
    // know the added texts.
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    // The flag is static and decides whether 124 takes part, so each test starts with the offer
    // off.
    BreakFruitManager::isValid = false;
    bool done = false;
    CClass::loadSwf({"msgbox.swf", "guide.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 100 && !done; ++i) frame();
    // A load that has not finished after 100 frames fails the set-up here.
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    frame();
    // Requests sent during set-up are dropped, so the tests count only their own.
    session->sent.clear();
  }
  void TearDown() override {
    // Modules still entered are left first, while the scenes and data they use exist; one that a
    // test has already left is skipped.
    for (const char* m : {"CModuleAchViewerStarling", "CModuleAchListener"})
      if (auto mod = module(m); mod && mod->isEnter()) CEngine::exitModule(m);
    for (int i = 0; i < 3; ++i) frame();
    // The dialog queue is shared, so a box left open would be taken for the next test's.
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    StarlingSwfManager::o()->disposeStarlingSwf("ach_item", true);
    AchDataManager::_reset();
    BreakFruitManager::isValid = false;
    CToolLanguage::resetInstance();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // break the tear-down.
    std::filesystem::remove_all(storage, ec);
    GpuEngineTest::TearDown();
  }
  static void table(std::vector<rt::Value> rows) {
    rt::Value t = rt::Value::array();
    for (auto& r : rows) t.push(r);
    CEngine::assetManager()->addObject("achievement", t);
    // The manager is reset after the new rows are stored, so that nothing it took from the
    // previous table lives on.
    AchDataManager::_reset();
  }
  template <class M = CModuleBase>
  static std::shared_ptr<M> module(const std::string& name) {
    // Null when no module has this name or when it is not an M.
    return std::dynamic_pointer_cast<M>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  static bool overlayUp() { return module("CModuleNetworkLoading")->isEnter(); }
  void settle() {
    // Gives up after 100 frames without failing, so a test that needs the overlay gone checks that
    // itself.
    for (int i = 0; i < 100 && overlayUp(); ++i) frame();
    frame();
  }
  // Replies to the latest request on the route and returns false when none was sent, so asserting
  // on the result also proves that the request went out.
  bool answer(const std::string& route, const rt::Value& reply) {
    auto sent = requestsTo(*session, route);
    return !sent.empty() && session->reply(sent.back().id, reply);
  }
  // Reads the file afresh on each call and returns the event names in the order written; a file
  // that does not exist yet gives an empty list.
  std::vector<std::string> analytics() const {
    std::ifstream in(storage / "analytics.jsonl");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "event") events.push_back(v["arguments"][0].toString());
    return events;
  }
  static std::shared_ptr<VUXDialogBase> shownBox() { return VUXDialogQueue::o()->currentDialog(); }
  // Waits for the box on show to finish its entry, taps it, and lets its exit run.
  void closeBox() {
    for (int i = 0; i < 60; ++i) frame();
    tapAt(60, 60);
    for (int i = 0; i < 30; ++i) frame();
  }
  // Enters the achievement screen and answers its two requests.
  void openScreen(const rt::Value& info, const rt::Value& progress) {
    session->sent.clear();
    CEngine::enterModule("CModuleAchViewerStarling");
    frame();
    // Both requests must be out after a single frame. A failed assertion leaves only this helper,
    // and the calling test goes on, so callers still check that the view exists.
    ASSERT_TRUE(answer("main.userAchievementHandler.getUserAchievementInfo2", info));
    ASSERT_TRUE(answer("main.userAchievementHandler.getUserAchProgressInfo", progress));
    settle();
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::filesystem::path storage;
  std::shared_ptr<VFlashLayerScene> base;
};
