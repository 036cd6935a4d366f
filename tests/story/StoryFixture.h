// Fixture of the story screens' tests: the screens' common start (the GPU engine with it, a plain scene
// below the story's) with the chapter backgrounds and head pictures in the test's bundle (a story table of
// the test's own when asked), and recording stand-ins for the modules the story screens enter.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MessageBox.h"
#include "data/GuideService.h"
#include "fl/TextField.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "services/FeatureServices.h"
#include "support/DramaStandIn.h"
#include "support/ScreenFixture.h"

using StoryRecordingModule = RecordingModule;

class StoryTest : public ScreenTest {
 protected:
  void SetUp() override {
    Start start;
    start.tables = {"story", "lang_cn", "xdataDic", "xdata", "playerLevelup", "stagelevelconfig"};
    start.samples = {"worldmap.swf",         "msgbox.swf",           "guidepig.swf",         "guide.swf",
                     "worldmapchapter1.swf", "worldmapchapter2.swf", "worldmapchapter3.swf", "chapterFront.swf"};
    start.moreArt = [this] {
      // The story's pictures: chapter backgrounds and head pictures.
      std::filesystem::create_directories(bundle->root() / "asset" / "media");
      for (const auto& e : std::filesystem::directory_iterator(LibraryBundle::builtBundle() / "asset" / "media")) {
        std::string name = e.path().filename().string();
        if (name.rfind("chapterBG", 0) == 0 || name.rfind("card_head_", 0) == 0)
          std::filesystem::copy_file(e.path(), bundle->root() / "asset" / "media" / name,
                                     std::filesystem::copy_options::overwrite_existing);
      }
    };
    start.libraries = {"msgbox.swf", "guidepig.swf", "guide.swf"};  // the guide pictures and the hand
    startScreens(start);
    if (HasFatalFailure()) return;
    for (const char* m : {"CModuleWorldMapChapter", "CModuleWorldPrelude"}) recordModule(m);
    DramaStandIn::install();
    CEngine::enterDataModule("CDataStory");
    CEngine::enterDataModule("CDataStoryProgress");
    session->sent.clear();
  }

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
    if (auto sent = newestOn(route)) session->reply(sent->id, reply);
  }
  size_t sentCount(const std::string& route) const {
    size_t n = 0;
    for (const auto& s : session->sent) n += s.route == route;
    return n;
  }
  static fl::Point centre(const std::shared_ptr<fl::DisplayObject>& o) {
    auto r = o->getBounds(fl::Stage::main().get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
};
