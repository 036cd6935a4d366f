// The chapter map's guide script: one pass as a table of (chapter, stage, level, guide steps) against
// what it shows (intro drama, message box, guide clip at its frame and place, pointing rectangle) and
// the guide steps after it; the guided first battle after the chapter 1 intro; the clips' handlers,
// which drop their own listeners and free the map; the first-task step; the eight-card check; and a
// chapter without records. Then the feature guides: the tower hand, the dig pointer's map shift by chapter,
// and the free-battle lobby with the clip its close shows once.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "quests/QuestsModules.h"
#include "guide/GestureView.h"
#include "guide/GuideManager.h"
#include "guide/TipEffectManager.h"
#include "support/GuideProbe.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/LevelItem.h"
#include "story/StoryData.h"
#include "story/StoryModules.h"
#include "story/WorldMapChapterFrontView.h"
#include "story/WorldMapChapterView.h"
#include "ui/ShopServices.h"

namespace {

using Steps = std::vector<std::pair<const char*, int>>;

class ChapterGuideTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    loadContentTable("chapterIncomeConfig");
    loadContentTable("drama");
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value(CModuleWorldMapChapter::NAME));
    manager->template register_<CModuleWorldMapChapter>();
    for (const char* m : {"CModuleDifficultChoose", "CModuleBattle", "CModuleShop", "CModuleCardGroup",
                          "CModuleHallFree", "CModuleBlankLoading"})
      recordModule(m);
    CEnergyManager::install(nullptr);
    ShopMainMenuTip::data(rt::Value::object());
    TipEffectManager::removeAllTipEffects();
    ButtonService::inst()->init();
    IDailyTaskStarter::isTaskShowed = false;
    rt::Settings::o().set("storage", bundle->root().string());
    rt::Settings::o().set("platform", "Android");
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
    user(10);
  }
  void TearDown() override {
    TipEffectManager::removeAllTipEffects();
    IDailyTaskStarter::isTaskShowed = false;
    StoryTest::TearDown();
  }
  static void user(int level) {
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", level}, {"energy", 30}}));
  }
  static std::shared_ptr<WorldMapChapterView> view() {
    return module<CModuleWorldMapChapter>(CModuleWorldMapChapter::NAME)->mainView();
  }
  static std::shared_ptr<fl::MovieClip> guide5() {
    return std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  }
  // Chapters before the newest done; the newest up to its newest stage.
  static rt::Value progress(int chapter, int newest) {
    rt::Value rows = rt::Value::array();
    const int stages[] = {0, 18, 17, 17};
    for (int c = 1; c < chapter; ++c)
      for (int s = 1; s <= stages[c]; ++s) rows.push(row(c, s, 3));
    for (int s = 1; s <= newest; ++s) rows.push(row(chapter, s, 1));
    return rows;
  }
  // A player past the chapter tutorial but for the guides named in steps, which stand at their steps
  // (fresh: no guide done at all but those).
  static void guides(const Steps& steps, bool fresh = false) {
    std::vector<std::string> keep;
    for (auto [g, n] : steps) keep.push_back(g);
    if (!fresh) passedChapterTutorial(keep);
    for (auto [g, n] : steps) guideAtLeast(g, n);
  }
  void open(int chapter, int stage) {
    CEngine::setData("CDataStoryProgress", progress(chapter, stage));
    GuideProbe::hand(1).hide();  // a hand shown after the entry is this pass's
    CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", chapter}}));
    advance(100);
    ASSERT_TRUE(view());
  }
  // What the pass has shown, in a fixed order.
  std::string shown() const {
    std::vector<std::string> out;
    for (const auto& e : module<DramaStandIn>("CModuleDRAMA")->entries())
      out.push_back("drama " + e.get("dramaID").toString());
    for (const auto& b : boxes()) out.push_back("box " + b);
    auto clip = guide5();
    if (clip && clip->parent()) {
      auto* p = clip->parent();
      auto front = view()->getFronterView();
      std::string where = p == VFlashRootNode::o()->aboveLayer().get() ? "above"
                          : p == front.get()                           ? "front"
                          : p == front->ui().get()                     ? "front ui"
                          : p == view().get()                          ? "view"
                                                                       : "elsewhere";
      out.push_back("guide5@" + std::to_string(clip->currentFrame()) + " " + where);
    }
    if (auto tower = GuideManager::inst()->getGuideAsset("towerGuide"); tower && tower->parent()) out.push_back("tower");
    // The hand on a bare rectangle (the stage pointer), and that rectangle.
    const GestureView& hand = GuideProbe::hand(1);
    if (hand.visible() && !hand.target().lock()) {
      const fl::Rectangle& p = hand.pointed();
      out.push_back("point " + rt::numberToText(p.x) + "," + rt::numberToText(p.y) + "," + rt::numberToText(p.width) +
                    "," + rt::numberToText(p.height));
    }
    std::string s;
    for (const auto& o : out) s += (s.empty() ? "" : " | ") + o;
    return s;
  }
  static int step(const std::string& guide) {
    int n = 0;
    while (n < 5 && GuideService::inst()->isGuide(guide, n + 1)) ++n;
    return n;
  }
  std::vector<std::string> analytics() const {
    std::ifstream in(bundle->root() / "analytics.jsonl");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "event") events.push_back(v["arguments"][0].toString());
    return events;
  }
  // Taps the named child of the shown "guide5" clip (or the clip itself for "").
  void tapGuide5(const std::string& child = "") {
    auto clip = guide5();
    ASSERT_TRUE(clip && clip->parent());
    tapOn(child.empty() ? clip->getChildByName("tip") : clip->getChildByName(child));
  }
  // Confirms the newest open box (a click anywhere on a box confirms it).
  void confirmBox() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) {
        fl::MouseEvent click(fl::MouseEvent::CLICK);
        m->dispatchEvent(click);
        advance(1);
        return;
      }
    ADD_FAILURE() << "no box open";
  }
};

