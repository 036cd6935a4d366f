// Fixture of the story screens' tests: the game registrations, the sample tables (a story table of the
// test's own when asked), the display root on the main stage, a plain scene below the story's, the
// packed sample art in a bundle of the test's own, a connected request channel on the scripted session
// client, and recording stand-ins for the modules the story screens enter.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/GuideService.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "services/FeatureServices.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/Pointer.h"
#include "support/DramaStandIn.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

using StoryRecordingModule = RecordingModule;

class StoryTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    session = FakeSessionClient::installNew();
    CRemoteCall::o()->init("127.0.0.1", 3010);
    session->handshake();
    for (const char* name : {"story", "lang_cn", "xdataDic", "xdata", "playerLevelup", "stagelevelconfig"}) loadContentTable(name);
    CToolLanguage::o()->init();
    bundle.emplace();
    for (const char* f : {"worldmap.swf", "msgbox.swf", "guidepig.swf", "worldmapchapter1.swf", "worldmapchapter2.swf",
                          "worldmapchapter3.swf", "chapterFront.swf"})
      bundle->copySample(f);
    // The story's pictures: chapter backgrounds and head pictures.
    std::filesystem::create_directories(bundle->root() / "asset" / "media");
    for (const auto& e : std::filesystem::directory_iterator(LibraryBundle::builtBundle() / "asset" / "media")) {
      std::string name = e.path().filename().string();
      if (name.rfind("chapterBG", 0) == 0 || name.rfind("card_head_", 0) == 0)
        std::filesystem::copy_file(e.path(), bundle->root() / "asset" / "media" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    forgetLoadedLibraries();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    CSystemEvent::init(VFlashRootNode::o());
    starling = makeGpuEngine();
    advance(1000.0 / 60);
    bool done = false;
    CClass::loadSwf({"msgbox.swf", "guidepig.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    advance(10);
    for (const char* m : {"CModuleWorldMapChapter", "CModuleWorldPrelude"}) recordModule(m);
    DramaStandIn::install();
    CEngine::enterDataModule("CDataStory");
    CEngine::enterDataModule("CDataStoryProgress");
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

  // Replaces the module registered under name with a recording one.
  static std::shared_ptr<RecordingModule> recordModule(const std::string& name) {
    return RegisteredModules::record(name);
  }
  static std::shared_ptr<StoryRecordingModule> recorded(const std::string& name) {
    return std::dynamic_pointer_cast<StoryRecordingModule>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  template <class T>
  static std::shared_ptr<T> module(const std::string& name) {
    return std::dynamic_pointer_cast<T>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  static bool overlayUp() { return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter(); }

  // The guide's recorded step.
  static void guideStep(const std::string& guide, int n) {
    for (int i = 0; i < n; ++i) GuideService::inst()->updateGuide2(guide);
  }
  // Raises the guide to at least the step (a guide already there is left as it is).
  static void guideAtLeast(const std::string& guide, int n) {
    while (n > 0 && !GuideService::inst()->isGuide(guide, n)) GuideService::inst()->updateGuide2(guide);
  }
  // The chapter map's tutorial as a player who has passed it carries it: every guide the chapter's
  // guide script reads at its last step, but those named in keep (which the test sets itself).
  static void passedChapterTutorial(const std::vector<std::string>& keep = {}) {
    static const std::pair<const char*, int> kPassed[] = {
        {"chapt_intro_1", 1}, {"chapt_intro_2", 1}, {"chapt_intro_3", 1}, {"chapt_intro_4", 1},
        {"guide_card", 1}, {"guide_dig", 1}, {"guide_free_fight", 2}, {"gcard_deck_edit", 1},
        {"gcard_upgrade", 1}, {"guide_home_card_btn", 3}, {"guide_home_shop_btn", 1},
        {"gudie_card_up_unlock", 2}, {"guide_card_up_first_in", 1}, {"guide3", 1}, {"guide_first_card", 1},
        {"guide_card_edit_unlock", 1}, {"gudie_shop", 2}, {"guide7_a", 1}, {"guide7_b", 1}, {"guide7_c", 1},
        {"guide5", 2}, {"guide_tower", 2}, {"guide_eight_unlocked", 2}};
    for (auto [guide, n] : kPassed)
      if (std::find(keep.begin(), keep.end(), guide) == keep.end()) guideAtLeast(guide, n);
  }
  // A story table of chapters with the given numbers of stages (three difficulties each).
  static void storyTable(const std::vector<std::pair<int, int>>& chapters) {
    rt::Value rows = rt::Value::array();
    for (auto [chapter, stages] : chapters)
      for (int s = 1; s <= stages; ++s)
        for (int d = 1; d <= 3; ++d)
          rows.push(rt::Value::object({{"id", std::to_string(chapter) + "_" + std::to_string(s) + "_" + std::to_string(d)},
                                       {"bgid", "1"}, {"boss", 0}, {"conditions", "-1"}}));
    CEngine::assetManager()->addObject("story", rows);
    CEngine::exitDataModule("CDataStory");
    CEngine::enterDataModule("CDataStory");
  }
  // A progress row.
  static rt::Value row(int chapter, int stage, int stars, rt::Value isFirstLoad = 1) {
    return rt::Value::object({{"mapStageId", chapter}, {"stageLevelId", stage}, {"passHardType", stars},
                              {"isFirstLoad", isFirstLoad}});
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
  size_t sentCount(const std::string& route) const {
    size_t n = 0;
    for (const auto& s : session->sent) n += s.route == route;
    return n;
  }
  // The texts of the message boxes open on the root's above layer, oldest first.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed() && m->content())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  bool mentions(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  static fl::Point centre(const std::shared_ptr<fl::DisplayObject>& o) {
    auto r = o->getBounds(fl::Stage::main().get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // A press and release on the object's centre.
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::Point p = centre(o);
    tapAt(p.x, p.y);
    advance(1);
  }

  std::shared_ptr<FakeSessionClient> session;
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<VFlashLayerScene> base;
  std::shared_ptr<gpu::Starling> starling;
};