struct PassCase {
  const char* name;
  int chapter, stage, level;
  Steps steps;
  bool fresh;
  const char* shown;
  Steps after;
};

class GuidePassTest : public ChapterGuideTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(GuidePassTest, ShowsOneElementAndAdvancesWhatTheLaterRowsSee) {
  const PassCase& c = GetParam();
  guides(c.steps, c.fresh);
  user(c.level);
  open(c.chapter, c.stage);
  EXPECT_EQ(shown(), c.shown);
  for (auto [g, n] : c.after) EXPECT_EQ(step(g), n) << g;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuidePassTest,
    ::testing::Values(
        PassCase{"FirstVisitOfChapterOne", 1, 1, 1, {}, true, "drama 503", {{"chapt_intro_1", 0}, {"guide3", 0}}},
        // The intro seen, steps 1 to 4 let the pass go on; only the start-up step advances.
        PassCase{"ChapterTwoIntroDone", 2, 1, 1, {{"chapt_intro_2", 1}}, true, "", {{"guide3", 1}}},
        PassCase{"ChapterTwoIntro", 2, 1, 20, {{"chapt_intro_2", 0}}, false, "drama 504", {}},
        PassCase{"DigInAnyChapter", 3, 7, 20, {{"guide_dig", 0}}, false, "guide5@10 front", {{"guide_dig", 1}}},
        PassCase{"FreeBattleAtLevel14", 1, 9, 14, {{"guide_free_fight", 0}}, false, "guide5@12 front",
                 {{"guide_free_fight", 1}}},
        PassCase{"NoFreeBattleAtLevel15", 1, 9, 15, {{"guide_free_fight", 0}}, false, "", {{"guide_free_fight", 0}}},
        PassCase{"DeckBox", 1, 2, 5, {{"guide_card", 0}}, false, "box 卡组开放", {{"guide_card", 1}}},
        PassCase{"CardUpgradeBox", 1, 2, 5, {{"gudie_card_up_unlock", 0}, {"guide_card_up_first_in", 0}}, false,
                 "box 卡牌升级功能解锁", {{"gudie_card_up_unlock", 1}}},
        PassCase{"CardUpgradePointer", 1, 2, 5, {{"guide_card_up_first_in", 0}}, false, "guide5@9 above", {}},
        // Step 19 opens the box and advances the shop guide; step 20 sees it in the same pass.
        PassCase{"ShopBoxThenItsCheck", 1, 6, 5, {{"gudie_shop", 0}}, false, "box 商店解锁", {{"gudie_shop", 1}}},
        // Step 22 runs the pass again; the second one points at stage 4.
        PassCase{"StageFourRunsTwice", 1, 4, 5, {{"guide7_b", 0}}, false, "point 250,200,180,380", {{"guide7_b", 1}}},
        PassCase{"CardPointerAtStageThree", 1, 3, 5, {{"guide7_a", 0}, {"guide5", 0}}, false, "guide5@1 above",
                 {{"guide7_a", 1}, {"guide5", 0}}},
        PassCase{"CardPointerNotBeforeStageThree", 1, 2, 5, {{"guide5", 0}}, false, "", {{"guide5", 0}}},
        PassCase{"FirstTaskStep", 1, 3, 5, {{"guide5", 1}}, false, "guide5@17 view", {{"guide5", 1}}},
        PassCase{"TowerOnceItsButtonShows", 2, 10, 20, {{"guide_tower", 0}}, false, "tower", {{"guide_tower", 0}}},
        PassCase{"PointerStage1", 1, 1, 5, {}, false, "point 60,100,50,160", {}},
        PassCase{"PointerStage2", 1, 2, 5, {}, false, "point 60,115,180,380", {}},
        PassCase{"PointerStage3", 1, 3, 5, {}, false, "point -10,290,180,380", {}},
        PassCase{"PointerStage4", 1, 4, 5, {}, false, "point 250,200,180,380", {}},
        PassCase{"PointerStage5", 1, 5, 5, {}, false, "point 400,-60,180,380", {}},
        PassCase{"NoPointerFromStageSix", 1, 6, 5, {}, false, "", {}}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// Chapter 1's stage pointer puts the hand on a fixed rectangle of the map for the newest of stages 1 to 5;
// a player's press in the middle of that rectangle lands on that stage's marker (not on an older stage's
// or on bare map, where the hand would wait for ever) and opens the chooser for it.
class StagePointerPressTest : public ChapterGuideTest, public ::testing::WithParamInterface<int> {};

TEST_P(StagePointerPressTest, APressWhereTheHandPointsOpensTheNewestStage) {
  const int stage = GetParam();
  guides({});
  open(1, stage);
  const auto& hand = GuideManager::inst()->gestureView();
  ASSERT_TRUE(hand && hand->visible() && hand->parent());
  const fl::Rectangle r = hand->pointed();
  ASSERT_FALSE(r.isEmpty());
  const fl::Point middle = hand->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
  ASSERT_TRUE(middle.x > 0 && middle.x < 960 && middle.y > 0 && middle.y < 640)
      << middle.x << "," << middle.y << ": the hand's rectangle is off the stage";
  tapAt(middle.x, middle.y);
  advance(10);
  auto chooser = recorded("CModuleDifficultChoose");
  ASSERT_EQ(chooser->entered.size(), 1u) << "a press at " << middle.x << "," << middle.y << " opened no stage";
  EXPECT_EQ(story::cellInt(chooser->entered[0].get("pickedStageLevel")), stage)
      << "a press at " << middle.x << "," << middle.y;
}

INSTANTIATE_TEST_SUITE_P(StagesOneToFive, StagePointerPressTest, ::testing::Range(1, 6));

// Chapter 1's first stages lie close together under the pointer's rectangles: with stages 1 to 6 open,
// no stage's marker, star row or head picture (the stage's card) lies over another stage's, and the hero
// standing at the newest stage covers none of them (it walks from stage to stage, so each is tried).
TEST_F(ChapterGuideTest, TheFirstStagesMarkersStarsCardsAndTheHeroCoverNothingOfEachOther) {
  struct Part {
    std::string what;
    fl::Rectangle r;
  };
  for (int newest = 1; newest <= 6; ++newest) {
    guides({});
    open(1, newest);
    std::vector<Part> parts;
    auto onStage = [](const fl::DisplayObject& o, double w, double h) {
      const fl::Point a = o.localToGlobal({0, 0}), b = o.localToGlobal({w, h});
      return fl::Rectangle{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    };
    for (int n = 1; n <= 6; ++n) {
      auto item = view()->level(n);
      ASSERT_TRUE(item) << n;
      auto clip = item->getLevelIconDisplayObject();
      const std::string stage = "stage 1-" + std::to_string(n);
      parts.push_back({stage + "'s marker", clip->getChildByName("bg")->getBounds(fl::Stage::main().get())});
      for (int i = 1; i <= 3; ++i)
        parts.push_back({stage + "'s star " + std::to_string(i), item->star(i)->getBounds(fl::Stage::main().get())});
      auto flag = clip->getChildByName("flagMC");
      ASSERT_TRUE(flag) << n;
      parts.push_back({stage + "'s card", onStage(*flag, LevelItem::HEAD_SIZE, LevelItem::HEAD_SIZE)});
    }
    auto hero = view()->heroMC();
    ASSERT_TRUE(hero);
    hero->gotoAndStop(10 * newest);  // where the hero stands at the newest stage
    parts.push_back({"the hero at stage 1-" + std::to_string(newest), hero->getBounds(fl::Stage::main().get())});
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j) {
        const bool sameStage = parts[i].what.substr(0, 10) == parts[j].what.substr(0, 10) &&
                               parts[i].what.rfind("stage", 0) == 0 && parts[j].what.rfind("stage", 0) == 0;
        if (sameStage) continue;  // a stage's own parts touch
        EXPECT_TRUE(parts[i].r.intersection(parts[j].r).isEmpty())
            << parts[i].what << " and " << parts[j].what << " overlap (newest stage " << newest << ")";
      }
    CEngine::exitModule(CModuleWorldMapChapter::NAME);
    advance(100);
  }
}

TEST_F(ChapterGuideTest, AfterTheFirstIntroTheGuidedBattleStartsWithoutTheChooser) {
  open(1, 1);
  ASSERT_EQ(shown(), "drama 503");
  session->sent.clear();
  advance(DramaStandIn::standInMs() + 10);
  EXPECT_EQ(step("chapt_intro_1"), 1);
  ASSERT_EQ(sentCount("main.storyHandler.challenge"), 1u);
  for (const auto& s : session->sent) {
    if (s.route != "main.storyHandler.challenge") continue;
    EXPECT_EQ(rt::JSON::stringify(s.msg), R"({"chapterId":1,"levelId":1,"hardType":1})");
  }
  EXPECT_TRUE(overlayUp());
  answer("main.storyHandler.challenge", rt::Value::object({{"errcode", 0}}));
  advance(1);
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(recorded("CModuleDifficultChoose")->entered.empty());
  auto battle = recorded("CModuleBattle");
  ASSERT_EQ(battle->entered.size(), 1u);
  const rt::Value& p = battle->entered[0];
  EXPECT_EQ(p.get("level").toString(), "1-1-1");
  EXPECT_EQ(p.get("battleType").toNumber(), 1);
  EXPECT_EQ(p.get("bgid").toString(), story::storyData()->getBgid(1, 1, 1));
  // The retry sends the same challenge again.
  ASSERT_TRUE(p.get("onRetry").isFunction());
  p.get("onRetry").call();
  EXPECT_EQ(sentCount("main.storyHandler.challenge"), 2u);
}

TEST_F(ChapterGuideTest, ARefusedGuidedBattleLeavesTheIntroSeen) {
  open(1, 1);
  advance(DramaStandIn::standInMs() + 10);
  answer("main.storyHandler.challenge", rt::Value::object({{"errcode", 1}, {"errmsg", "闭关中"}}));
  advance(1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"闭关中"});
  EXPECT_TRUE(recorded("CModuleBattle")->entered.empty());
  EXPECT_EQ(step("chapt_intro_1"), 1);
}

struct PointerCase {
  const char* name;
  int stage;
  Steps steps;
  int frame;
  Steps after;
};

class CardPointerTest : public ChapterGuideTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(CardPointerTest, LeadsIntoTheDeckAndDropsItsListener) {
  const PointerCase& c = GetParam();
  guides(c.steps);
  open(1, c.stage);
  ASSERT_EQ(shown(), "guide5@" + std::to_string(c.frame) + " above");
  auto clip = guide5();
  auto hit = clip->getChildByName("hitMC");
  ASSERT_TRUE(hit);
  tapOn(hit);
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_FALSE(hit->hasEventListener(fl::MouseEvent::CLICK));
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_EQ(recorded("CModuleCardGroup")->entered.size(), 1u);
  for (auto [g, n] : c.after) EXPECT_EQ(step(g), n) << g;
}

INSTANTIATE_TEST_SUITE_P(Table, CardPointerTest,
                         ::testing::Values(PointerCase{"Card", 3, {{"guide7_a", 1}, {"guide5", 0}, {"gcard_deck_edit", 0}}, 1,
                                                       {{"guide5", 1}}},
                                           PointerCase{"CardUpgrade", 2, {{"guide_card_up_first_in", 0}}, 9,
                                                       {{"guide_card_up_first_in", 1}}}),
                         [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST_F(ChapterGuideTest, TheUpgradeBoxLocksTheMapUntilTheCardScreens) {
  guides({{"gudie_card_up_unlock", 0}, {"guide_card_up_first_in", 0}});
  open(1, 2);
  ASSERT_EQ(shown(), "box 卡牌升级功能解锁");
  confirmBox();
  advance(1);
  EXPECT_EQ(shown(), "guide5@9 above");
  EXPECT_TRUE(view()->isLockMoveMap());
  tapOn(guide5()->getChildByName("hitMC"));
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_EQ(step("guide_card_up_first_in"), 1);
}

TEST_F(ChapterGuideTest, TheShopPointerAfterItsBoxOpensTheShopAndFreesTheMap) {
  guides({{"gudie_shop", 0}, {"guide_home_shop_btn", 0}});
  open(1, 6);
  confirmBox();
  advance(1);
  EXPECT_EQ(shown(), "guide5@18 front ui");
  EXPECT_TRUE(view()->isLockMoveMap());
  auto clip = guide5();
  auto area = clip->getChildByName("hitAreaMC");
  ASSERT_TRUE(area);
  tapOn(area);
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_FALSE(area->hasEventListener(fl::MouseEvent::CLICK));
  EXPECT_EQ(recorded("CModuleShop")->entered.size(), 1u);
  EXPECT_EQ(step("gudie_shop"), 2);
  EXPECT_EQ(step("guide_home_shop_btn"), 1);
}

TEST_F(ChapterGuideTest, EightCardCheckShowsItsPointerOnce) {
  guides({{"guide_eight_unlocked", 0}});
  open(1, 6);
  EXPECT_TRUE(view()->unlockEightCardGuide());
  EXPECT_EQ(step("guide_eight_unlocked"), 1);
  EXPECT_EQ(shown(), "guide5@4 front ui");
  EXPECT_TRUE(view()->isLockMoveMap());
  // Once the step is reached the seventh node acts as any other.
  EXPECT_FALSE(view()->unlockEightCardGuide());
  auto clip = guide5();
  tapGuide5();
  EXPECT_FALSE(view()->isLockMoveMap());
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_EQ(step("guide_eight_unlocked"), 2);
  EXPECT_EQ(recorded("CModuleCardGroup")->entered.size(), 1u);
  EXPECT_FALSE(view()->unlockEightCardGuide());
  // Its listener went with it: the clip put back by hand does nothing more.
  view()->getFronterView()->ui()->addChild(clip);
  tapGuide5();
  EXPECT_EQ(recorded("CModuleCardGroup")->entered.size(), 1u);
}

TEST_F(ChapterGuideTest, TheSecondStepHandsOutTheFirstTaskThenRunsANewPass) {
  guides({{"guide5", 1}});
  module<CModuleTask>(CModules::TASK)->initData();
  open(1, 3);
  ASSERT_EQ(shown(), "guide5@17 view");
  session->sent.clear();
  auto clip = guide5();
  tapGuide5("taskBtn");  // the task button the step shows
  EXPECT_EQ(clip->parent(), nullptr);
  ASSERT_EQ(sentCount("main.dailyHandler.publishFirstTask"), 1u);
  EXPECT_EQ(sentCount("main.dailyHandler.requireTasks"), 0u);
  answer("main.dailyHandler.publishFirstTask", rt::Value::object({{"errcode", 0}}));
  advance(1);
  EXPECT_EQ(step("guide5"), 2);
  ASSERT_EQ(sentCount("main.dailyHandler.requireTasks"), 1u);
  GuideProbe::hand(1).hide();
  answer("main.dailyHandler.requireTasks", rt::Value::array({rt::Value::object({{"id", 8}})}));
  advance(1);
  EXPECT_EQ(analytics(), std::vector<std::string>{"EVENT_MISSION1"});
  // The new pass: guide5 done, so the stage pointer.
  EXPECT_EQ(shown(), "point -10,290,180,380");
  // The clip's listener went with it.
  view()->addChild(clip);
  tapGuide5();
  EXPECT_EQ(sentCount("main.dailyHandler.publishFirstTask"), 1u);
}

TEST_F(ChapterGuideTest, AChapterWithoutRecordsRunsNoPass) {
  CEngine::setData("CDataStoryProgress", progress(1, 3));
  CEngine::enterModule(CModuleWorldMapChapter::NAME, rt::Value::object({{"chapterId", 3}}));
  advance(100);
  ASSERT_TRUE(view());
  view()->startGuide();
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(step("guide3"), 0);
  EXPECT_TRUE(mentions("no guide"));
}

TEST_F(ChapterGuideTest, AClickOnTheViewTakesTheCardPointerOff) {
  guides({{"guide7_a", 1}, {"guide5", 0}});
  open(1, 3);
  ASSERT_EQ(shown(), "guide5@1 above");
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  view()->dispatchEvent(click);
  EXPECT_EQ(guide5()->parent(), nullptr);
}

}  // namespace

namespace {

// The tower, dig and free-battle guides.
class FeatureGuideTest : public ChapterGuideTest {
 protected:
  static void mouseDownOnView() {
    fl::MouseEvent down(fl::MouseEvent::MOUSE_DOWN);
    view()->dispatchEvent(down);
  }
};

TEST_F(FeatureGuideTest, TowerHandGoesOnTheFirstMouseDownOnlyAndTheButtonEndsTheGuide) {
  guides({{"guide_tower", 0}});
  user(20);
  open(2, 10);
  ASSERT_EQ(shown(), "tower");
  view()->ui()->setX(-300);
  auto clip = GuideManager::inst()->getGuideAsset("towerGuide");
  GuideProbe::hand(1).hide();  // a hand shown after the tap is the tap's
  tapOn(std::static_pointer_cast<fl::DisplayObjectContainer>(clip)->getChildByName("pic"));
  EXPECT_EQ(step("guide_tower"), 1);
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_EQ(view()->ui()->x(), 0);
  // The hand on the tower button, pointing up from below, still, without a ring, inside the chapter view.
  ASSERT_TRUE(GuideProbe::handShown(1));
  EXPECT_EQ(GuideProbe::hand(1).target().lock(), view()->towerBtn());
  EXPECT_EQ(GuideProbe::handFrame(1), 3);
  EXPECT_FALSE(GuideProbe::handPlaying(1));
  EXPECT_FALSE(GuideProbe::ringDrawn(1));
  EXPECT_EQ(GuideProbe::handParent(1), view().get());
  int hidden = GuideManager::inst()->hideAutoPointCalls();
  mouseDownOnView();
  mouseDownOnView();
  EXPECT_EQ(GuideManager::inst()->hideAutoPointCalls(), hidden + 1);
  TipEffectManager::addTipEffect(view()->towerBtn(), nullptr, 2);
  auto tower = recordModule("CModuleTower");
  tapOn(view()->towerBtn());
  EXPECT_EQ(step("guide_tower"), 2);
  EXPECT_TRUE(TipEffectManager::entries().empty());
  EXPECT_EQ(tower->entered.size(), 1u);
}

class DigGuideTest : public FeatureGuideTest, public ::testing::WithParamInterface<std::pair<int, double>> {};

TEST_P(DigGuideTest, TheMapGoesBackToItsStartThenShiftsByChapterBeforeThePointer) {
  auto [chapter, shift] = GetParam();
  guides({{"guide_dig", 0}});
  user(20);
  open(chapter, 7);
  ASSERT_EQ(shown(), "guide5@10 front");
  EXPECT_EQ(step("guide_dig"), 1);
  view()->ui()->setX(-100);
  auto dig = recordModule("CModuleDig");
  GuideProbe::hand(1).hide();  // a hand shown after the tap is the tap's
  tapGuide5();
  EXPECT_EQ(guide5()->parent(), nullptr);
  EXPECT_EQ(view()->ui()->x(), shift);
  // The hand on the dig button, pointing up from below, inside the chapter view.
  ASSERT_TRUE(GuideProbe::handShown(1));
  EXPECT_EQ(GuideProbe::hand(1).target().lock(), view()->digBtn());
  EXPECT_EQ(GuideProbe::handFrame(1), 3);
  EXPECT_EQ(GuideProbe::handParent(1), view().get());
  int hidden = GuideManager::inst()->hideAutoPointCalls();
  mouseDownOnView();
  mouseDownOnView();
  EXPECT_EQ(GuideManager::inst()->hideAutoPointCalls(), hidden + 1);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_C1_GOTOSEARCH0", "EVENT_C1_GOTOSEARCH1"}));
  // The new pass ran (nothing more to show at stage 7): no hand came back.
  EXPECT_FALSE(GuideProbe::handShown(1));
  EXPECT_TRUE(dig->entered.empty());
}

INSTANTIATE_TEST_SUITE_P(Chapters, DigGuideTest,
                         ::testing::Values(std::pair{1, -360.0}, std::pair{2, -900.0}, std::pair{3, -620.0}));

TEST_F(FeatureGuideTest, FreeBattleOpensTheLobbyAndItsCloseShowsTheLastClipOnce) {
  bundle->copySample("hall.swf");
  guides({{"guide_free_fight", 0}});
  user(14);
  open(1, 9);
  ASSERT_EQ(shown(), "guide5@12 front");
  tapGuide5();
  EXPECT_EQ(guide5()->parent(), nullptr);
  EXPECT_EQ(analytics(), std::vector<std::string>{"EVENT_C1_FREEFIGHT1"});
  advance(100);
  EXPECT_EQ(recorded("CModuleBlankLoading")->entered.size(), 1u);
  EXPECT_EQ(recorded("CModuleBlankLoading")->exits, 1);
  ASSERT_EQ(recorded("CModuleHallFree")->entered.size(), 1u);
  EXPECT_TRUE(recorded("CModuleHallFree")->entered[0].isNullish());

  auto close = [this] {
    CEventBus::sharedBus()->dispatchEventWith(WorldMapChapterView::CLOSE_FREE_BATTLE);
    advance(1);
  };
  // Locked: nothing.
  ButtonService::inst()->freeFightUnlocked(false);
  close();
  EXPECT_EQ(step("guide_free_fight"), 1);
  EXPECT_EQ(shown(), "");
  ButtonService::inst()->freeFightUnlocked(true);
  close();
  EXPECT_EQ(step("guide_free_fight"), 2);
  EXPECT_EQ(shown(), "guide5@13 view");
  tapGuide5();
  EXPECT_EQ(guide5()->parent(), nullptr);
  // Done: a second close does nothing.
  close();
  EXPECT_EQ(step("guide_free_fight"), 2);
  EXPECT_EQ(shown(), "");
}

}  // namespace
